// Saved web-store responses to item records, field by field.
#include <clocale>

#include "parser_fixture.h"

namespace {
using namespace parsertest;
using dltest::StringOf;

// One expected text; fields left out of a list of these are expected to be absent.
struct TextField {
  FieldId id;
  std::u16string text;
};

// Every text field of the record, absent ones as "<absent>".
void ExpectTexts(IKestruneRecord* record, const std::vector<TextField>& expected) {
  // Walks the whole field table, not just the expected list, so a text the parser puts into an
  // unexpected field fails the test as well.
  for (const auto& field : kKestruneFields) {
    // Fields of other types are passed over here, which is why the tests check the sales rank and
    // the dates on their own.
    if (field.type != FIELD_TYPE_STRING || field.id > KFIELD_ITEM_LAST) continue;
    SCOPED_TRACE(std::string(field.name));
    std::u16string text = u"<absent>";
    for (const auto& e : expected)
      if (e.id == field.id) text = e.text;
    EXPECT_EQ(StringOf(record, field.id), text);
  }
}

class ParserItemXml : public ::testing::Test {
protected:
  // Parses and fetches the result set from the parser. The caller does not release the set. Files
  // that cannot be used must also answer S_OK, since both checks apply to every call.
  IKestruneRecordSet* Parse(const std::u16string& path, const std::u16string& picture = u"") {
    EXPECT_EQ(parser_->ParseItemXmlFile(path.c_str(), picture.c_str()), S_OK);
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(parser_->GetRecordSet(&set), S_OK);
    return set;
  }
  RootPtr<IKestruneParser> parser_ = NewParser();
};

TEST_F(ParserItemXml, ResponseWithTwoItemsGivesTwoRecords) {
  IKestruneRecordSet* set = Parse(TestData("items.xml"));
  // ASSERT ends the test on another count, because RecordAt would return null for a missing record
  // and the calls below would go through it.
  ASSERT_EQ(CountOf(set), 2);
  int type = 0;
  set->GetType(&type);
  EXPECT_EQ(type, RECORD_TYPE_ITEM);

  IKestruneRecord* book = RecordAt(set, 0);
  book->GetType(&type);
  EXPECT_EQ(type, RECORD_TYPE_ITEM);
  // Repeated elements such as authors or languages arrive as one text with CR LF between the
  // values, and XML entities arrive decoded, as in "Moon & River <Deluxe>".
  ExpectTexts(book, {
      {KFIELD_ASIN, u"0306406152"},
      {KFIELD_DETAILURL, u"https://store.example.com/dp/0306406152?tag=k&linkCode=xm2"},
      {KFIELD_IMAGEURLSMALL, u"https://images.example.com/s.jpg"},
      {KFIELD_IMAGEURLMEDIUM, u"https://images.example.com/m.jpg"},
      {KFIELD_IMAGEURLLARGE, u"https://images.example.com/l.jpg"},
      {KFIELD_AUTHORS, u"Ann Lee\r\nBo Chen"},
      {KFIELD_MEDIA, u"Paperback"},
      {KFIELD_CREATOR, u"Kim (Editor)"},
      {KFIELD_EAN, u"9780306406157"},
      {KFIELD_ISBN, u"0306406152"},
      {KFIELD_LANGUAGE, u"English (Published)\r\nGerman (Original Language)"},
      {KFIELD_LISTPRICE, u"$12.99"},
      {KFIELD_NUMPAGES, u"320"},
      {KFIELD_PACKAGEDIMENSIONS, u"5.5 x 9.0 x 1.2 \"\r\n1.5 lbs."},
      {KFIELD_GROUP, u"Book"},
      {KFIELD_PUBLISHER, u"Pub Co"},
      {KFIELD_TITLE, u"Moon & River <Deluxe>"},
      {KFIELD_AVGCUSTOMERRATING, u"4.5"},
      {KFIELD_TOTALCUSTOMERREVIEW, u"2"},
      {KFIELD_CRSUMMARY, u"Great\r\nFine"},
      {KFIELD_CRRATING, u"5\r\n3"},
      {KFIELD_CRCOMMENT, u"Line oneLine twoend\r\nok"},
      {KFIELD_DESCRIPTION, u"<p><b>Product Description</b> <b>Bold</b> text</p>\n<p><b>Review</b> Second</p>\n"},
      {KFIELD_AMAZONPRICE, u"$9.99"},
      {KFIELD_AMAZONOFFERLSTID, u"own"},
      {KFIELD_AMAZONAVAIL, u"Usually ships in 24 hours"},
  });
  std::int32_t rank = 0;
  EXPECT_EQ(book->GetInt(KFIELD_SALESRANK, &rank), S_OK);
  EXPECT_EQ(rank, 1);
  double date = 0;
  EXPECT_EQ(book->GetDouble(KFIELD_PUBLICATIONDATE, &date), S_OK);
  EXPECT_EQ(date, 39814.0);  // 1 January 2009
  // The book has no release date, and a missing date is reported as a failure, not as zero.
  EXPECT_EQ(book->GetDouble(KFIELD_RELEASEDATE, &date), E_FAIL);

  IKestruneRecord* music = RecordAt(set, 1);
  // Here the package dimensions consist of the weight line alone, and in the DVD test of the size
  // line alone, so either part may be missing. In the track list each track ends with CR LF, and
  // an empty line separates the discs.
  ExpectTexts(music, {
      {KFIELD_ASIN, u"B000000002"},
      {KFIELD_ARTISTS, u"The Group\r\nSolo"},
      {KFIELD_CREATOR, u"Producer X"},
      {KFIELD_FORMAT, u"Import\r\nCD"},
      {KFIELD_LABEL, u"Label L"},
      {KFIELD_PACKAGEDIMENSIONS, u"1.5 lbs."},
      {KFIELD_GROUP, u"music"},
      {KFIELD_TITLE, u"Two Discs Caf\u00E9"},
      {KFIELD_TRACKS, u"a\r\nb\r\n\r\nc\r\n"},
  });
  // Only the return code counts here; rank still holds the book's value.
  EXPECT_EQ(music->GetInt(KFIELD_SALESRANK, &rank), E_FAIL);
}

TEST_F(ParserItemXml, ByteOrderMarkAndDvdGroup) {
  IKestruneRecordSet* set = Parse(TestData("item_utf8_bom.xml"));
  ASSERT_EQ(CountOf(set), 1);
  // The accented letters and the euro sign come out right only if the bytes after the mark are
  // decoded as UTF-8.
  ExpectTexts(RecordAt(set, 0), {
      {KFIELD_ASIN, u"X1"},
      {KFIELD_TITLE, u"Gr\u00F6\u00DFe \u20AC"},
      {KFIELD_GROUP, u"DVD"},
      {KFIELD_STUDIO, u"S"},
      {KFIELD_PACKAGEDIMENSIONS, u"1.0 x 1.0 x 0.3 \""},
  });
}

// The package dimensions keep their decimal point under a German locale.
TEST_F(ParserItemXml, PackageDimensionsIgnoreAGermanLocale) {
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // into a string before the locale changes.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping at this point needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  IKestruneRecordSet* set = Parse(TestData("items.xml"));
  // Restored before the ASSERT below, which leaves the function when it fails and would carry the
  // German locale into later tests. Parse itself uses only EXPECT and cannot return early.
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_EQ(CountOf(set), 2);
  EXPECT_EQ(StringOf(RecordAt(set, 0), KFIELD_PACKAGEDIMENSIONS), u"5.5 x 9.0 x 1.2 \"\r\n1.5 lbs.");
}

TEST_F(ParserItemXml, UnusableFilesGiveAnEmptySet) {
  TempFiles temp;
  // The NUL case passes its length, 1 + 4 = 5 bytes, because a string built from the bare literal
  // would end at the NUL and be empty.
  const std::u16string files[] = {
      temp.PathOf("missing.xml"),
      temp.Write("empty.xml", ""),
      temp.Write("nul.xml", std::string("\0<a/>", 5)),
      temp.Write("text.xml", "not xml at all"),
      TestData("malformed.xml"),
      TestData("no_items.xml"),
      temp.PathOf(""),  // a folder
  };
  for (const auto& file : files) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    // Fills the set first, so the zero below shows that an unusable file clears the earlier
    // records and does not merely add none.
    Parse(TestData("items.xml"));
    EXPECT_EQ(CountOf(Parse(file)), 0);
  }
  // Null paths are accepted and count as success, like an unreadable file.
  EXPECT_EQ(parser_->ParseItemXmlFile(nullptr, nullptr), S_OK);
}

