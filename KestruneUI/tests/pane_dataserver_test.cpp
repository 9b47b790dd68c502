// The import pane switching modes while the real data server renders the
// published import results on its own threads: the results a render reads
// are never freed under it, and none are published after a switch.
#include <QTest>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QuorPublished.h"
#include "import/BottomPane.h"
#include "IKestrunePipeServer.h"
#include "IKestruneTheme.h"
#include "KestrunePseudoUrl.h"
#include "import_engine_support.h"
#include "socket_client.h"

namespace kestruneui::test {
namespace {

constexpr char kResultsPage[] =
    "GET /" DATA_SERVER_HOST "/retrieve/?output=html&style=currenttheme&range=&records=importresult&recordtype=item\n\n";
constexpr char kResultPicture[] =
    "GET /" DATA_SERVER_HOST
    "/retrieve/?output=png&style=virtualshelfcrop&records=importresult[1]&recordtype=item&size=pixel[120]\n\n";

// The renders hold the options store's lock most of the time, so the pane's
// own steps may wait long for it on a busy machine.
constexpr int kPatience = 30000;

// One whole request on a connection of its own; the raw reply.
std::string Request(const char* request) {
  dstest::Client client;
  if (!client.Connected() || !client.Send(request)) return {};
  return client.ReadAll();
}

class PaneServerTest : public ImportEngineTest {
protected:
  void SetUp() override {
    ImportEngineTest::SetUp();
    theme_ = quor::CreateObject<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    ASSERT_TRUE(theme_);
    ASSERT_EQ(theme_->LoadThemes(), S_OK);
    ASSERT_EQ(theme_->SelectTheme(u"Brisal3.ktp", 0), S_OK);
    quor::Publish<IKestruneTheme>(theme_.get());
    std::filesystem::create_directories(root_.Path() / "runtime");  // the server's socket goes there
    std::filesystem::permissions(root_.Path() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    dataServer = quor::CreateObject<IKestrunePipeServer>(u"KestruneDS", u"IKestrunePipeServer");
    ASSERT_TRUE(dataServer);
    dataServer->Start();
    ASSERT_TRUE(RunUntil([] { return dstest::Client().Connected(); }));
    // Results with a picture each, so both pages and pictures have work to do.
    server_.SetResponder([this](const QByteArray& target) {
      return target.contains("/img/") ? JpegBytes() : ItemResponse("Quill", 3, server_.Host());
    });
  }
  void TearDown() override {
    StopRenders();
    pane.reset();
    if (dataServer) dataServer->Stop();
    dataServer.reset();
    quor::Unpublish<IKestruneTheme>();
    theme_.reset();
    ImportEngineTest::TearDown();
  }

  void MakePane() {
    MakeEngine();
    *Option(InfoIntOption::ImportSearchCatalog) = 4;
    engine_->LoadDataSourcesFrom(root_.Path() / "none");
    pane = std::make_unique<CCtlBottomPane>(nullptr, &pool, std::move(engine_));
    pane->resize(900, 132);
    pane->show();
    SendMessageW(pane.get(), UWM_PANE_INIT, 0, 0);
  }
  void* Slot() {
    void** slot = nullptr;
    info_->GetSharedPtr(ImportResultSetPointer, &slot);
    return slot ? *slot : nullptr;
  }
  // Threads asking for the results page and a result's picture without pause.
  void StartRenders() {
    for (int i = 0; i < 2; ++i)
      renders_.emplace_back([this, i] {
        while (!stop_) {
          const std::string reply = Request(i % 2 ? kResultPicture : kResultsPage);
          if (reply.find("Quill 1") != std::string::npos || reply.find("\x89PNG") != std::string::npos) ++shown_;
        }
      });
  }
  void StopRenders() {
    stop_ = true;
    for (std::thread& thread : renders_) thread.join();
    renders_.clear();
  }

  quor::RootPtr<IKestruneTheme> theme_;
  quor::RootPtr<IKestrunePipeServer> dataServer;
  IKestruneCtlPool* pool = nullptr;
  std::unique_ptr<CCtlBottomPane> pane;
  std::atomic<bool> stop_{false};
  std::atomic<int> shown_{0};  // replies that carried published results
  std::vector<std::thread> renders_;
};

TEST_F(PaneServerTest, ModeSwitchesNeverFreeResultsUnderARender) {
  MakePane();
  StartRenders();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    SendMessageW(pane.get(), UWM_PANE_SETMODE, 1, 0);
    pane->Engine().Search(u"quill " + std::u16string(1, static_cast<char16_t>(u'a' + round)), 0, u"Keywords", nullptr);
    ASSERT_TRUE(RunUntil([this] { return Slot() != nullptr; }, kPatience)) << "the pane published the first results";
    const int shown = shown_;
    ASSERT_TRUE(RunUntil([&] { return shown_ > shown; }, kPatience)) << "a render read them";
    SendMessageW(pane.get(), UWM_PANE_SETMODE, round % 2 ? 0 : 2, 0);
    EXPECT_EQ(Slot(), nullptr);
    EXPECT_TRUE(pane->Engine().Tasks().empty());
    EXPECT_EQ(Request(kResultsPage).find("Quill"), std::string::npos) << "nothing published after the switch";
  }

  // Going away while renders run leaves nothing published either.
  SendMessageW(pane.get(), UWM_PANE_SETMODE, 1, 0);
  pane->Engine().Search(u"last", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntil([this] { return Slot() != nullptr; }, kPatience));
  const int shown = shown_;
  ASSERT_TRUE(RunUntil([&] { return shown_ > shown; }, kPatience));
  pane.reset();
  EXPECT_EQ(Slot(), nullptr);
  StopRenders();
}

}  // namespace
}  // namespace kestruneui::test
