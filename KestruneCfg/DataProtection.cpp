/*
 * Encrypts and decrypts byte arrays with AES-256-GCM under a random key kept in a file of the
 * user's own. Protect and Unprotect both get the key through LoadKey, which checks the folder
 * before it touches the file; only Protect may create either. The key is not kept between calls
 * but read from disk each time. A blob is 12 nonce bytes, the ciphertext at the length of the
 * plain data, and 16 tag bytes, and Unprotect splits it by the same sizes.
 */
#include "DataProtection.h"

#include <crypto++/aes.h>
#include <crypto++/gcm.h>
#include <crypto++/osrng.h>
#include <crypto++/secblock.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kcfg {
namespace {

// These sizes are part of the stored format: another key size makes ReadKey refuse existing key
// files, and another nonce or tag size makes existing blobs unreadable.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyFileName = "user.key";

const CryptoPP::byte* Bytes(QByteArrayView data) { return reinterpret_cast<const CryptoPP::byte*>(data.data()); }
CryptoPP::byte* Bytes(QByteArray& data) { return reinterpret_cast<CryptoPP::byte*>(data.data()); }

// A file descriptor closed when it goes out of scope.
class Fd {
public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() { if (m_fd >= 0) ::close(m_fd); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

private:
  int m_fd;
};

// Our own folder, closed to everybody else; made when `create` is set.
bool PrivateFolder(const std::filesystem::path& folder, bool create) {
  // The result is ignored because the folder usually exists already; the checks below decide, and
  // lstat makes them refuse a symbolic link in its place.
  if (create) ::mkdir(folder.c_str(), 0700);
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

// Moves all `size` bytes with read or write, going on after short transfers.
template <class Io, class Byte>
bool TransferAll(Io io, int fd, Byte* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = io(fd, data, size);
    // 0 from read means the file ended early, so it counts as a failure; going on would loop
    // forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The key from an existing file: a regular file of ours of 32 bytes, closed
// to everybody else (narrowed to 0600 when it was wider).
std::optional<CryptoPP::SecByteBlock> ReadKey(const std::filesystem::path& file) {
  // The checks below use the open descriptor, not the path, so they apply to the very file the key
  // is read from, even if the name is replaced meanwhile.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st{};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size != static_cast<off_t>(kKeySize)) return std::nullopt;
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) return std::nullopt;
  CryptoPP::SecByteBlock key(kKeySize);
  if (!TransferAll(::read, fd.get(), key.data(), key.size())) return std::nullopt;
  return key;
}

// A new random key in a new file, or the key of the file that exists.
std::optional<CryptoPP::SecByteBlock> CreateKey(const std::filesystem::path& file) {
  // O_EXCL lets only one caller create the file, so two processes cannot each encrypt under a key
  // of their own while only one is kept.
  Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // Also the normal way from the second Protect on, when the file is already there.
  if (fd.get() < 0) return errno == EEXIST ? ReadKey(file) : std::nullopt;
  CryptoPP::SecByteBlock key(kKeySize);
  CryptoPP::AutoSeededRandomPool rng;
  rng.GenerateBlock(key.data(), key.size());
  // The key must be on disk before a blob made with it is handed out. On failure the file is
  // removed, since a partial one would be refused by ReadKey and block each later creation.
  if (!TransferAll(::write, fd.get(), key.data(), key.size()) || ::fsync(fd.get()) != 0) {
    ::unlink(file.c_str());
    return std::nullopt;
  }
  return key;
}

// `create` is false for Unprotect, as a newly made key could not open an older blob.
std::optional<CryptoPP::SecByteBlock> LoadKey(const std::filesystem::path& folder, bool create) {
  if (folder.empty() || !PrivateFolder(folder, create)) return std::nullopt;
  const auto file = folder / kKeyFileName;
  return create ? CreateKey(file) : ReadKey(file);
}

}  // namespace

UserDataProtection::UserDataProtection(std::filesystem::path keyFolder) : m_folder(std::move(keyFolder)) {}

std::optional<QByteArray> UserDataProtection::Protect(QByteArrayView plain) const {
  const auto key = LoadKey(m_folder, true);
  if (!key) return std::nullopt;
  // May start uninitialized because the nonce, ciphertext and tag fill it completely: 5 plain
  // bytes give 12 + 5 + 16 = 33.
  QByteArray blob(static_cast<qsizetype>(kNonceSize + plain.size() + kTagSize), Qt::Uninitialized);
  CryptoPP::byte* nonce = Bytes(blob);
  CryptoPP::byte* cipher = nonce + kNonceSize;
  CryptoPP::byte* tag = cipher + plain.size();
  try {
    CryptoPP::AutoSeededRandomPool rng;
    // GCM loses its protection when a nonce repeats under the same key, so each call draws a new
    // one.
    rng.GenerateBlock(nonce, kNonceSize);
    CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
    gcm.SetKeyWithIV(key->data(), key->size(), nonce, kNonceSize);
    gcm.EncryptAndAuthenticate(cipher, tag, kTagSize, nonce, kNonceSize, nullptr, 0, Bytes(plain),
                               static_cast<std::size_t>(plain.size()));
  } catch (const CryptoPP::Exception&) {
    return std::nullopt;
  }
  return blob;
}

std::optional<QByteArray> UserDataProtection::Unprotect(QByteArrayView blob) const {
  // Keeps plainSize from going negative. A blob of exactly 28 bytes is valid and yields an empty
  // array, which is not the same as nullopt.
  if (blob.size() < static_cast<qsizetype>(kNonceSize + kTagSize)) return std::nullopt;
  const auto key = LoadKey(m_folder, false);
  if (!key) return std::nullopt;
  const qsizetype plainSize = blob.size() - static_cast<qsizetype>(kNonceSize + kTagSize);
  const CryptoPP::byte* nonce = Bytes(blob);
  const CryptoPP::byte* cipher = nonce + kNonceSize;
  const CryptoPP::byte* tag = cipher + plainSize;
  QByteArray plain(plainSize, Qt::Uninitialized);
  try {
    CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
    gcm.SetKeyWithIV(key->data(), key->size(), nonce, kNonceSize);
    // The decrypted bytes are returned only when the tag matches; otherwise they are dropped.
    if (gcm.DecryptAndVerify(Bytes(plain), tag, kTagSize, nonce, kNonceSize, nullptr, 0, cipher,
                             static_cast<std::size_t>(plainSize))) {
      return plain;
    }
  } catch (const CryptoPP::Exception&) {
  }
  return std::nullopt;
}

}  // namespace kcfg
