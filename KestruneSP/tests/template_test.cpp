// The template language: splitting, tokens per mode, merged values, escaping
// and the page kinds of RenderTemplate.
#include <gtest/gtest.h>

#include <functional>

#include "../TemplateHtml.h"
#include "../TemplateSet.h"
#include "../TemplateText.h"
#include "KestrunePseudoUrl.h"
#include "platform/oledate.h"
#include "platform/text.h"
#include "package_fixture.h"
#include "sp_environment.h"

namespace {

using kestrunesp::CTemplateHtml;
using kestrunesp::RenderMode;
using sptest::NewItem;
using sptest::RootPtr;

// These two markers cut a page into head, block and tail. They have to appear in this order.
constexpr const char* kBegin = "<!--Define:ItemBlockBegin-->";
constexpr const char* kEnd = "<!--Define:ItemBlockEnd-->";

std::string Page(const std::string& head, const std::string& block, const std::string& tail) {
  return head + kBegin + block + kEnd + tail;
}

// The engine needs this order of calls: mode, Begin, the records, Render, then GetResult. The text
// is copied at once and not freed here, unlike the result of CTemplateSet::Render, which the
// caller must free. A false answer becomes "<empty>", which sets it apart from an empty page.
std::string Render(CTemplateHtml& engine, RenderMode mode, const std::vector<IKestruneRecord*>& records) {
  engine.SetMode(mode);
  engine.Begin();
  for (IKestruneRecord* record : records) engine.AppendRecord(record);
  engine.Render();
  char* result = nullptr;
  return engine.GetResult(&result) ? std::string(result) : std::string("<empty>");
}

// A new engine with an empty head and tail, so the output is the rendered block alone and no
// earlier template can show through.
std::string RenderBlock(RenderMode mode, const std::string& block, const std::vector<IKestruneRecord*>& records) {
  CTemplateHtml engine;
  engine.LoadTemplate(Page("", block, "").c_str());
  return Render(engine, mode, records);
}

// The engine compares tokens as text, so the case of the hex digits matters: 0x1000002B has to be
// written as 0x1000002b to be found.
TEST(TemplateText, TokensWriteIdsInLowerCaseHex) {
  EXPECT_EQ(kestrunesp::FieldValueToken(0x1000002B), u"[FieldValue:0x1000002b]");
  EXPECT_EQ(kestrunesp::FieldNameToken(0x10000006), u"[FieldName:0x10000006]");
  EXPECT_EQ(kestrunesp::SpecialFieldToken(0x11001001), u"[SpecialField:0x11001001]");
}

TEST(TemplateEngine, ImportResultsRepeatTheBlockBetweenHeadAndTail) {
  auto a = NewItem(1, u"Alpha");
  auto b = NewItem(2, u"Beta");
  CTemplateHtml engine;
  engine.LoadTemplate(Page("HEAD|", "[FieldValue:0x10000006]#[SpecialField:ItemIndex];", "|TAIL").c_str());
  // ItemIndex counts from 0, and head and tail appear once however many records there are.
  EXPECT_EQ(Render(engine, kestrunesp::RENDER_EACH, {a.get(), b.get()}), "HEAD|Alpha#0;Beta#1;|TAIL");
}

TEST(TemplateEngine, MissingMarkersKeepThePreviousParts) {
  CTemplateHtml engine;
  engine.LoadTemplate("no markers");
  // No template has been accepted yet, so there is nothing to render.
  EXPECT_EQ(Render(engine, kestrunesp::RENDER_EACH, {}), "<empty>");
  engine.LoadTemplate(Page("H", "B", "T").c_str());
  // Both markers are present but in the wrong order. The page is rejected as a whole, and the next
  // render still uses H, B and T.
  engine.LoadTemplate((std::string("X") + kEnd + "Y" + kBegin).c_str());
  auto a = NewItem(1, u"A");
  EXPECT_EQ(Render(engine, kestrunesp::RENDER_EACH, {a.get()}), "HBT");
}

TEST(TemplateEngine, TrackTokenOnlyInLowerCaseHex) {
  auto a = NewItem(1, u"A");
  a->SetString(KFIELD_TRACKS, u"t1");
  // The upper-case spelling is not recognised and stays in the page as literal text.
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_EACH, "[FieldValue:0x1000002B]|[FieldValue:0x1000002b]", {a.get()}),
            "[FieldValue:0x1000002B]|t1");
}

