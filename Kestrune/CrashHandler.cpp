/*
 * Turns a fatal signal or an uncaught exception into a report file and a second run of the same
 * program that shows it. InstallCrashHandler fills the static Prepared block first and registers
 * CrashSignal and OnTerminate last, because the handler reads that block without checking that it
 * was filled. CrashSignal claims the crash for one thread, writes the file through ReportWriter,
 * stores the outcome in Prepared and lets RunReporter start the reporter. OnTerminate only sets a
 * flag and aborts, so exceptions take the same path by way of SIGABRT.
 */
#include "CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "platform/folders.h"
#include "platform/text.h"

extern char** environ;

namespace kestrune {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the handler uses, made at install time.
struct Prepared {
  char application[64] = {};
  char reportPath[4096] = {};
  bool pathUsable = false;
  char program[4096] = {};
  char commandLine[2048] = {};
  // Filled at crash time by SetOutcome, unlike the paths and texts above. The longest outcome in
  // use, create-failed, takes 13 of the 15 usable characters.
  char outcome[16] = {};
  char errorNumber[16] = {};
  // Five arguments and the closing null. The entries point into this static object, so text
  // written to outcome and errorNumber during a crash reaches the reporter without touching the
  // array.
  char* reporterArgv[6] = {};
};
Prepared prepared;
// A stack overflow leaves no room on the normal stack for the handler, hence a separate one.
alignas(16) char alternateStack[256 * 1024];
// 0 until the first crash, then the id of the thread that reports it. It is not reset, so one
// process writes at most one report.
std::atomic<pid_t> crashingThread{0};
volatile sig_atomic_t uncaughtException = 0;
std::terminate_handler previousTerminate = nullptr;

// Cuts at size - 1 bytes to keep room for the NUL: a name of 70 bytes leaves 63 in application.
// The size must be at least 1.
void CopyText(char* target, std::size_t size, const std::string& text) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

// A report line builder on a fixed buffer: no allocation, write(2) only.
class ReportWriter {
public:
  explicit ReportWriter(int fd) : m_fd(fd) {}
  ~ReportWriter() { Flush(); }

