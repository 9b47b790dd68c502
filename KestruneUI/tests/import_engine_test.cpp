// The driving loop with the real download queue against a local HTTP server.
#include <QUrlQuery>

#include "KestruneFields.h"
#include "import/BottomPaneModel.h"
#include "import_engine_support.h"

namespace kestruneui::test {
namespace {

// For a target with "SearchIndex=DVD" in its query this gives "DVD"; without that parameter it is
// empty.
QByteArray IndexOf(const QByteArray& target) {
  return QUrlQuery(QUrl(QString::fromLatin1(target)).query()).queryItemValue(QStringLiteral("SearchIndex")).toLatin1();
}

// Ten items per catalogue, named after it, with pictures on the server.
ImportHttpServer::Responder Catalogues(const QByteArray& host, int items = 10) {
  // Host and count are captured by value because the returned function runs long after this call
  // has ended.
  return [host, items](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.startsWith("/img/")) return JpegBytes();
    return ItemResponse(IndexOf(target), items, host);
  };
}

// Every catalogue offers ten items and five of each are taken, so four catalogues give 20 results.
// The option is a set of bits: 15 switches on all four catalogues, and the single values used in
// the tests below switch on fewer.
TEST_F(ImportEngineTest, KeywordSearchTakesFiveOfEachCatalogueInOrder) {
  server_.SetResponder(Catalogues(server_.Host()));
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 15;
  ASSERT_TRUE(engine_->Search(u"river", 0, u"Keywords", nullptr));
  ASSERT_TRUE(RunUntilIdle());
  const CImportTask& task = Task(0);
  EXPECT_EQ(task.state, IMPORTTASK_READY);
  ASSERT_EQ(task.ResultCount(), 20);
  const char16_t* expected[] = {u"DVD 0", u"DVD 4", u"Music 0", u"Books 4", u"VideoGames 0"};
  // Each catalogue fills a block of five: DVD 0 to 4, Music 5 to 9, Books 10 to 14, VideoGames 15
  // to 19. Index 14 is therefore the last book, "Books 4".
  const int indexes[] = {0, 4, 5, 14, 15};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ResultText(0, indexes[i], KFIELD_TITLE), expected[i]);
  // The name holds the task row and the page index, so 0-3 is the fourth catalogue's response.
  EXPECT_TRUE(TempFileExists("result-0-3.xml"));
  EXPECT_TRUE(TempFileExists("result-DVD0.jpg"));
  // Four responses, then twenty pictures, one download at a time.
  EXPECT_EQ(server_.Targets().size(), 24);
  IKestruneRecord* first = nullptr;
  task.results->GetRecord(0, &first);
  // Starts at -1 because the expected site is 0, so a call that wrote nothing cannot pass.
  std::int32_t site = -1;
  EXPECT_EQ(first->GetInt(KFIELD_AMAZONSITE, &site), S_OK);
  EXPECT_EQ(site, 0);
  const void* picture = nullptr;
  int size = 0;
  EXPECT_EQ(first->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE, &picture, &size), S_OK);
  EXPECT_GT(size, 0);
  EXPECT_GT(pane_->repaints, 0);
  const auto mode = std::filesystem::status(root_.Path() / "import").permissions();
  // The downloads folder must grant no rights to the group or to others.
  EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

// Tasks run one after the other. Holding the first answer freezes the first task in the middle of
// its download, which gives time to see that the second has not begun.
TEST_F(ImportEngineTest, SecondSearchWaitsForTheFirst) {
  server_.SetResponder([](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.contains("Keywords=first")) return std::nullopt;  // held until released
    return ItemResponse("B", 2);
  });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"first", 0, u"Keywords", nullptr);
  engine_->Search(u"second", 0, u"Keywords", nullptr);
  // One catalogue means one request for the first search. Once it has arrived, a second request
  // would mean that the second search did not wait.
  ASSERT_TRUE(RunUntil([&] { return server_.Targets().size() == 1; }));
  EXPECT_EQ(Task(0).state, IMPORTTASK_RESULTPAGES);
  EXPECT_EQ(Task(1).state, IMPORTTASK_NEW);
  server_.Release();
  ASSERT_TRUE(RunUntilIdle());
  // Release answers held requests with an empty body, so the first search ends without results,
  // and that end is what starts the second.
  EXPECT_EQ(Task(0).ResultCount(), 0);
  EXPECT_EQ(Task(1).ResultCount(), 2);
  EXPECT_TRUE(server_.Targets().back().contains("Keywords=second"));
}