TEST_F(ParserItemXml, BytesAfterANulAreIgnored) {
  TempFiles temp;
  // The document takes 49 bytes, the NUL one and "<more/>" seven, 57 in all. If the tail were
  // read, a second root element would make the XML malformed and the set empty.
  const std::u16string path =
      temp.Write("cut.xml", std::string("<R><Items><Item><ASIN>A</ASIN></Item></Items></R>\0<more/>", 57));
  IKestruneRecordSet* set = Parse(path);
  ASSERT_EQ(CountOf(set), 1);
  EXPECT_EQ(StringOf(RecordAt(set, 0), KFIELD_ASIN), u"A");
}

TEST_F(ParserItemXml, PictureFileBecomesTheRecordsPicture) {
  TempFiles temp;
  // A picture that cannot be read does not spoil the parse: both records arrive, just without an
  // attachment count.
  IKestruneRecordSet* set = Parse(TestData("items.xml"), temp.PathOf("no-such-picture.jpg"));
  ASSERT_EQ(CountOf(set), 2);
  std::int32_t count = 0;
  EXPECT_EQ(RecordAt(set, 0)->GetInt(KFIELD_ATTACHMENTCOUNT, &count), E_FAIL);

  set = Parse(TestData("items.xml"), temp.Write("cover.jpg", "picture bytes"));
  ASSERT_EQ(CountOf(set), 2);
  // The one picture file is attached to every record of the response, not just to the first.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(RecordAt(set, i)->GetInt(KFIELD_ATTACHMENTCOUNT, &count), S_OK);
    EXPECT_EQ(count, 1);
  }
}

TEST_F(ParserItemXml, ResetEmptiesTheSetGetRecordSetHandsOut) {
  IKestruneRecordSet* set = Parse(TestData("items.xml"));
  // The reset sets the pointer it is given to null, so a second variable keeps set for the
  // comparison below.
  IKestruneRecordSet* handed = set;
  EXPECT_EQ(parser_->ResetRecordSet(&handed), S_OK);
  EXPECT_EQ(handed, nullptr);
  IKestruneRecordSet* again = nullptr;
  EXPECT_EQ(parser_->GetRecordSet(&again), S_OK);
  // The parser empties its set and keeps the same object, so a pointer fetched before the reset
  // sees the records disappear.
  EXPECT_EQ(again, set);
  EXPECT_EQ(CountOf(again), 0);
  EXPECT_EQ(parser_->Reserved(), E_NOTIMPL);
}

}  // namespace
