// Data-source definitions: loading, field mappings, placeholders, and the
// shipped definition's patterns over page fixtures.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>

#include "import/DataSource.h"
#include "IKestruneParser.h"
#include "KestruneFields.h"
#include "QuorPtr.h"
#include "platform/folders.h"
#include "platform/testing/temp_folder.h"

namespace kestruneui {
namespace {

// Gives each test its own temporary folder, so a folder load finds just the files that the test
// wrote.
class DataSourceFolder : public ::testing::Test {
protected:
  std::filesystem::path Write(const char* name, const std::string& text) {
    const auto file = dir_ / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a loader opens it. Binary mode keeps the bytes as given.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::filesystem::path Folder() const { return dir_.Path(); }

  kestrune::testing::TempFolder dir_;
};

// The stages go in as raw XML, so callers can pass CDATA sections. Without them the definition is
// valid but has no stages.
std::string Definition(const char* name, const std::string& stages = {}) {
  return std::string("<KestruneDataSource><Name>") + name + "</Name><Version>2</Version><Encoding>utf-8</Encoding>" +
         "<Definition>" + stages + "</Definition></KestruneDataSource>";
}

// The extension is matched without case, so 2.XML loads and 5.txt does not. Of the broken and the
// empty file, just one nameless entry is expected, which sorts first; then "a" comes before "B",
// where plain character order would put "B" first.
TEST_F(DataSourceFolder, SortedByNameWithoutCaseAndUnreadableFilesKeptNameless) {
  Write("1.xml", Definition("B"));
  Write("2.XML", Definition("a"));
  Write("3.xml", "<KestruneDataSource><Name>broken");
  Write("4.xml", "");
  Write("5.txt", Definition("not a definition file"));
  const auto sources = LoadDataSourceFolder(Folder());
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].name, u"");
  EXPECT_TRUE(sources[0].stages.empty());
  EXPECT_EQ(sources[1].name, u"a");
  EXPECT_EQ(sources[1].version, u"2");
  // 65001 is the Windows code page number for UTF-8, the encoding named in the definition.
  EXPECT_EQ(sources[1].CodePage(), 65001u);
  EXPECT_EQ(sources[2].name, u"B");
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(LoadDataSourceFolder(Folder() / "none").empty());
}

TEST_F(DataSourceFolder, StagesAndNumberedPairs) {
  // The search stage has pairs 1 and 3 but no pair 2. The last record stage has a first pattern
  // without CDATA, a complete second pair and a third pattern without a mapping.
  const auto file = Write("s.xml", Definition("S",
      "<Stage><Type>SearchResult</Type><URL>http://s.test/?q=[SearchKeyword]</URL>"
      "<RegularExpressionPreParse>not cdata</RegularExpressionPreParse>"
      "<RegularExpressionT1><![CDATA[(a)]]></RegularExpressionT1><ResultMappingT1>x10000006</ResultMappingT1>"
      "<RegularExpressionT3><![CDATA[(c)]]></RegularExpressionT3><ResultMappingT3>x10000006</ResultMappingT3>"
      "</Stage>"
      "<Stage><Type>RecordPage</Type><URL>first</URL></Stage>"
      "<Stage><Type>RecordPage</Type><URL>second</URL>"
      "<RegularExpressionPreParse><![CDATA[(p)]]></RegularExpressionPreParse>"
      "<RegularExpressionT1>plain text</RegularExpressionT1><ResultMappingT1>x10000006</ResultMappingT1>"
      "<RegularExpressionT2><![CDATA[(b)]]></RegularExpressionT2><ResultMappingT2>x1000000b</ResultMappingT2>"
      "<RegularExpressionT3><![CDATA[(d)]]></RegularExpressionT3></Stage>"));
  CDataSource source;
  ASSERT_TRUE(LoadDataSourceFile(file, &source));
  const DataSourceStage* search = source.Stage(u"SearchResult");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->url, u"http://s.test/?q=[SearchKeyword]");
  // The pre-parse text is present in the file but not in CDATA, so it reads as empty.
  EXPECT_EQ(search->preParse, u"");
  // Numbering ends at the first gap: with no pair 2, pair 3 is not reached.
  EXPECT_EQ(search->patterns, std::vector<std::u16string>{u"(a)"});
  const DataSourceStage* record = source.Stage(u"RecordPage");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->url, u"second") << "a later stage of the same name replaces the earlier";
  EXPECT_EQ(record->preParse, u"(p)");
  EXPECT_EQ(record->patterns, std::vector<std::u16string>{u"(b)"}) << "a pair without CDATA is skipped";
  // Patterns and field ids stay in step: index 0 of both lists is the file's pair 2, because the
  // skipped pair 1 leaves no empty slot. Pair 3 has no mapping and adds nothing.
  EXPECT_EQ(record->fieldIds, std::vector<std::vector<std::int32_t>>{{0x1000000B}});
  // Stage names are compared with case.
  EXPECT_EQ(source.Stage(u"recordpage"), nullptr);
}

