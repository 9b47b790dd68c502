/*
 * Reads a name and password from a small private file and rewrites that file after a password
 * change. ReadLoginFile opens first and checks the open descriptor, then splits the first two
 * lines and joins them with a TAB. UpdateLoginFile uses the same reader to make sure the file
 * holds the same name, then swaps in a new file by rename. The TAB is the separator throughout, so
 * neither part read from the file may contain one.
 */
#include "LoginFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/text.h"

namespace kestrunefrm {
namespace {

// Enough for a name and a password; a larger file is not a login file.
constexpr std::size_t kMostBytes = 4096;

// The next line of `text` from `start`, without its "\n" or "\r\n".
std::string_view NextLine(std::string_view text, std::size_t& start) {
  // The end of the text and an empty line look the same to the caller; Usable turns both down.
  if (start >= text.size()) return {};
  const std::size_t end = std::min(text.find('\n', start), text.size());
  std::string_view line = text.substr(start, end - start);
  // For "ann\r\npw" the first call finds the line feed at 4, returns "ann" and leaves start at 5.
  // The second finds none, returns "pw" and leaves start at 8, past the end.
  start = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative and so refuse names
// with accents. TAB lies below 0x20, which keeps the joined login unambiguous.
bool Usable(std::string_view part) {
  return !part.empty() && std::ranges::none_of(part, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

// The login is filled only on the way to Read; with any other status it is empty.
LoginFileStatus ReadLoginFile(const std::filesystem::path& path, std::u16string& login) {
  login.clear();
  // O_NOFOLLOW and fstat on the open file: the checks apply to the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  // A symbolic link as the last part of the path ends here too. O_NONBLOCK keeps the open from
  // waiting on a pipe without a writer, which the regular-file check then refuses.
  if (fd < 0) return LoginFileStatus::Unreadable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return LoginFileStatus::Unreadable;
  }
  // Any permission bit for group or others is enough to refuse: 0600 passes, 0640 does not.
  if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    return LoginFileStatus::NotPrivate;
  }
  // One byte more than the limit, so that a file of exactly 4096 bytes is accepted and a larger
  // one shows itself by filling the 4097th.
  std::string bytes(kMostBytes + 1, '\0');
  std::size_t filled = 0;
  for (ssize_t got; filled < bytes.size() && (got = ::read(fd, bytes.data() + filled, bytes.size() - filled)) > 0;)
    filled += static_cast<std::size_t>(got);
  ::close(fd);
  if (filled > kMostBytes) return LoginFileStatus::Malformed;
  bytes.resize(filled);

  std::size_t start = 0;
  const std::string_view name = NextLine(bytes, start);
  const std::string_view password = NextLine(bytes, start);
  // Lines after the second are ignored.
  if (!Usable(name) || !Usable(password)) return LoginFileStatus::Malformed;
  login = plat::Utf8ToUtf16(name) + u'\t' + plat::Utf8ToUtf16(password);
  return LoginFileStatus::Read;
}

LoginFileUpdate UpdateLoginFile(const std::filesystem::path& path, std::u16string_view login) {
  const std::size_t tab = login.find(u'\t');
  if (tab == std::u16string_view::npos) return LoginFileUpdate::NotKept;
  std::u16string stored;
  // Only the names are compared, as the stored password is expected to be the old one.
  if (ReadLoginFile(path, stored) != LoginFileStatus::Read || stored.substr(0, stored.find(u'\t')) != login.substr(0, tab))
    return LoginFileUpdate::NotKept;
  const std::string bytes = plat::Utf16ToUtf8(login.substr(0, tab)) + '\n' + plat::Utf16ToUtf8(login.substr(tab + 1)) + '\n';
  // mkstemp makes the new file readable and writable by its owner only.
  std::string temp = path.string() + ".XXXXXX";
  // The temporary file lies beside the target, since rename can replace in one step only within
  // one file system. mkstemp writes the name it chose back into `temp`.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return LoginFileUpdate::Failed;
  std::size_t written = 0;
  for (ssize_t put; written < bytes.size() && (put = ::write(fd, bytes.data() + written, bytes.size() - written)) > 0;)
    written += static_cast<std::size_t>(put);
  // The data is forced to disk before the rename, so that a crash does not leave the final name on
  // an unwritten file.
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  // Until the rename succeeds the old file is untouched, so a failure only has to remove the
  // temporary one.
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return LoginFileUpdate::Failed;
  }
  return LoginFileUpdate::Updated;
}

}  // namespace kestrunefrm