  ReportWriter& Text(const char* text) {
    while (text && *text) Put(*text++);
    return *this;
  }
  ReportWriter& Decimal(long long value) {
    char digits[24];
    int count = 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
      // Digits come out lowest first, 120 as 0, 2, 1, so the loop below writes them from the end.
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) Put('-');
    while (count) Put(digits[--count]);
    return *this;
  }
  ReportWriter& Hex(unsigned long long value) {
    Text("0x");
    // Sixteen digits with leading zeros, so register values line up: 31 becomes
    // 0x000000000000001f.
    for (int shift = 60; shift >= 0; shift -= 4) Put("0123456789abcdef"[(value >> shift) & 0xF]);
    return *this;
  }
  // Continues after a partial write and retries after EINTR. Another failure drops the buffered
  // text and sets m_failed for good, so a later flush that succeeds still answers false.
  bool Flush() {
    std::size_t done = 0;
    while (done < m_used) {
      const ssize_t n = write(m_fd, m_buffer + done, m_used - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_failed = true;
        m_error = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    // Emptied after a failure too, since Put relies on a free place after calling Flush.
    m_used = 0;
    return !m_failed;
  }
  bool Failed() const { return m_failed; }
  int Error() const { return m_error; }

private:
  void Put(char c) {
    if (m_used == sizeof(m_buffer)) Flush();
    m_buffer[m_used++] = c;
  }

  int m_fd;
  char m_buffer[1024];
  std::size_t m_used = 0;
  bool m_failed = false;
  int m_error = 0;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteRegisters(ReportWriter& out, const void* context) {
  if (!context) return;
  const auto* uc = static_cast<const ucontext_t*>(context);
  out.Text("Registers:\n");
#if defined(__x86_64__)
  static constexpr struct {
    const char* name;
    int index;
  } kRegisters[] = {{"RIP", REG_RIP}, {"RSP", REG_RSP}, {"RBP", REG_RBP}, {"RAX", REG_RAX}, {"RBX", REG_RBX},
                    {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"R8", REG_R8},
                    {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13},
                    {"R14", REG_R14}, {"R15", REG_R15}, {"EFL", REG_EFL}};
  for (const auto& reg : kRegisters) {
    out.Text("  ").Text(reg.name).Text(" ").Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[reg.index]))
        .Text("\n");
  }
#elif defined(__aarch64__)
  out.Text("  PC ").Hex(uc->uc_mcontext.pc).Text("\n  SP ").Hex(uc->uc_mcontext.sp).Text("\n");
  for (int i = 0; i < 31; ++i) out.Text("  X").Decimal(i).Text(" ").Hex(uc->uc_mcontext.regs[i]).Text("\n");
#else
  (void)uc;
  out.Text("  (not recorded on this architecture)\n");
#endif
}

// Answers the error number of a failed write, 0 when the report is complete.
int WriteReport(int fd, int signal, const siginfo_t* info, const void* context, pid_t thread) {
  ReportWriter out(fd);
  out.Text(prepared.application).Text(" crash report\n");
  out.Text("Version: " KESTRUNE_VERSION "\n");
  out.Text("Program: ").Text(prepared.program).Text("\n");
  out.Text("Command line: ").Text(prepared.commandLine).Text("\n");
  out.Text("Signal: ").Decimal(signal).Text(" (").Text(SignalName(signal)).Text(")");
  if (uncaughtException) out.Text(", uncaught C++ exception");
  out.Text("\n");
  if (info) {
    out.Text("Code: ").Decimal(info->si_code).Text("\n");
    out.Text("Address: ").Hex(reinterpret_cast<unsigned long long>(info->si_addr)).Text("\n");
  }
  out.Text("Process id: ").Decimal(getpid()).Text("\n");
  out.Text("Thread id: ").Decimal(thread).Text("\n");
  WriteRegisters(out, context);
  out.Text("Backtrace:\n");
  // backtrace_symbols_fd writes straight to the descriptor, so the buffered text must go out first
  // or it would land after the frames. EIO stands in for a missing error number because 0 means
  // success to the caller.
  if (!out.Flush()) return out.Error() ? out.Error() : EIO;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  return 0;
}

// Writes to a plain buffer, where ReportWriter needs a descriptor. Both loops stop one place early
// to leave room for the NUL.
void FormatDecimal(char* target, std::size_t size, int value) {
  char digits[16];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  std::size_t used = 0;
  if (value < 0 && used + 1 < size) target[used++] = '-';
  while (count && used + 1 < size) target[used++] = digits[--count];
  target[used] = '\0';
}

void SetOutcome(const char* outcome, int error) {
  std::size_t i = 0;
  for (; outcome[i] && i + 1 < sizeof(prepared.outcome); ++i) prepared.outcome[i] = outcome[i];
  prepared.outcome[i] = '\0';
  FormatDecimal(prepared.errorNumber, sizeof(prepared.errorNumber), error);
}

// Runs the program in its crash-report mode and waits until the user is done.
void RunReporter() {
  // The raw system call copies the process as fork does but skips the atfork handlers of the C
  // library, which could wait for a lock the crashed thread holds.
  const pid_t child = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives execve. The crash signal is blocked while the handler runs and
    // would stay blocked in the new program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve("/proc/self/exe", prepared.reporterArgv, environ);
    // Reached only when execve fails. _exit keeps the child from running the exit handlers it
    // copied from the parent.
    _exit(127);
  }
  if (child < 0) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void DefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // Without this reset, raise would lead back into CrashSignal.
  sigaction(signal, &action, nullptr);
  // Still blocked while the handler runs: delivered, with the default
  // action, as soon as it returns.
  raise(signal);
}