TEST(TemplateEngine, FieldNamesComeFromTheCatalogue) {
  // Names do not depend on records, so none are passed. The second id yields no name, and its
  // token stays as written.
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_MERGED, "[FieldName:0x10000006]/[FieldName:0x10000001]", {}),
            "Title/[FieldName:0x10000001]");
}

// Every character that could end an attribute, a script string or become
// markup is written as an entity, in every context a token can stand in.
TEST(TemplateEngine, ValuesAreEscapedInEveryContext) {
  // One value holds all six characters at stake: both quotes, the backslash, the ampersand and
  // both angle brackets. The ampersand is escaped only once; escaping it after the others would
  // turn &#34; into &amp;#34;.
  auto a = NewItem(1, u"a\"b'c\\d&e<f>g");
  const std::string escaped = "a&#34;b&#39;c&#92;d&amp;e&lt;f&gt;g";
  const struct {
    std::string block, expected;
  } contexts[] = {
      {"<p>[FieldValue:0x10000006]</p>", "<p>" + escaped + "</p>"},
      {"<a title=\"[FieldValue:0x10000006]\">", "<a title=\"" + escaped + "\">"},
      {"<a title='[FieldValue:0x10000006]'>", "<a title='" + escaped + "'>"},
      {"<a title=x[FieldValue:0x10000006]>", "<a title=x" + escaped + ">"},
      {"<script>var t = \"[FieldValue:0x10000006]\";</script>", "<script>var t = \"" + escaped + "\";</script>"},
      {"<script>var t = '[FieldValue:0x10000006]';</script>", "<script>var t = '" + escaped + "';</script>"},
  };
  // A single record gives the same text in all three modes; with two different ones the merged
  // mode would add a count.
  for (const RenderMode mode : {kestrunesp::RENDER_EACH, kestrunesp::RENDER_MERGED, kestrunesp::RENDER_LISTS})
    for (const auto& context : contexts)
      EXPECT_EQ(RenderBlock(mode, context.block, {a.get()}), context.expected) << context.block << " mode " << mode;
}

// Each token is replaced once: a value that reads like a token (another
// field's value, a name, a picture tag, a setting) stays the text it is.
TEST(TemplateEngine, ValuesThatLookLikeTokensStayText) {
  // A second pass over the output would betray itself, for example by turning
  // [FieldValue:0x10000002] into the record's id, 1.
  const std::u16string tokens =
      u"[FieldValue:0x10000014][FieldName:0x10000006][SpecialField:0x11001001][FieldValue:0x10000002]";
  auto a = NewItem(1, tokens.c_str());
  a->SetString(KFIELD_DESCRIPTION, u"Description");
  // The tracks hold the title token and the title holds tokens too, so replacing one field after
  // the other over the whole text would fail in whichever order the fields came.
  a->SetString(KFIELD_TRACKS, u"[FieldValue:0x10000006]");
  const std::string text = plat::Utf16ToUtf8(tokens);
  for (const RenderMode mode : {kestrunesp::RENDER_EACH, kestrunesp::RENDER_MERGED, kestrunesp::RENDER_LISTS}) {
    EXPECT_EQ(RenderBlock(mode, "[FieldValue:0x10000006]|[FieldValue:0x1000002b]", {a.get()}),
              text + "|[FieldValue:0x10000006]")
        << "mode " << mode;
  }
}

