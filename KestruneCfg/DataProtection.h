#pragma once
// Per-user data protection: AES-GCM under a random key of the current user,
// kept in a file of mode 0600 inside a folder of mode 0700.
#include <QByteArray>
#include <QByteArrayView>
#include <filesystem>
#include <optional>

namespace kcfg {

class UserDataProtection {
public:
  // `keyFolder` is made (mode 0700) when the first key is created; its parent
  // must exist.
  explicit UserDataProtection(std::filesystem::path keyFolder);

  // A blob that only this user can open: a random nonce, the ciphertext and
  // the authentication tag. Creates the key on first use. Empty when no key
  // could be had.
  std::optional<QByteArray> Protect(QByteArrayView plain) const;
  // The protected data; empty when the blob was not made with this user's
  // key or was changed since.
  std::optional<QByteArray> Unprotect(QByteArrayView blob) const;

private:
  std::filesystem::path m_folder;
};

}  // namespace kcfg
