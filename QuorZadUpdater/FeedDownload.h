#pragma once
// Fetches an update through the feed: the appcast's newest item names the
// package and its signature, both are downloaded with the download queue
// into a private folder and the package is verified. Runs on the window's
// thread, which must run the event loop; reports through `done`.
//
// The appcast's form is in Appcast.h.
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

#include "Appcast.h"
#include "PackageInstaller.h"
#include "platform/hresult.h"

class IMonikerMan;

namespace quorzad {

class CSetupSvcWT;

// Only https, and plain http to this machine's loopback addresses.
bool IsAllowedUpdateUrl(const QUrl& url);

class CFeedDownload : public QObject {
public:
  using Done = std::function<void(bool ok, const std::string& error)>;

  CFeedDownload(CSetupSvcWT& display, std::optional<PublicKey> key, Done done);
  ~CFeedDownload() override;

  // Starts with the feed; false (and `error`) when it cannot start.
  bool Start(const QString& feedUrl, std::string& error);
  // The downloaded, verified files (valid after a successful report).
  std::filesystem::path Package() const { return m_folder.Path() / "package.tar.gz"; }
  std::filesystem::path Signature() const { return m_folder.Path() / "package.tar.gz.sig"; }

private:
  enum class Stage { Idle, Feed, Files, Finished };
  static HRESULT OnProgressProc(void* context, std::intptr_t record, std::int32_t);
  static HRESULT OnAllDoneProc(void* context, std::intptr_t, std::int32_t);
  void OnAllDone();
  void StartFiles();
  void FinishFiles();
  void Finish(bool ok, const std::string& error);
  bool Queue(const char16_t* title, const QUrl& url, const std::filesystem::path& file);

  CSetupSvcWT& m_display;
  std::optional<PublicKey> m_key;
  Done m_done;
  PrivateFolder m_folder;
  IMonikerMan* m_queue = nullptr;
  std::u16string m_callbackName;
  Stage m_stage = Stage::Idle;
};

}  // namespace quorzad