// A release or publication date stored as a bare year is (the first moment
// of 1 January) shows as the year; other dates show the short date.
TEST(TemplateEngine, YearOnlyDatesShowAsTheYear) {
  // The 0 after the month is the day of the week, which the conversion ignores. The optional hour
  // moves a date off midnight.
  const auto ole = [](WORD year, WORD month, WORD day, WORD hour = 0) {
    const SYSTEMTIME st{year, month, 0, day, hour, 0, 0, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
  };
  // Only midnight on 1 January counts as a bare year: 2 January and 10 o'clock on 1 January both
  // give the full date. The added date shows in full even at that moment, because the rule does
  // not apply to its field. The short dates follow the English locale set by the test environment.
  const struct {
    FieldId field;
    DATE date;
    const char* shown;
  } cases[] = {
      {KFIELD_RELEASEDATE, ole(2019, 1, 1), "2019"},
      {KFIELD_PUBLICATIONDATE, ole(1851, 1, 1), "1851"},
      {KFIELD_THEATRICALRELEASE, ole(1979, 1, 1), "1979"},
      {KFIELD_RELEASEDATE, ole(2019, 1, 2), "1/2/19"},
      {KFIELD_RELEASEDATE, ole(2019, 1, 1, 10), "1/1/19"},
      {KFIELD_DATEADDED, ole(2019, 1, 1), "1/1/19"},
  };
  for (const auto& c : cases) {
    auto a = NewItem(1, u"A");
    a->SetDouble(c.field, c.date);
    // Building the token with FieldValueToken keeps the id in the lower-case form the engine looks
    // for.
    const std::string block = plat::Utf16ToUtf8(kestrunesp::FieldValueToken(c.field));
    EXPECT_EQ(RenderBlock(kestrunesp::RENDER_MERGED, block, {a.get()}), c.shown)
        << std::hex << c.field << " " << c.date;
  }
}

// fill receives two records with the ids 7 and 8 and no title, and sets just what its case is
// about.
struct MergeCase {
  const char* name;
  std::function<void(IKestruneRecord*, IKestruneRecord*)> fill;
  std::string block, expected;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// The merged text is the first record's value, followed by the number of records if the values
// differ. An unset field is a value of its own: with the publisher only on the second record, the
// first part is empty and " (2 values)" remains. Rating 0 is treated like an unset one, so no
// count appears. Ids are the exception and are always listed.
const MergeCase kMergeCases[] = {
    {"different ratings: the first with the count",
     [](IKestruneRecord* a, IKestruneRecord* b) {
       a->SetInt(KFIELD_RATING, 50);
       b->SetInt(KFIELD_RATING, 70);
     },
     "[FieldValue:0x1000003f]", "50 (2 values)"},
    {"equal ratings: once, no count",
     [](IKestruneRecord* a, IKestruneRecord* b) {
       a->SetInt(KFIELD_RATING, 50);
       b->SetInt(KFIELD_RATING, 50);
     },
     "[FieldValue:0x1000003f]", "50"},
    {"only the second has a publisher",
     [](IKestruneRecord*, IKestruneRecord* b) { b->SetString(KFIELD_PUBLISHER, u"P"); }, "[FieldValue:0x1000000b]",
     " (2 values)"},
    {"only the first has a publisher: the other counts as a value",
     [](IKestruneRecord* a, IKestruneRecord*) { a->SetString(KFIELD_PUBLISHER, u"P"); }, "[FieldValue:0x1000000b]",
     "P (2 values)"},
    {"rating 0 is never shown", [](IKestruneRecord* a, IKestruneRecord*) { a->SetInt(KFIELD_RATING, 0); },
     "[[FieldValue:0x1000003f]]", "[]"},
    {"ids joined by commas", [](IKestruneRecord*, IKestruneRecord*) {}, "[FieldValue:0x10000002]", "7,8"},
    {"status 2 without custom status", [](IKestruneRecord* a, IKestruneRecord*) { a->SetInt(KFIELD_STATUS, 2); },
     "[FieldValue:0x10000007]", "3;Reserved (2 values)"},
    {"custom status",
     [](IKestruneRecord* a, IKestruneRecord* b) {
       // Equal custom texts merge without a count. The custom status puts "cf" where a plain
       // status has its number, which is written one higher than stored: status 2 gives 3.
       a->SetString(KFIELD_CUSTOMSTATUS, u"Mine");
       b->SetString(KFIELD_CUSTOMSTATUS, u"Mine");
     },
     "[FieldValue:0x10000007]", "cf;Mine"},
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, DetailPageMergesValues) {
  // The title is null and therefore left unset, so no title can influence the merge.
  auto a = NewItem(7, nullptr);
  auto b = NewItem(8, nullptr);
  GetParam().fill(a.get(), b.get());
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_MERGED, GetParam().block, {a.get(), b.get()}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TemplateEngine, AttachmentListInTypeOrderWithPictureTags) {
  auto a = NewItem(5, u"A");
  a->SetInt(KFIELD_ATTACHMENTCOUNT, 3);
  sptest::SetInts(a.get(), KFIELD_ATTACHMENTIDS, {10, 11, 12});
  // Ids and types are parallel lists: id 10 has type 2, id 11 type 1, id 12 type 9. Sorted by type
  // the cover, 11, comes first, then the back cover, 10. Type 9 is shown as Attachment 4.
  sptest::SetInts(a.get(), KFIELD_ATTACHMENTTYPES, {2, 1, 9});
  const std::string tag = "<img src=\"" DATA_SERVER_ADDRESS
                          "retrieve/?output=png&style=virtualshelfcrop&records=id[5]&recordtype=item&size=pixel[120]\">";
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_MERGED, "[FieldValue:0x11000001]|[SpecialField:0x11001001]", {a.get()}),
            "Cover:11,Back cover:10,Attachment 4:12|" + tag);
  // Here the picture is addressed by the record's position in the import result and not by its id,
  // 5, as in the merged page.
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_EACH, "[SpecialField:0x11001001]", {a.get()}),
            "<img src=\"" DATA_SERVER_ADDRESS "retrieve/?output=png&style=virtualshelfcrop&records=importresult[0]"
            "&recordtype=item&size=pixel[120]\">");
}