void CrashSignal(int signal, siginfo_t* info, void* context) {
  const auto thread = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t first = 0;
  // On failure the exchange stores the current owner in first. If thread 500 owns the crash,
  // thread 501 reads 500 and waits below, while a new fault in 500 reads its own id and takes the
  // default action.
  if (!crashingThread.compare_exchange_strong(first, thread)) {
    // A fault inside the handler ends the process; a second crashing thread
    // waits while the first one reports.
    if (first == thread) return DefaultAction(signal);
    for (;;) pause();
  }
  bool written = false;
  if (!prepared.pathUsable) {
    SetOutcome("unavailable", ENAMETOOLONG);
  } else {
    // A new report replaces the previous one, and only the owner may read it. The descriptor is
    // closed on exec, so the reporter does not inherit it.
    const int fd = open(prepared.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetOutcome("create-failed", errno);
    } else {
      const int error = WriteReport(fd, signal, info, context, thread);
      // Some file systems report a write error only at close, so a failed close also counts as a
      // failed report. An earlier write error takes precedence in the outcome.
      const int closed = close(fd) == 0 ? 0 : errno;
      written = error == 0 && closed == 0;
      SetOutcome(written ? "written" : "write-failed", error ? error : closed);
    }
  }
  // Runs after close, so the reporter finds a finished file to attach.
  RunReporter();
  // Follows the shell convention for a death by signal, such as 139 for SIGSEGV (11), and skips
  // exit handlers and static destructors, which might touch damaged state.
  if (written) _exit(128 + signal);
  DefaultAction(signal);
}

void OnTerminate() {
  uncaughtException = 1;
  // The standard handler names the exception on standard error, then aborts.
  if (previousTerminate) previousTerminate();
  // Covers a missing previous handler and one that returns.
  std::abort();
}

}  // namespace

std::filesystem::path CrashReportPath(const std::filesystem::path& userDataBase) {
  return userDataBase / "Kestrune" / "KestruneErrorInfo.dmp";
}

void InstallCrashHandler(const char16_t* applicationName, int argc, char** argv) {
  CopyText(prepared.application, sizeof(prepared.application), plat::Utf16ToUtf8(applicationName));
  const std::string report = CrashReportPath(plat::DataFolder()).string();
  // A relative path would depend on the working directory at crash time. A path of 4,095 bytes
  // still fits with its NUL; a longer one is refused, since a cut path would name another file.
  prepared.pathUsable = plat::DataFolder().is_absolute() && report.size() < sizeof(prepared.reportPath);
  CopyText(prepared.reportPath, sizeof(prepared.reportPath), prepared.pathUsable ? report : std::string());
  CopyText(prepared.program, sizeof(prepared.program), plat::ProgramPath().string());
  std::string commandLine;
  for (int i = 0; i < argc; ++i) commandLine += (i ? " " : "") + std::string(argv[i]);
  CopyText(prepared.commandLine, sizeof(prepared.commandLine), commandLine);
  prepared.reporterArgv[0] = prepared.program;
  prepared.reporterArgv[1] = const_cast<char*>(kCrashReportArgument);
  prepared.reporterArgv[2] = prepared.outcome;
  prepared.reporterArgv[3] = prepared.errorNumber;
  prepared.reporterArgv[4] = prepared.reportPath;
  prepared.reporterArgv[5] = nullptr;

  // The first backtrace loads the unwinder, which allocates: do it now.
  void* frame[1];
  backtrace(frame, 1);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof(alternateStack);
  // An alternate stack belongs to one thread: this one serves the thread that calls
  // InstallCrashHandler.
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = CrashSignal;
  // Only the signal being handled is blocked. A different one raised inside the handler, such as
  // SIGBUS during SIGSEGV, enters CrashSignal again and ends in its same-thread branch.
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
  previousTerminate = std::set_terminate(OnTerminate);
}

}  // namespace kestrune
