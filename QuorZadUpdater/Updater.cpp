/*
 * Turns the joined command line into options and runs the progress window in a local event loop.
 * RunUpdater parses the text and lets ReadOptions check it before any window exists, so refused
 * parameters end in a message box. Otherwise the frame's closed handler quits the loop, and the
 * frame then supplies the exit code.
 */
#include "Updater.h"

#include <QEventLoop>
#include <QString>

#include <charconv>

#include "CmdLineParser.h"
#include "MainFrame.h"
#include "Strings.h"
#include "platform/diag.h"

namespace quorzad {
namespace {

constexpr int kExitRefused = 2;

std::filesystem::path PathOf(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// Options from the command line; nothing when they are incomplete or malformed.
std::optional<UpdaterOptions> ReadOptions(const CCmdLineParser& parser, const UpdaterConfig& config) {
  UpdaterOptions options;
  std::u16string value;
  // HasVal is false for an empty value too, so "-WaitFor:" is refused like a missing switch.
  if (!parser.HasVal(u"WaitFor")) return std::nullopt;
  parser.GetVal(u"WaitFor", value);
  options.waitFor = CanonicalProgramPath(PathOf(value));
  // Package takes precedence: when both are given, Feed is not read.
  if (parser.HasVal(u"Package")) {
    parser.GetVal(u"Package", value);
    options.package = std::filesystem::absolute(PathOf(value));
  } else if (parser.HasVal(u"Feed")) {
    parser.GetVal(u"Feed", value);
    options.feed = QString::fromStdU16String(value);
  } else {
    return std::nullopt;
  }
  if (parser.HasKey(u"WaitPid")) {
    const std::string pid = QString::fromUtf16(parser.GetVal(u"WaitPid")).toStdString();
    const auto [end, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), options.waitPid);
    // The number must fill the whole value: "12ab" yields 12 but stops at the "a" and is refused.
    // A switch without a value fails as well, and 0 is refused because it stands for no process.
    if (ec != std::errc() || end != pid.data() + pid.size() || options.waitPid <= 0) return std::nullopt;
  }
  options.launchAfterSetup = parser.HasKey(u"LaunchAfterSetup");
  options.key = config.key;
  options.architecture = config.architecture;
  return options;
}

}  // namespace

int RunUpdater(const std::u16string& arguments, const UpdaterConfig& config) {
  CCmdLineParser parser;
  parser.Parse(arguments.c_str());
  const auto options = ReadOptions(parser, config);
  if (!options) {
    MessageBoxW(nullptr, kStringBadParameters, kStringTitle, MB_OK | MB_ICONWARNING);
    return kExitRefused;
  }
  CMainFrame frame(*options);
  QEventLoop loop;
  frame.SetClosedHandler([&loop] { loop.quit(); });
  frame.Start();
  frame.show();
  loop.exec();
  return frame.ExitCode();
}

std::u16string JoinArguments(int argc, char** argv) {
  QString joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += u' ';
    joined += QString::fromLocal8Bit(argv[i]);
  }
  return joined.toStdU16String();
}

}  // namespace quorzad