TEST(TemplateEngine, MismatchedAttachmentBlobsGiveNoListAndAWarning) {
  auto a = NewItem(5, u"A");
  a->SetInt(KFIELD_ATTACHMENTCOUNT, 2);
  sptest::SetInts(a.get(), KFIELD_ATTACHMENTIDS, {10, 11});
  // One type for two ids: 4 bytes against 8. Pairing them would read past the shorter list, so the
  // engine drops both the list and the picture tag and reports the sizes.
  sptest::SetInts(a.get(), KFIELD_ATTACHMENTTYPES, {1});
  // The sink is installed by the constructor, so this object has to exist before the page is
  // rendered.
  sptest::DebugCapture capture;
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_MERGED, "[[FieldValue:0x11000001]][[SpecialField:0x11001001]]", {a.get()}),
            "[][]");
  EXPECT_NE(capture.All().find("ID size: 8, TYPE size: 4"), std::string::npos);
}

TEST(TemplateEngine, SettingsTokensOnlyInTheHead) {
  sptest::DetailModeOption() = 2;
  CTemplateHtml engine;
  engine.LoadTemplate(Page("[SpecialInfo:DetailMode]|[SpecialInfo:MultiValueFormat]|[SpecialInfo:DateFormat]|", "",
                           "[SpecialInfo:DetailMode]")
                          .c_str());
  // With no records the count format reads " (0 values)". The tail holds the same DetailMode
  // token, which stays untouched there.
  EXPECT_EQ(Render(engine, kestrunesp::RENDER_MERGED, {}), "gallery| (0 values)|M/d/yy|[SpecialInfo:DetailMode]");
  sptest::DetailModeOption() = 9;
  // The template is not loaded again, so the option is read at each render. 9 stands for no mode
  // and leaves the token in place; 25 is the length of that token plus the bar.
  EXPECT_EQ(Render(engine, kestrunesp::RENDER_MERGED, {}).substr(0, 25), "[SpecialInfo:DetailMode]|");
  // The options store is shared by the whole test program, so the value is put back for the tests
  // that follow.
  sptest::DetailModeOption() = 0;
}

TEST(TemplateEngine, PlayListsJoinTitlesFilesAndTracks) {
  auto a = NewItem(1, u"A");
  auto b = NewItem(2, nullptr);
  a->SetString(KFIELD_TRACKS, u"t1");
  b->SetString(KFIELD_TRACKS, u"t2");
  b->SetString(KFIELD_FILELIST, u"f2");
  const std::string block = "[FieldValue:0x10000002]|[FieldValue:0x10000006]|[FieldValue:0x10000045]|"
                            "[FieldValue:0x1000002b]|[FieldName:0x10000006]";
  // Records are joined by a line break, tracks by three. An empty value keeps its place: the
  // missing second title leaves "A" with a trailing break, the missing first file a leading one.
  // Field names are not replaced in this mode.
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_LISTS, block, {a.get(), b.get()}),
            "1\r\n2|A\r\n|\r\nf2|t1\r\n\r\n\r\nt2|[FieldName:0x10000006]");
  EXPECT_EQ(RenderBlock(kestrunesp::RENDER_LISTS, block, {}), "||||[FieldName:0x10000006]");
}