// Three searches bring the three states about: the first is held in its download, the second waits
// behind it, and the third reaches its pictures once the other two are closed.
TEST_F(ImportEngineTest, CancellingInEachState) {
  bool holdPictures = true;
  // Captured by reference, so that changing holdPictures further down changes the answers.
  server_.SetResponder([&](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.contains("Keywords=held")) return std::nullopt;
    if (target.startsWith("/img/")) return holdPictures ? std::nullopt : std::optional<QByteArray>(JpegBytes());
    return ItemResponse("P", 3, server_.Host());
  });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"held", 0, u"Keywords", nullptr);
  engine_->Search(u"waiting", 0, u"Keywords", nullptr);
  engine_->Search(u"pictures", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntil([&] { return server_.Targets().size() == 1; }));

  engine_->CancelTask(1);  // waits in NEW: closed, the queue untouched
  EXPECT_EQ(Task(1).state, IMPORTTASK_CLOSED);
  EXPECT_EQ(Task(0).state, IMPORTTASK_RESULTPAGES);

  engine_->CancelTask(0);  // downloading: stopped, the next task starts
  EXPECT_EQ(Task(0).state, IMPORTTASK_CLOSED);
  // Row 1 is already closed, so the engine has to pass over it and start row 2. The held picture
  // then keeps that task in IMPORTTASK_IMAGES.
  ASSERT_TRUE(RunUntil([&] { return Task(2).state == IMPORTTASK_IMAGES; }));

  engine_->CancelTask(2);  // fetching pictures
  EXPECT_EQ(Task(2).state, IMPORTTASK_CLOSED);
  // From here on a picture request would be answered, so a download that outlived its cancelling
  // could finish and disturb the checks below.
  holdPictures = false;
  server_.Release();
  // There is no row 7; the call must change nothing.
  engine_->CancelTask(7);
  // The condition never holds, so this runs the event loop for 200 ms and gives late answers the
  // chance to arrive.
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(Task(2).state, IMPORTTASK_CLOSED);
  // Cancelling during the pictures keeps the results already read.
  EXPECT_EQ(Task(2).ResultCount(), 3);
  int queued = -1;
  engine_->DownloadQueue()->GetTaskCount(&queued);
  EXPECT_EQ(queued, 0);
}

// The primary site answers with no items, so the same search is repeated on the secondary one.
TEST_F(ImportEngineTest, NoResultOnThePrimarySiteAsksTheSecondary) {
  server_.SetResponder([](const QByteArray& target) -> std::optional<QByteArray> {
    // MakeEngine gives every locale the same host, so the tag in the request is what tells the two
    // sites apart.
    const bool secondary = target.contains("AssociateTag=kestrune2-20");
    return ItemResponse("S", secondary ? 2 : 0);
  });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->primarySite = 0;
  engine_->secondarySite = 2;
  engine_->Search(u"rare", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Task(0).onSecondSite, 1);
  EXPECT_EQ(Task(0).ResultCount(), 2);
  // Pages from the second site are stored under "result2", apart from those of the first.
  EXPECT_TRUE(TempFileExists("result2-0-0.xml"));
  IKestruneRecord* record = nullptr;
  Task(0).results->GetRecord(0, &record);
  std::int32_t site = -1;
  record->GetInt(KFIELD_AMAZONSITE, &site);
  // The record carries the site that delivered it, not the one the search started with.
  EXPECT_EQ(site, 2);
}

// With -1 as the secondary site an empty result ends the search instead of starting a second
// round.
TEST_F(ImportEngineTest, SecondarySiteNoneFillsOnlyThePrimaryList) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("N", 0); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 3;
  engine_->secondarySite = -1;
  engine_->Search(u"nothing", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  // The option value 3 selects two catalogues, hence two addresses for the primary site.
  EXPECT_EQ(Task(0).urls[URLS_RESULTS].size(), 2u);
  EXPECT_TRUE(Task(0).urls[URLS_RESULTS2].empty());
  EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
}

