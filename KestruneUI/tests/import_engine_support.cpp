/*
 * Gives the engine tests their surroundings: the application object, a loopback HTTP server whose
 * answers come from a function the test supplies, and a fixture with temporary folders, options, a
 * pane and captured message boxes. A test sets the responder, calls MakeEngine, starts searches
 * and then runs the event loop through RunUntil. Server and test share one thread, so requests are
 * answered only while that loop runs. The fixture publishes the options before an engine is made
 * and destroys the engine before it takes them away.
 */
#include "import_engine_support.h"
#include "QuorPublished.h"
#include "import_support.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpSocket>
#include <cstdlib>

#include "KestruneFields.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestruneui::test {
namespace {

// The pane and the download queue need an application object and its loop.
class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      qunsetenv(name);
    app_ = new QApplication(argc_, argv_);
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  }
  void TearDown() override {
    QuorUnloadResource();
    delete app_;
  }

private:
  // QApplication keeps a reference to argc and the argv pointer, so both are members that outlive
  // app_.
  int argc_ = 1;
  char name_[16] = "import_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

// Registration happens while static objects are initialised, so no main function has to do it. The
// test framework takes ownership of the environment.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Points at the running fixture's messageBoxes_ and is null between tests, when box texts are
// dropped.
std::vector<std::u16string>* boxes = nullptr;
int CaptureBox(void*, HWND, const char16_t* text, const char16_t*, UINT) {
  if (boxes) boxes->emplace_back(text);
  return IDOK;
}

}  // namespace

ImportHttpServer::ImportHttpServer() {
  // Port 0 lets the system choose a free port, which Host() reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // A request can arrive in several pieces, so the bytes are collected in a property of the
        // socket until the blank line that ends the header.
        const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
        // Set before answering, so further bytes on this connection cannot produce a second
        // answer.
        socket->setProperty("answered", true);
        // The request line reads "GET /path HTTP/1.1", so the second word is the target. It is
        // recorded before the responder runs, which lets tests see held requests in Targets() too.
        const QByteArray target = buffer.split(' ').value(1);
        targets_.append(target);
        Respond(socket, target);
      });
    }
  });
}

QByteArray ImportHttpServer::Host() const { return "127.0.0.1:" + QByteArray::number(server_.serverPort()); }

void ImportHttpServer::Respond(QTcpSocket* socket, const QByteArray& target) {
  const std::optional<QByteArray> body = responder_ ? responder_(target) : std::optional<QByteArray>(QByteArray());
  if (!body) {
    held_.append({socket, target});
    return;
  }
  socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body->size()) +
                "\r\n\r\n" + *body);
  // Closes only after the pending bytes are written.
  socket->disconnectFromHost();
}

void ImportHttpServer::Release() {
  // Both members are swapped out first. The temporary responder answers with an empty body, so a
  // request that the test's responder would hold again is finished here; the test's own responder
  // is put back afterwards.
  const auto held = std::exchange(held_, {});
  const Responder responder = std::exchange(responder_, [](const QByteArray&) { return QByteArray(); });
  for (const auto& [socket, target] : held)
    if (socket) Respond(socket, target);
  responder_ = responder;
}

bool TestPane::ProcessWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != UWM_PANE_REPAINT) return false;
  ++repaints;
  result = 0;
  return true;
}

QByteArray ItemResponse(const QByteArray& prefix, int count, const QByteArray& host, const QByteArray& group) {
  QByteArray xml = "<?xml version=\"1.0\"?><ItemSearchResponse><Items>";
  for (int i = 0; i < count; ++i) {
    const QByteArray asin = prefix + QByteArray::number(i);
    xml += "<Item><ASIN>" + asin + "</ASIN>";
    if (!host.isEmpty()) xml += "<LargeImage><URL>http://" + host + "/img/" + asin + ".jpg</URL></LargeImage>";
    // For i = 0 the code is 4006680043310. It keeps its 13 digits as long as i stays below 90.
    xml += "<ItemAttributes><Title>" + prefix + " " + QByteArray::number(i) + "</Title><ProductGroup>" + group +
           "</ProductGroup><EAN>40066800433" + QByteArray::number(10 + i) + "</EAN></ItemAttributes></Item>";
  }
  return xml + "</Items></ItemSearchResponse>";
}

QByteArray JpegBytes() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

void ImportEngineTest::SetUp() {
  const std::string root = root_.Path().string();
  // These are set before the options object is created, so that it works in the test's own folders
  // and not in the user's.
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  boxes = &messageBoxes_;
  QuorSetMessageBoxHook(&CaptureBox, nullptr);
  ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &info_), S_OK);
  quor::Publish<IKestruneInfo>(info_);
  pane_ = std::make_unique<TestPane>();
}

void ImportEngineTest::TearDown() {
  // The engine goes first because it was given a raw pointer to the pane and works with the
  // published options. The hook is removed before boxes is cleared.
  engine_.reset();
  quor::Unpublish<IKestruneInfo>();
  if (info_) info_->Release();
  pane_.reset();
  QuorSetMessageBoxHook(nullptr, nullptr);
  boxes = nullptr;
}

void ImportEngineTest::MakeEngine(bool withKeys, quor::RootPtr<IMonikerMan> queue) {
  WebStoreSettings settings = FixtureSettings();
  const std::u16string host = plat::Utf8ToUtf16(server_.Host().toStdString());
  for (auto& locale : settings.locales) locale.host = host;
  settings.filmSiteHost = host;
  // Default settings replace everything filled in above, the hosts included.
  if (!withKeys) settings = WebStoreSettings();
  engine_ = std::make_unique<CImportMan>(std::move(settings), UtcClock{}, std::move(queue));
  engine_->SetPaneWindow(pane_.get());
  engine_->SetTempFolder(root_.Path() / "import");
}

int* ImportEngineTest::Option(InfoIntOption id) {
  int* cell = nullptr;
  info_->GetIntPtr(id, &cell);
  return cell;
}

bool ImportEngineTest::RunUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the time, so one that already holds succeeds at once. A
  // condition that never holds turns this into a plain wait.
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

bool ImportEngineTest::RunUntilIdle() {
  return RunUntil([this] {
    for (const auto& task : engine_->Tasks())
      if (!task->Finished()) return false;
    return true;
  });
}

std::u16string ImportEngineTest::ResultText(int row, int index, FieldId field) const {
  IKestruneRecord* record = nullptr;
  const char16_t* text = nullptr;
  // A missing record, a failed read and a null text all give "<absent>"; a field that holds an
  // empty text gives an empty string, so tests can tell the two apart.
  if (FAILED(Task(row).results->GetRecord(index, &record)) || !record || FAILED(record->GetString(field, &text)) ||
      !text)
    return u"<absent>";
  return text;
}

bool ImportEngineTest::TempFileExists(const char* name) const {
  return std::filesystem::exists(root_.Path() / "import" / name);
}

}  // namespace kestruneui::test