// RenderTemplate: which template and mode each kind uses.
class TemplateSetTest : public ::testing::Test {
protected:
  // Each template starts with its own letter, so the output shows which one was chosen. There is
  // no template for playing music, which one of the tests needs.
  void SetUp() override {
    std::vector<std::pair<std::string, sptest::Bytes>> files = {
        {"main.xml", sptest::ToBytes("<kestrunepackage><theme name=\"T\"><templates>"
                                     "<detail file=\"d.html\" mode=\"detail\"/><detail file=\"m.html\" mode=\"detailmulti\"/>"
                                     "<detail file=\"i.html\" mode=\"importresult\"/><detail file=\"v.html\" mode=\"playvideo\"/>"
                                     "</templates><virtualshelf/></theme></kestrunepackage>")}};
    for (const char* name : {"d", "m", "i", "v"})
      files.emplace_back(std::string(name) + ".html",
                         sptest::ToBytes(Page(std::string(name) + ":", "[FieldValue:0x1000000a],", "")));
    m_package = sptest::ReadPackage(m_folder.Write("t.ktp", kestrunesp::PackFiles(files)));
    m_set.Load(*m_package, m_package->Scheme(0));
  }
  // kind is an int so that a value outside the enumeration can be passed. html starts as null, and
  // TakeText turns null into an empty string, so failing calls can be compared as well.
  std::string RenderKind(std::vector<IKestruneRecord*> records, int kind, HRESULT expected = S_OK) {
    char* html = nullptr;
    EXPECT_EQ(m_set.Render(records.data(), static_cast<int>(records.size()), static_cast<TEMPLATEKIND>(kind), &html),
              expected);
    return sptest::TakeText(html);
  }

  // Members are destroyed in reverse order, so the template set goes first, then the package, and
  // the folder with the file last.
  sptest::PackageFolder m_folder;
  std::unique_ptr<kestrunesp::CThemePackage> m_package;
  kestrunesp::CTemplateSet m_set;
};

TEST_F(TemplateSetTest, KindsChooseTemplatesAndRecords) {
  auto a = NewItem(1, u"A");
  auto b = NewItem(2, u"B");
  auto noId = NewItem();
  a->SetString(KFIELD_MEDIA, u"CD \"x\" 'y'");
  b->SetString(KFIELD_MEDIA, u"DVD");
  noId->SetString(KFIELD_MEDIA, u"LP");
  // Two records were passed, so the multi-record template is used, yet the one without an id adds
  // no value and no count. This check has to precede the import result below, which changes the
  // record's media text.
  EXPECT_EQ(RenderKind({a.get(), noId.get()}, TEMPLATEKIND_DETAIL), "m:CD &#34;x&#34; &#39;y&#39;,");
  EXPECT_EQ(RenderKind({noId.get()}, TEMPLATEKIND_DETAIL), "d:,");
  // The import result also takes the record without an id. Quotes are removed here, whereas the
  // detail page writes them as entities.
  EXPECT_EQ(RenderKind({a.get(), noId.get(), b.get()}, TEMPLATEKIND_IMPORTRESULT), "i:CD x y,LP,DVD,");
  const char16_t* media = nullptr;
  a->GetString(KFIELD_MEDIA, &media);
  EXPECT_EQ(std::u16string(media), u"CD x y");  // written back into the caller's record
  EXPECT_EQ(RenderKind({}, TEMPLATEKIND_PLAYVIDEO), "v:[FieldValue:0x1000000a],");  // lists replace four tokens only
  EXPECT_EQ(RenderKind({a.get()}, TEMPLATEKIND_PLAYMUSIC, E_FAIL), "");  // no play-music template
  EXPECT_EQ(RenderKind({a.get()}, 4, E_FAIL), "");
}

TEST_F(TemplateSetTest, ResultIsTheCallersOwnCopy) {
  auto a = NewItem(1, u"A");
  a->SetString(KFIELD_MEDIA, u"one");
  IKestruneRecord* records[] = {a.get()};
  char* first = nullptr;
  char* second = nullptr;
  // first must remain valid and unchanged while the second render runs. Each text is freed once,
  // by TakeText.
  ASSERT_EQ(m_set.Render(records, 1, TEMPLATEKIND_IMPORTRESULT, &first), S_OK);
  a->SetString(KFIELD_MEDIA, u"two");
  ASSERT_EQ(m_set.Render(records, 1, TEMPLATEKIND_IMPORTRESULT, &second), S_OK);
  EXPECT_EQ(sptest::TakeText(first), "i:one,");
  EXPECT_EQ(sptest::TakeText(second), "i:two,");
}

}  // namespace
