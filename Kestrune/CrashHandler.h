#pragma once
// The handler for faults no code handles. On SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT or an uncaught C++ exception it writes a text report (signal,
// address, thread, registers, backtrace, version) to
// "<user data folder>/Kestrune/KestruneErrorInfo.dmp", then runs the program
// again in its crash-report mode, which tells the user and offers to mail the
// report, and waits for it. The process then ends (report written) or falls
// back to the default action of the signal (no report).
//
// The handler runs in a signal context: it only makes async-signal-safe
// calls, with every path, text and buffer it needs prepared here.
#include <filesystem>

namespace kestrune {

// The argument that starts the program in its crash-report mode, followed by
// the outcome ("written", "create-failed", "write-failed", "unavailable"),
// the error number and the report path.
constexpr char kCrashReportArgument[] = "--crash-report";

// The report file for a user data folder.
std::filesystem::path CrashReportPath(const std::filesystem::path& userDataBase);

// Installs the handler for the whole process; `argv` is recorded in reports.
void InstallCrashHandler(const char16_t* applicationName, int argc, char** argv);

}  // namespace kestrune
