/*
 * Provides the surroundings the HTML tests share: one bridge and one pipe server for the whole
 * program, and a fresh shell for each test. SetUpTestSuite publishes the bridge and options once
 * and starts the server; TearDown removes what a test added and starts the server again. The
 * waiting helpers run the event loop, since loads, script results and frame messages arrive
 * through it.
 */
#include "html_world.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "IKestruneExternalDispatch.h"
#include "IKestruneProtocol.h"
#include "KestrunePseudoUrl.h"
#include "PipeServer.h"
#include "QuorPtr.h"
#include "QuorPublished.h"

namespace htmltest {
namespace {

// The scheme must be known before the application object exists.
[[maybe_unused]] const HRESULT kSchemeRegistered = vostrel::RegisterScheme();

IKestrunePipeServer* g_server = nullptr;
quor::RootPtr<IKestruneExternalDispatch> g_bridge;

}  // namespace

void StartServer() {
  if (!g_server) {
    g_server = static_cast<IKestrunePipeServer*>(QuorNewObject<kestruneds::CKestrunePipeServer, IKestrunePipeServer>());
    // Pages may still load when the last test ends: the server stops before the library closes.
    dstest::KeepServerUntilTheEnd(g_server);
  }
  // Also reached when the server already exists, because a test may have stopped it.
  g_server->Start();
}

void StopServer() {
  if (g_server) g_server->Stop();
}

void HtmlTest::SetUpTestSuite() {
  if (!g_bridge) {
    g_bridge = quor::CreateObject<IKestruneExternalDispatch>(u"KestruneSP", u"IKestruneExternalDispatch");
    quor::Publish<IKestruneExternalDispatch>(g_bridge.get());
    quor::Publish<IKestruneInfo>(dstest::Options());
  }
  StartServer();
}

void HtmlTest::SetUp() {
  shell = new shelltest::PublishedShell;
  shell->frame.window.setGeometry(40, 30, 800, 600);
  dstest::SetSelection({});
}

void HtmlTest::TearDown() {
  // Messages still queued are delivered while the shell they are meant for exists.
  QCoreApplication::processEvents();
  delete shell;
  dstest::RemoveExtraItems();
  StartServer();
}

const std::vector<shelltest::Message>& HtmlTest::FrameMessages() {
  QCoreApplication::processEvents();
  // The reference points into the current shell and is no longer valid after TearDown.
  return shell->frame.window.messages;
}

int HtmlTest::CountFrameMessages(UINT id) {
  int count = 0;
  for (const auto& message : FrameMessages()) count += message.id == id;
  return count;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  const QDeadlineTimer limit(ms);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

bool LoadAndWait(QWebEngineView* view, const QUrl& url) {
  // The spy is in place before the load starts, so the signal cannot be missed.
  QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
  view->load(url);
  if (!WaitUntil([&] { return !finished.isEmpty(); })) return false;
  return finished.first().first().toBool();
}

QVariant Js(QWebEnginePage* page, const QString& script) {
  bool done = false;
  QVariant value;
  // The result comes back asynchronously, so the call waits for it; a timeout yields an empty
  // value, the same as undefined.
  page->runJavaScript(script, [&](const QVariant& result) {
    value = result;
    done = true;
  });
  WaitUntil([&] { return done; });
  return value;
}

QUrl SystemUrl(const char* path) { return QUrl(QString::fromLatin1(DATA_SERVER_ADDRESS) + QString::fromLatin1(path)); }

}  // namespace htmltest
