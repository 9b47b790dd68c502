/*
 * Carries out the file steps of a backup and reports failures as text instead of exceptions.
 * Errors arrive either as a std::error_code or in errno, and both routes end in Fail, so the
 * messages share one form. A copy can be confirmed with SameContent, which compares what
 * Fingerprint reads from each file.
 */
#include "BackupFiles.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

#include "platform/format.h"
#include "platform/text.h"

namespace kestruneui::panes {
namespace {

// Returns false in every case, so a caller can end with it or chain it behind || after the failed
// call.
bool Fail(const std::error_code& code, std::u16string& error) {
  std::string message = code.message();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  error.clear();
  plat::Format(error, u"%d: %s", code.value(), plat::Utf8ToUtf16(message));
  return false;
}

bool FailErrno(std::u16string& error) { return Fail(std::error_code(errno, std::generic_category()), error); }

// Size and MD5 of a file; false when it cannot be read.
bool Fingerprint(const std::filesystem::path& file, qint64* size, QByteArray* digest) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&in)) return false;
  *size = in.size();
  *digest = hash.result();
  return true;
}

}  // namespace

bool BackupFiles::Exists(const std::filesystem::path& file) {
  // With the error code overload nothing is thrown; a path that cannot be examined counts as not
  // existing.
  std::error_code code;
  return std::filesystem::exists(file, code);
}

bool BackupFiles::Remove(const std::filesystem::path& file, std::u16string& error) {
  std::error_code code;
  // remove also returns false for a file that was not there. The code is then clear, so a missing
  // file counts as removed and only a real error reaches Fail.
  return std::filesystem::remove(file, code) || !code || Fail(code, error);
}

bool BackupFiles::Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::u16string& error) {
  // The flag makes the kernel check the target and rename in one step; a plain rename would
  // silently replace an existing file.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  return FailErrno(error);
}

bool BackupFiles::Copy(const std::filesystem::path& from, const std::filesystem::path& to, std::u16string& error) {
  std::error_code code;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, code) || Fail(code, error);
}

bool BackupFiles::SameContent(const std::filesystem::path& a, const std::filesystem::path& b, std::u16string& error) {
  qint64 sizeA = 0, sizeB = 0;
  QByteArray digestA, digestB;
  if (!Fingerprint(a, &sizeA, &digestA) || !Fingerprint(b, &sizeB, &digestB)) return FailErrno(error);
  if (sizeA == sizeB && digestA == digestB) return true;
  // Differing content sets no system error, so an I/O error stands in to give the caller a code
  // and a message.
  return Fail(std::make_error_code(std::errc::io_error), error);
}

}  // namespace kestruneui::panes
