/*
 * Runs an update download in two rounds over one queue: first the appcast, then the package and
 * the signature it names. The queue's all-done callback ends each round; it is passed on through
 * the event loop, and `m_stage` decides which step follows. The second round closes with the
 * signature check. Results from then on go through Finish, which calls the `done` callback,
 * whereas a Start that returns false reports through its own `error` and does not call it.
 */
#include "FeedDownload.h"

#include <QHostAddress>
#include <QMetaObject>

#include "IMonikerMan.h"
#include "QuorCom.h"
#include "SetupThread.h"

namespace fs = std::filesystem;

namespace quorzad {
namespace {

constexpr std::size_t kFeedLimit = 1024 * 1024;

}  // namespace

bool IsAllowedUpdateUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
  if (url.scheme() != QLatin1String("http")) return false;
  if (url.host() == QLatin1String("localhost")) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

CFeedDownload::CFeedDownload(CSetupSvcWT& display, std::optional<PublicKey> key, Done done)
    : m_display(display), m_key(key), m_done(std::move(done)) {
  static int counter = 0;
  // Callbacks are registered by name, so each object needs its own name to receive the notices of
  // its own queue.
  m_callbackName = u"QuorZadUpdaterDownload" + QString::number(++counter).toStdU16String();
}

CFeedDownload::~CFeedDownload() {
  // Both callbacks were registered with `this`, so they are removed before the queue is stopped
  // and cannot be called on an object being destroyed.
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_PROGRESS);
  QuorRemoveCallback(m_callbackName.c_str(), MONIKERMAN_ALLDONE);
  if (m_queue) {
    m_queue->Stop();
    m_queue->Release();
  }
}

bool CFeedDownload::Start(const QString& feedUrl, std::string& error) {
  const QUrl url(feedUrl, QUrl::StrictMode);
  if (!IsAllowedUpdateUrl(url)) {
    error = "The update feed's address is not https: " + feedUrl.toStdString();
    return false;
  }
  if (!m_folder.Valid()) {
    error = "No private folder for the download can be made.";
    return false;
  }
  if (FAILED(QuorCreate(u"QuorRTU", u"IMonikerMan", &m_queue)) || !m_queue) {
    error = "The download queue cannot be loaded.";
    return false;
  }
  m_queue->SetCallbackName(m_callbackName.c_str());
  QuorRegisterCallback(m_callbackName.c_str(), MONIKERMAN_PROGRESS, this, &CFeedDownload::OnProgressProc);
  QuorRegisterCallback(m_callbackName.c_str(), MONIKERMAN_ALLDONE, this, &CFeedDownload::OnAllDoneProc);
  m_stage = Stage::Feed;
  if (!Queue(u"Update feed", url, m_folder.Path() / "appcast.xml")) {
    error = "The update feed cannot be queued.";
    return false;
  }
  m_queue->Start();
  return true;
}

bool CFeedDownload::Queue(const char16_t* title, const QUrl& url, const fs::path& file) {
  const std::u16string address = url.toString(QUrl::FullyEncoded).toStdU16String();
  const std::u16string target = QString::fromStdString(file.string()).toStdU16String();
  return SUCCEEDED(m_queue->AddTask(title, address.c_str(), target.c_str(), u"GET", u""));
}

HRESULT CFeedDownload::OnProgressProc(void* context, std::intptr_t record, std::int32_t) {
  auto* self = static_cast<CFeedDownload*>(context);
  const auto* progress = reinterpret_cast<const MONIKERPROGRESS*>(record);
  if (!progress) return S_OK;
  self->m_display.SetStep(QString::fromUtf16(progress->taskTitle), QString::fromUtf16(progress->statusText));
  self->m_display.SetProgress(progress->totalWeight, progress->overallProgress);
  return S_OK;
}

HRESULT CFeedDownload::OnAllDoneProc(void* context, std::intptr_t, std::int32_t) {
  // The queue is still inside its own call: go on from the event loop.
  auto* self = static_cast<CFeedDownload*>(context);
  // Qt ties the posted call to `self` and drops it if the object is destroyed before the event
  // loop gets there.
  QMetaObject::invokeMethod(self, [self] { self->OnAllDone(); }, Qt::QueuedConnection);
  return S_OK;
}

void CFeedDownload::OnAllDone() {
  if (m_stage == Stage::Feed) {
    StartFiles();
  } else if (m_stage == Stage::Files) {
    FinishFiles();
  }
}

void CFeedDownload::StartFiles() {
  // The all-done notice brings no result that is used here, so a failed feed download shows up as
  // a file that cannot be read.
  const auto text = ReadSmallFile(m_folder.Path() / "appcast.xml", kFeedLimit);
  if (!text) return Finish(false, "The update feed cannot be downloaded.");
  std::string error;
  const auto item = ParseAppcast(*text, error);
  if (!item) return Finish(false, error);
  // The feed may name whatever address it likes, so both must pass the same rule as the feed's own
  // address before anything is queued.
  if (!IsAllowedUpdateUrl(item->package) || !IsAllowedUpdateUrl(item->signature)) {
    return Finish(false, "The update feed names a package address that is not https.");
  }
  m_queue->RemoveTask(-1);
  m_stage = Stage::Files;
  if (!Queue(u"Update package", item->package, Package()) || !Queue(u"Package signature", item->signature, Signature())) {
    return Finish(false, "The package downloads cannot be queued.");
  }
  m_queue->Start();
}

void CFeedDownload::FinishFiles() {
  std::error_code ec;
  if (!fs::is_regular_file(Package(), ec) || !fs::is_regular_file(Signature(), ec)) {
    return Finish(false, "The update package or its signature cannot be downloaded.");
  }
  std::string error;
  // Without a key the signature cannot be checked, and the download ends as a failure instead of
  // going on unverified.
  if (!m_key) return Finish(false, "This updater has no publisher key and installs no package.");
  if (!VerifyFileSignature(Package(), Signature(), *m_key, error)) return Finish(false, error);
  Finish(true, {});
}

void CFeedDownload::Finish(bool ok, const std::string& error) {
  // Set before anything else, so an all-done notice that arrives later matches no stage in
  // OnAllDone and `m_done` is not called again.
  m_stage = Stage::Finished;
  if (!ok) {
    // Nothing unverified is kept.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_folder.Path(), ec)) fs::remove_all(entry.path(), ec);
  }
  m_done(ok, error);
}

}  // namespace quorzad
