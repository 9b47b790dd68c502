#pragma once
// The program's crash-report mode, started by the crash handler: tells the
// user what happened and whether the report was saved, and on OK opens a
// prepared e-mail with the report attached.
#include <string>
#include <string_view>

#include <QStringList>

namespace kestrune {

// The result line for the handler's outcome ("written", "create-failed",
// "write-failed", "unavailable"), error number and report path.
std::u16string CrashResultLine(std::string_view outcome, int error, std::u16string_view reportPath);

// The whole text of the crash box around a result line.
std::u16string CrashBoxText(std::u16string_view resultLine);

// Opens the user's mail program (xdg-email) with a message to `address`,
// the report attached when it exists. 0 without an address; 1 when the mail
// program was started and answered success.
int SendCrashMail(std::u16string_view address, std::u16string_view attachment);

// Runs the mode with the arguments after kCrashReportArgument; answers the
// exit code (0).
int RunCrashReport(const QStringList& arguments, std::u16string_view mailAddress);

}  // namespace kestrune
