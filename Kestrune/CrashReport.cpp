/*
 * Shows the crash box and, on OK, passes the report to the user's mail program. RunCrashReport
 * takes outcome, error number and path in the order the crash handler passes them, builds the
 * result line, wraps it in the box text and calls SendCrashMail. Both texts are formatted in full
 * and then cut to a fixed length.
 */
#include "CrashReport.h"

#include <QFileInfo>
#include <QProcess>

#include "platform/diag.h"
#include "platform/format.h"

namespace kestrune {
namespace {

// The buffers the texts were written for: result line 260, box text 1,024.
constexpr std::size_t kResultLineMax = 259;
// Both limits are one less than the buffer, leaving out the NUL, and count UTF-16 code units.
constexpr std::size_t kBoxTextMax = 1023;

constexpr char16_t kBoxTitle[] = u"Kestrune";
constexpr char16_t kMailErrorTitle[] = u"CrashRep";

constexpr char16_t kSevereProblem[] =
    u"Kestrune has encountered a severe problem and needs to close to prevent further damages to your data. If you "
    u"are in the middle of an operation, this crash might result in data-loss. We are sorry for inconvenience.";
constexpr char16_t kPleaseSend[] =
    u"This is very likely to be a problem with the program code (i.e. bugs). In order to fix this problem, we'll need "
    u"some information about the crash from you. By pressing the OK button you will be sending an email about the "
    u"information of the crash to us. You will have a chance to look at the email before sending. Hopefully we'll fix "
    u"this problem very soon as we receive this information. \n\nWe respect our customers' privacy, and please "
    u"understand that no information that can be used to identify you is included in the mail. And we will not use "
    u"the information received for any purpose other than improving our program quality.";

std::u16string Cut(std::u16string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

template <class... Args>
std::u16string Formatted(std::size_t max, std::u16string_view format, const Args&... args) {
  std::u16string text;
  plat::Format(text, format, args...);
  return Cut(std::move(text), max);
}

}  // namespace

std::u16string CrashResultLine(std::string_view outcome, int error, std::u16string_view reportPath) {
  if (outcome == "written") return Formatted(kResultLineMax, u"Successfully saved dump file to:\n%s", reportPath);
  if (outcome == "write-failed")
    return Formatted(kResultLineMax, u"Failed to save dump file to:\n%s (error %d)", reportPath, error);
  if (outcome == "create-failed")
    return Formatted(kResultLineMax, u"Failed to create dump file:\n%s (error %d)", reportPath, error);
  // Takes unavailable and any outcome not named above, so an unknown word still gives a message.
  return Formatted(kResultLineMax, u"Could not write report:\n%s (error %d)", reportPath, error);
}

std::u16string CrashBoxText(std::u16string_view resultLine) {
  // The result line stands last, so it is the part that loses text when the whole exceeds the
  // limit.
  return Formatted(kBoxTextMax, u"%s\n\n%s\n\n%s\n", kSevereProblem, kPleaseSend, resultLine);
}

int SendCrashMail(std::u16string_view address, std::u16string_view attachment) {
  if (address.empty()) return 0;
  QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Kestrune Crash Report"),
                        QStringLiteral("--body"), QStringLiteral("Kestrune Crash Report Content")};
  const QString path = QString::fromStdU16String(std::u16string(attachment));
  // After a failed create there may be no file, and the mail then goes out without an attachment.
  if (!path.isEmpty() && QFileInfo(path).isFile()) arguments << QStringLiteral("--attach") << path;
  arguments << QString::fromStdU16String(std::u16string(address));
  // Blocks until xdg-email ends. The result is its exit code, or negative when it could not be
  // started or crashed.
  const int result = QProcess::execute(QStringLiteral("xdg-email"), arguments);
  if (result < 0) {
    MessageBoxW(nullptr, u"Failed to start xdg-email.", kMailErrorTitle, MB_ICONERROR);
    return 0;
  }
  return result == 0 ? 1 : 0;
}

int RunCrashReport(const QStringList& arguments, std::u16string_view mailAddress) {
  // value answers an empty string for a missing argument and toInt answers 0 for text that is no
  // number, so a short list leads to the general result line with error 0.
  const QString outcome = arguments.value(0);
  const int error = arguments.value(1).toInt();
  const std::u16string reportPath = arguments.value(2).toStdU16String();
  const std::u16string text = CrashBoxText(CrashResultLine(outcome.toStdString(), error, reportPath));
  // The result of the mail step is not used: the exit code is 0 whether the user agrees, cancels
  // or the mail fails.
  if (MessageBoxW(nullptr, text.c_str(), kBoxTitle, MB_ICONERROR | MB_OKCANCEL) == IDOK) {
    SendCrashMail(mailAddress, reportPath);
  }
  return 0;
}

}  // namespace kestrune
