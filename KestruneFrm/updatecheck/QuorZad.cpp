/*
 * Runs an update check from request to answer. QuorZad_Check tests the feed address, sends an
 * asynchronous request and returns; OnFeed later judges the reply and stays silent, shows a
 * message or asks whether to install. On a yes, StartInstaller launches the separate updater and
 * asks the owner window to close. The preference is shared by the checks but copied as each one
 * starts, so it must be set before QuorZad_Check is called.
 */
#include "QuorZad.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

#include "UpdateVerdict.h"
#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/ui/message.h"

namespace {

int preference = 2;

void Tell(HWND owner, const QString& text, UINT icon = MB_ICONINFORMATION) {
  MessageBoxW(owner, text.toStdU16String().c_str(), u"Kestrune Library", MB_OK | icon);
}

// Starts the installer: it waits for this program to end, downloads and
// verifies the package itself, installs it and starts the program again.
void StartInstaller(HWND owner, const QString& feed) {
  const QString program = QString::fromStdString((plat::ProgramFolder() / "QuorZadUpdater").string());
  const QStringList arguments = {QStringLiteral("/Feed:") + feed,
                                 QStringLiteral("/WaitFor:") + QString::fromStdString(plat::ProgramPath().string()),
                                 QStringLiteral("/WaitPid:") + QString::number(getpid()),
                                 QStringLiteral("/LaunchAfterSetup")};
  // The updater is detached because it has to outlive this process, whose end it awaits by pid.
  // The window is closed only after a successful launch, so a failed one leaves the program
  // running.
  if (!QProcess::startDetached(program, arguments)) {
    Tell(owner, QStringLiteral("The update installer could not be started."), MB_ICONWARNING);
    return;
  }
  PostMessageW(owner, WM_CLOSE, 0, 0);
}

void OnFeed(QPointer<QWidget> owner, QNetworkReply* reply, const QString& feed, const QString& product,
            const std::string& installed, int tell) {
  // Deletion waits for the event loop, so the reply can still be read below, and asking for it
  // first covers the early returns too.
  reply->deleteLater();
  // The QPointer turns null if the window was destroyed while the request ran; the answer is then
  // dropped.
  if (!owner) return;
  const quorzad::UpdateVerdict verdict =
      reply->error() == QNetworkReply::NoError
          ? quorzad::JudgeFeed(reply->readAll().toStdString(), installed)
          : quorzad::UpdateVerdict{quorzad::UpdateOutcome::Failed, {}, reply->errorString().toStdString()};
  if (!quorzad::IsTold(verdict.outcome, tell)) return;
  if (verdict.outcome == quorzad::UpdateOutcome::Failed) {
    Tell(owner, QStringLiteral("The check for updates failed: %1").arg(QString::fromStdString(verdict.error)), MB_ICONWARNING);
    return;
  }
  if (verdict.outcome == quorzad::UpdateOutcome::UpToDate) {
    Tell(owner, QStringLiteral("%1 %2 is up to date.").arg(product, QString::fromStdString(installed)));
    return;
  }
  const QString question = QStringLiteral("%1 %2 is available (installed: %3).\nInstall it now? The program closes for the update.")
                               .arg(product, QString::fromStdString(verdict.newest), QString::fromStdString(installed));
  if (MessageBoxW(owner, question.toStdU16String().c_str(), u"Kestrune Library", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    StartInstaller(owner, feed);
  }
}

}  // namespace

extern "C" QUOR_EXPORT void QuorZad_SetUIPreference(int value) { preference = value; }

extern "C" QUOR_EXPORT void QuorZad_Check(HWND owner, const char16_t* feedAddress, const char16_t* productName,
                                          const char16_t* version) {
  const int tell = preference;
  const QString feed = QString::fromUtf16(feedAddress ? feedAddress : u"");
  const QUrl url(feed);
  if (feed.isEmpty() || url.scheme() != QLatin1String("https")) {
    if (quorzad::IsTold(quorzad::UpdateOutcome::Failed, tell)) {
      Tell(owner, feed.isEmpty() ? QStringLiteral("Update checks are not configured in this build.")
                                 : QStringLiteral("The update feed is not an https address."),
           MB_ICONWARNING);
    }
    return;
  }
  // Made on the first check and reused by later ones; the application object is its parent and
  // deletes it.
  static QNetworkAccessManager* network = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkRequest request(url);
  // This policy refuses a redirect from https to http, so the https test above also holds for the
  // address finally read.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network->get(request);
  const QString product = QString::fromUtf16(productName ? productName : u"");
  const std::string installed = QString::fromUtf16(version ? version : u"").toStdString();
  // The strings are captured by value, as the caller's pointers need not outlive this call.
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [owner = QPointer<QWidget>(owner), reply, feed, product, installed, tell] {
                     OnFeed(owner, reply, feed, product, installed, tell);
                   });
}
