// Data-source and film-site tasks of the engine against a local server.
#include <QFile>
#include <fstream>

#include "KestruneFields.h"
#include "import_engine_support.h"

namespace kestruneui::test {
namespace {

// The folder macro has to be a string literal, because the compiler joins it to the text beside it
// before QStringLiteral wraps the whole.
QByteArray Fixture(const QString& name) {
  QFile file(QStringLiteral(KESTRUNE_TESTDATA_DIR "/import/pages/") + name);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// InstallDefinition uses both server_ and engine_, so MakeEngine has to run first. The definition
// it loads is the one the tests then select with primarySite.
class DataSourceEngineTest : public ImportEngineTest {
protected:
  // The shipped definition, its site's addresses pointed at the server.
  void InstallDefinition() {
    QFile shipped(QStringLiteral(KESTRUNE_OUTPUT_DIR "/DataSource/OpenLibrary.xml"));
    // A failing ASSERT leaves by a plain return, which is why this helper returns void.
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    const QByteArray site = "http://" + server_.Host();
    // The picture address starts with a placeholder that is filled from the page, so swapping the
    // host alone would not redirect it. The second replacement moves the placeholder into the
    // query of a /cover request, and pictures reach the local server whatever address the page
    // holds.
    text.replace("https://openlibrary.org", site).replace("https:[x10000011]-L.jpg", site + "/cover?u=[x10000011]");
    const auto folder = root_.Path() / "DataSource";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before the engine reads the folder.
    std::ofstream(folder / "local.xml", std::ios::binary) << text.toStdString();
    engine_->LoadDataSourcesFrom(folder);
    ASSERT_EQ(engine_->DataSources().size(), 1u);
  }
};

TEST_F(DataSourceEngineTest, SearchRecordAndImagePages) {
  server_.SetResponder([](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.startsWith("/search?q=")) return Fixture(QStringLiteral("openlibrary-search.html"));
    // The text "/works/OL" is nine characters long, so target[9] is the first digit of the work
    // number: a target starting "/works/OL2" is answered with openlibrary-work2.html.
    if (target.startsWith("/works/OL")) return Fixture(QStringLiteral("openlibrary-work%1.html").arg(target[9]));
    if (target.startsWith("/cover")) return JpegBytes();
    return QByteArray();
  });
  MakeEngine(false);  // data sources need no web-store keys
  InstallDefinition();
  engine_->primarySite = kDataSourceSiteBase;
  ASSERT_TRUE(engine_->Search(u"George Eliot & co", 0, u"Keywords", nullptr));
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_FALSE(server_.Targets().isEmpty());
  // A raw & would end the q parameter and cut the keyword after "Eliot", so it has to arrive as
  // %26. The server records targets undecoded, which makes the encoding visible here.
  EXPECT_EQ(server_.Targets()[0], "/search?q=George%20Eliot%20%26%20co") << "the keyword is percent-encoded";
  const CImportTask& task = Task(0);
  EXPECT_EQ(task.state, IMPORTTASK_READY);
  ASSERT_EQ(task.ResultCount(), 3);
  for (int r = 0; r < 3; ++r) {
    // The digit is written twice: r = 0 ends in "11" and gives 9780140439411, r = 2 ends in "33".
    // A record page read into the wrong result would show up here.
    EXPECT_EQ(ResultText(0, r, KFIELD_ISBN), u"97801404394" + std::u16string(2, static_cast<char16_t>(u'1' + r)));
    // The id ends in the result's index. It also names the picture file, as result-FA-0-2.jpg
    // below shows.
    EXPECT_EQ(ResultText(0, r, KFIELD_ASIN), u"FA-0-" + std::u16string(1, static_cast<char16_t>(u'0' + r)));
    EXPECT_EQ(ResultText(0, r, KFIELD_AUTHORS), u"George Eliot") << "search fields stay";
  }
  EXPECT_EQ(ResultText(0, 1, KFIELD_TITLE), u"Silas Marner");
  EXPECT_TRUE(TempFileExists("result-FA-0-2.jpg"));
  IKestruneRecord* record = nullptr;
  // Index 2 is the last of the three results, so its picture comes from the last record.
  task.results->GetRecord(2, &record);
  const void* picture = nullptr;
  int size = 0;
  EXPECT_EQ(record->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE, &picture, &size), S_OK);
  // One search page, three record pages, three pictures.
  EXPECT_EQ(server_.Targets().size(), 7);
}

// The search page offers eight entries and the record pages match nothing. This checks both the
// limit of five and that a page without details leaves the fields from the search alone.
TEST_F(DataSourceEngineTest, AtMostFiveResultsAndMissingPagesKeepTheSearchFields) {
  QByteArray many = "<ul class=\"list-books\">";
  for (int i = 1; i <= 8; ++i)
    many += "<a itemprop=\"url\" href=\"/works/OL" + QByteArray::number(i) + "W/x\" class=\"results\">T" +
            QByteArray::number(i) + "</a> by <a href=\"/authors/A\" class=\"results\">A</a>";
  many += "</ul>";
  // The page is captured by value, so the responder keeps its own copy for as long as the server
  // holds it.
  server_.SetResponder([many](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.startsWith("/search")) return many;
    return QByteArray("no details here");
  });
  MakeEngine(false);
  InstallDefinition();
  engine_->primarySite = kDataSourceSiteBase;
  engine_->Search(u"many", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_EQ(Task(0).ResultCount(), 5);
  // Index 4 is the fifth entry, so the first five are kept in page order and T6 to T8 are dropped.
  EXPECT_EQ(ResultText(0, 4, KFIELD_TITLE), u"T5");
  EXPECT_EQ(ResultText(0, 4, KFIELD_ISBN), u"<absent>");
  // A search page, five record pages, and the five picture addresses, whose
  // placeholder of the missing field stays in them.
  ASSERT_EQ(server_.Targets().size(), 11);
  // Only the name inside the placeholder is compared, so the check holds whether or not the square
  // brackets were percent-encoded.
  EXPECT_TRUE(server_.Targets().back().startsWith("/cover?u=") && server_.Targets().back().contains("x10000011"));
}

// The first of two results has no record page. The page of the second must still be read into
// result 1, not into the first free place.
TEST_F(DataSourceEngineTest, RecordWithoutAPageKeepsItsOwnDownloadNumber) {
  const QByteArray site = "http://" + server_.Host();
  // The groups of an expression fill the fields of its mapping in order: here the link goes to
  // x1000000e and the link text to x10000006. The RecordPage stage then takes x1000000e as its
  // whole address.
  const std::string definition =
      "<KestruneDataSource><Name>Links</Name><Definition>"
      "<Stage><Type>SearchResult</Type><URL>" + (site + "/find?[SearchKeyword]").toStdString() + "</URL>"
      "<RegularExpressionT1><![CDATA[<a href=\"([^\"]*)\">([^<]+)</a>]]></RegularExpressionT1>"
      "<ResultMappingT1>x1000000e;x10000006</ResultMappingT1></Stage>"
      "<Stage><Type>RecordPage</Type><URL>[x1000000e]</URL>"
      "<RegularExpressionT1><![CDATA[ISBN (\\d+)]]></RegularExpressionT1>"
      "<ResultMappingT1>x10000027</ResultMappingT1></Stage></Definition></KestruneDataSource>";
  const auto folder = root_.Path() / "Links";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "links.xml") << definition;
  server_.SetResponder([site](const QByteArray& target) -> std::optional<QByteArray> {
    // The first link has an empty address, which leaves its x1000000e empty and so gives no page
    // to request.
    if (target.startsWith("/find")) return "<a href=\"\">No page</a><a href=\"" + site + "/p2\">Second</a>";
    return QByteArray("ISBN 222");
  });
  MakeEngine(false);
  engine_->LoadDataSourcesFrom(folder);
  engine_->primarySite = kDataSourceSiteBase;
  engine_->Search(u"links", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_EQ(Task(0).ResultCount(), 2);
  // If record pages were numbered by the downloads made, /p2 would be number 0 and 222 would land
  // in this result.
  EXPECT_EQ(ResultText(0, 0, KFIELD_ISBN), u"<absent>");
  EXPECT_EQ(ResultText(0, 1, KFIELD_ISBN), u"222");
  // One search and /p2; the empty address caused no request.
  EXPECT_EQ(server_.Targets().size(), 2);
}

// A search page with one entry in the exact-match section, whose link leads to the title page
// below.
const char kFilmSearch[] =
    "<p>Titles (Exact Matches)</p><table><tr><td>1.</td><td valign=\"top\">"
    "<a href=\"/title/tt0113277/\" onclick=\"track(1)\">Heat</a> (1995)</td></tr></table>";
const char kFilmTitle[] =
    "<h5>User Rating:</h5> <b>8.3/10</b>\n<h5>Genre:</h5> <a href=\"/Sections/Genres/Crime/\">Crime</a>\n"
    "<h5>Plot:</h5> A thief and a detective.\n<h5>Sound Mix:</h5> <a href=\"/s\">DTS</a>\n";
// A title page served as the answer to a search. It has no entry to follow, so its fields must be
// read straight from this answer.
const char kFilmTitleAsSearch[] = "<h5>User Rating:</h5> <b>7.0/10</b>\n<h5>Plot:</h5> Agents chase a case.\n";

TEST_F(ImportEngineTest, FilmLikeResultsAreCompletedFromTheFilmSite) {
  server_.SetResponder([](const QByteArray& target) -> std::optional<QByteArray> {
    if (target == "/find?s=all&q=Heat") return QByteArray(kFilmSearch);
    if (target == "/title/tt0113277/") return QByteArray(kFilmTitle);
    if (target == "/find?s=all&q=Ronin+Two") return QByteArray(kFilmTitleAsSearch);
    if (target.startsWith("/onca/xml")) {
      // With a count of 0 the response is an empty envelope holding a single closing Items tag.
      // The replacement puts the three items before it and supplies the tag again.
      QByteArray xml = ItemResponse("F", 0);
      xml.replace("</Items>",
                  "<Item><ASIN>D1</ASIN><ItemAttributes><Title>Heat (Special Edition) [DVD]</Title>"
                  "<ProductGroup>DVD</ProductGroup></ItemAttributes></Item>"
                  "<Item><ASIN>B1</ASIN><ItemAttributes><Title>Heat</Title><ProductGroup>Book</ProductGroup>"
                  "</ItemAttributes></Item>"
                  "<Item><ASIN>D2</ASIN><ItemAttributes><Title>Ronin Two</Title><ProductGroup>DVD</ProductGroup>"
                  "</ItemAttributes></Item></Items>");
      return xml;
    }
    return QByteArray();
  });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 1;
  *Option(InfoIntOption::ImportUseIMDb) = 1;
  engine_->Search(u"heat", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  const CImportTask& task = Task(0);
  ASSERT_EQ(task.ResultCount(), 3);
  // The list keeps an empty entry for the book, so its indexes still match the result indexes.
  EXPECT_EQ(task.urls[URLS_FILMSEARCH][1], u"") << "a book is not looked up";
  IKestruneRecord* heat = nullptr;
  task.results->GetRecord(0, &heat);
  std::int32_t rating = 0;
  EXPECT_EQ(heat->GetInt(KFIELD_IMDBRATING, &rating), S_OK);
  // The page says 8.3/10 and the record stores tenths, hence 83.
  EXPECT_EQ(rating, 83);
  EXPECT_EQ(ResultText(0, 0, KFIELD_GENRE), u"Crime");
  EXPECT_EQ(ResultText(0, 0, KFIELD_AUDIOFORMAT), u"DTS");
  EXPECT_EQ(ResultText(0, 1, KFIELD_PLOT), u"<absent>");
  EXPECT_EQ(ResultText(0, 2, KFIELD_PLOT), u"Agents chase a case.") << "a search answered by the title page";
  // The first target is the web-store request, so the comparison starts at the second. "Heat
  // (Special Edition) [DVD]" is searched as "Heat", and its title page is fetched before the next
  // film is searched. Two films take three requests because the second search already brought the
  // title page.
  const QList<QByteArray> expected{"/find?s=all&q=Heat", "/title/tt0113277/", "/find?s=all&q=Ronin+Two"};
  EXPECT_EQ(server_.Targets().mid(1), expected);
}

}  // namespace
}  // namespace kestruneui::test