// Pieces are split at semicolons and empty ones dropped. The prefix is a single x in either case
// and may be absent; "0x10000006" does not fit that form and gives the id 0 instead of being left
// out.
TEST(FieldMappingTest, PiecesAreHexadecimalIds) {
  const struct {
    const char16_t* text;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {u";x10000006;;x1000000e;", {0x10000006, 0x1000000E}},
      {u"10000006;X10000025", {0x10000006, 0x10000025}},
      {u"0x10000006", {0}},
      {u"", {}},
      {u";;;", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseFieldMapping(c.text), c.ids) << QString::fromStdU16String(c.text).toStdString();
}

TEST(PlaceholderTest, RecordFieldsFillTheirPlaceholders) {
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  ASSERT_TRUE(record);
  record->SetString(KFIELD_DETAILURL, u"http://site.test/item/7");
  record->SetString(KFIELD_EAN, u"4006680043321");
  record->SetString(KFIELD_TITLE, u"not a placeholder field");
  // The placeholder is the field's id in hexadecimal, and here it makes up the whole address. The
  // value goes in unescaped, so the slashes and colon survive.
  std::u16string url = u"[x1000000e]";
  ApplyRecordPlaceholders(record.get(), &url);
  EXPECT_EQ(url, u"http://site.test/item/7");
  // A placeholder is replaced wherever it occurs, so the EAN appears twice. The other two stay as
  // written, and the title set above does not get into the address.
  url = u"http://x.test/?a=[x10000010]&b=[x10000010]&c=[x10000027]&t=[x10000006]";
  ApplyRecordPlaceholders(record.get(), &url);
  EXPECT_EQ(url, u"http://x.test/?a=4006680043321&b=4006680043321&c=[x10000027]&t=[x10000006]");
}

// The shipped definition's patterns over fixtures of the site's pages.
TEST(ShippedDefinitionTest, SearchAndRecordPagesGiveTheFields) {
  const auto sources = LoadDataSourceFolder(plat::ProgramFolder() / "DataSource");
  ASSERT_EQ(sources.size(), 1u);
  const CDataSource& source = sources[0];
  EXPECT_EQ(source.name, u"Open Library");
  auto parser = quor::CreateObject<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  ASSERT_TRUE(parser);

  const DataSourceStage* search = source.Stage(u"SearchResult");
  ASSERT_NE(search, nullptr);
  // The empty u"" literal makes the joined path a UTF-16 string, as the macro is a plain literal.
  const std::u16string pages = u"" KESTRUNE_TESTDATA_DIR "/import/pages/";
  // A pattern and its field ids are always taken at the same index, since the ids say which fields
  // the pattern's matches fill.
  ASSERT_EQ(parser->ParsePageFile((pages + u"openlibrary-search.html").c_str(), source.CodePage(),
                                  search->preParse.c_str(), search->patterns[0].c_str(), search->fieldIds[0].data(),
                                  static_cast<int>(search->fieldIds[0].size())),
            S_OK);
  IKestruneRecordSet* results = nullptr;
  parser->GetRecordSet(&results);
  int count = 0;
  results->GetCount(&count);
  ASSERT_EQ(count, 3) << "the entry outside the result list is not taken";
  IKestruneRecord* first = nullptr;
  results->GetRecord(0, &first);
  const char16_t* text = nullptr;
  first->GetString(KFIELD_TITLE, &text);
  EXPECT_EQ(std::u16string_view(text), u"Middlemarch");
  first->GetString(KFIELD_AUTHORS, &text);
  EXPECT_EQ(std::u16string_view(text), u"George Eliot");
  // Copied because the placeholders are filled in place and the source's own address must remain a
  // template. The record found by the search supplies the address of its detail page.
  std::u16string recordUrl = source.Stage(u"RecordPage")->url;
  ApplyRecordPlaceholders(first, &recordUrl);
  EXPECT_EQ(recordUrl, u"https://openlibrary.org/works/OL1W/Middlemarch");

  const DataSourceStage* recordStage = source.Stage(u"RecordPage");
  // The same parser now reads a second page, so everything needed from the first has been taken by
  // this point. No pre-parse pattern is passed for this page.
  ASSERT_EQ(parser->ParsePageFile((pages + u"openlibrary-work1.html").c_str(), source.CodePage(), nullptr,
                                  recordStage->patterns[0].c_str(), recordStage->fieldIds[0].data(),
                                  static_cast<int>(recordStage->fieldIds[0].size())),
            S_OK);
  // The record set is fetched again to get the results of the second page, and the count must be 1
  // before record 0 is used.
  parser->GetRecordSet(&results);
  results->GetCount(&count);
  ASSERT_EQ(count, 1);
  IKestruneRecord* details = nullptr;
  results->GetRecord(0, &details);
  details->GetString(KFIELD_ISBN, &text);
  EXPECT_EQ(std::u16string_view(text), u"9780140439411");
  // The last link of the chain: the record page's fields fill the image address, here with cover
  // number 1001.
  std::u16string image = source.Stage(u"Image")->url;
  ApplyRecordPlaceholders(details, &image);
  EXPECT_EQ(image, u"https://covers.openlibrary.org/b/id/1001-L.jpg");
}

}  // namespace
}  // namespace kestruneui