// Without a network the search is told as a failed download, not as a
// search that found nothing.
TEST_F(ImportEngineTest, ASearchWithoutNetworkIsToldAsSuch) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("N", 0); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 1;
  // Without this the empty first search would go on to the secondary site.
  engine_->secondarySite = -1;
  engine_->Search(u"found nothing", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  // The first search is complete by now, so only the second one meets a refused connection.
  server_.Close();
  engine_->Search(u"offline", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(Task(0).downloadFailed);
  EXPECT_TRUE(Task(1).downloadFailed);
  // Only the two texts this test expects are filled in. A row that chose another state would come
  // out empty and fail the comparison.
  const TaskRowTexts texts{u"", u"", u"", u"", {u"", u"%s: nothing found", u"", u"%s: no network"}};
  const TaskRows rows = BuildTaskRows(engine_->Tasks(), -1, texts);
  // Finished tasks are listed newest first, so row 1 comes before row 0, and %s is replaced by the
  // keyword.
  EXPECT_EQ(rows.finishedTexts, (std::vector<std::u16string>{u"offline: no network", u"found nothing: nothing found"}));
}

// Both searches have nothing to fetch. Their state is checked right after Search, without running
// the event loop, so they must be finished within the call itself.
TEST_F(ImportEngineTest, NothingToDownloadIsReadyAtOnce) {
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 0;
  engine_->Search(u"anything", 0, u"Keywords", nullptr);
  EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
  EXPECT_EQ(Task(0).ResultCount(), 0);
  engine_->primarySite = kDataSourceSiteBase + 3;  // no such data source
  engine_->Search(u"anything", 0, u"Keywords", nullptr);
  EXPECT_EQ(Task(1).state, IMPORTTASK_READY);
  EXPECT_TRUE(server_.Targets().empty());
}

TEST_F(ImportEngineTest, StaleFilesAreNeverReadAsNewResults) {
  // Any request would be answered with three items, so the zero results expected at the end can
  // come neither from the old file nor from a new download.
  server_.SetResponder([](const QByteArray&) { return ItemResponse("F", 3); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"fresh", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_TRUE(TempFileExists("result-0-0.xml"));
  // The same row and page again, with a locale that builds no URL.
  engine_.reset();
  // The new engine counts its rows from 0 again and works in the same folder, so its first page
  // would have the name of the file left by the first engine.
  MakeEngine();
  engine_->Search(u"browse", 9, u"BrowseNode", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Task(0).ResultCount(), 0);
  // The old file is gone even though no new download took its place.
  EXPECT_FALSE(TempFileExists("result-0-0.xml"));
}

// The search is refused before a task exists: Search returns false, one message box tells the
// user, and the server sees no request.
TEST_F(ImportEngineTest, WithoutTheKeySettingsWebStoreSearchesAreRefused) {
  MakeEngine(false);
  EXPECT_FALSE(engine_->Search(u"river", 0, u"Keywords", nullptr));
  EXPECT_TRUE(engine_->Tasks().empty());
  ASSERT_EQ(messageBoxes_.size(), 1u);
  EXPECT_TRUE(server_.Targets().empty());
}

TEST_F(ImportEngineTest, PictureIdsThatAreNoPlainWordAreSkipped) {
  // Three items follow different paths: ok0 has a plain id and a web address, the second has an id
  // with path characters, and the third has a plain id but a file address. The id becomes part of
  // a file name, so path characters in it could lead out of the downloads folder.
  server_.SetResponder([this](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.startsWith("/img/")) return JpegBytes();
    QByteArray xml = ItemResponse("ok", 1, server_.Host());
    xml.replace("</Items>", "<Item><ASIN>../../evil</ASIN><LargeImage><URL>http://" + server_.Host() +
                                "/img/evil.jpg</URL></LargeImage></Item>"
                                "<Item><ASIN>local</ASIN><LargeImage><URL>file:///etc/passwd</URL></LargeImage></Item>"
                                "</Items>");
    return xml;
  });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"mixed", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  // The id check removes the second item only. "local" stays in the list, and its address is what
  // stops the download.
  EXPECT_EQ(Task(0).urls[URLS_PICTUREIDS], std::vector<std::u16string>({u"ok0", u"local"}));
  for (const QByteArray& target : server_.Targets()) EXPECT_FALSE(target.contains("evil")) << target.data();
  EXPECT_FALSE(TempFileExists("result-local.jpg"));
}

// The real download queue, with every URL handed to it written down.
class RecordingQueue : public IMonikerMan, public CQuorObjectRoot {
public:
  explicit RecordingQueue(std::vector<std::u16string>* urls)
      : m_queue(quor::CreateObject<IMonikerMan>(u"QuorRTU", u"IMonikerMan")), m_urls(urls) {}
  HRESULT SetCallbackName(const char16_t* name) override { return m_queue->SetCallbackName(name); }
  HRESULT AddTask(const char16_t* title, const char16_t* url, const char16_t* file, const char16_t* verb,
                  const char16_t* data) override {
    // A null address is noted as an empty text, since a string cannot be built from a null
    // pointer. It is noted before the call is passed on, so an address the real queue refuses is
    // seen as well.
    m_urls->push_back(url ? url : u"");
    return m_queue->AddTask(title, url, file, verb, data);
  }
  HRESULT RemoveTask(int index) override { return m_queue->RemoveTask(index); }
  HRESULT GetTask(int index, BSTR* title, BSTR* url, BSTR* file, BSTR* verb, BSTR* data) override {
    return m_queue->GetTask(index, title, url, file, verb, data);
  }
  HRESULT IsBinding(int* binding) override { return m_queue->IsBinding(binding); }
  HRESULT GetTaskCount(int* count) override { return m_queue->GetTaskCount(count); }
  HRESULT Start() override { return m_queue->Start(); }
  HRESULT Stop() override { return m_queue->Stop(); }

private:
  quor::RootPtr<IMonikerMan> m_queue;
  // Borrowed from the test, which reads the list after the search.
  std::vector<std::u16string>* m_urls;
};

TEST_F(ImportEngineTest, OnlyWebUrlsAreHandedToTheDownloadQueue) {
  server_.SetResponder([this](const QByteArray& target) -> std::optional<QByteArray> {
    if (target.startsWith("/img/")) return JpegBytes();
    QByteArray xml = ItemResponse("ok", 1, server_.Host());
    // The ftp address names the test's own server, so its scheme alone has to keep it out of the
    // queue.
    xml.replace("</Items>", "<Item><ASIN>local</ASIN><LargeImage><URL>file:///etc/passwd</URL></LargeImage></Item>"
                            "<Item><ASIN>other</ASIN><LargeImage><URL>ftp://" + server_.Host() +
                                "/img/other.jpg</URL></LargeImage></Item></Items>");
    return xml;
  });
  std::vector<std::u16string> urls;
  auto* queue = new CQuorObject<RecordingQueue>(&urls);
  queue->AddRef();
  MakeEngine(true, quor::RootPtr<IMonikerMan>(queue));
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"mixed", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(urls.empty());
  for (const std::u16string& url : urls) EXPECT_TRUE(url.starts_with(u"http://")) << plat::Utf16ToUtf8(url);
  // The web picture from the same response is still fetched, so the refused addresses do not stop
  // the others.
  EXPECT_TRUE(TempFileExists("result-ok0.jpg"));
}

TEST_F(ImportEngineTest, ImportThatFailsKeepsTheResult) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("K", 2); });
  MakeEngine();  // no library is open
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"kept", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  // The call asks for result 1 of row 0. After the failure both results are still there and the
  // task is still ready, so the import can be tried again.
  EXPECT_TRUE(FAILED(engine_->ImportResult(0, 1, 0)));
  EXPECT_EQ(Task(0).ResultCount(), 2);
  EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
  EXPECT_TRUE(engine_->StatusText().empty());
}

}  // namespace
}  // namespace kestruneui::test
