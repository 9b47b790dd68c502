/*
 * Reads the store's keys, the hosts per locale and the film site's host from an INI file.
 * Ownership and permissions are checked before the content is parsed. The output is reset first,
 * so a result other than Loaded leaves it at its defaults.
 */
#include "WebStoreSettings.h"

#include <QSettings>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace kestruneui {
namespace {

std::u16string ReadText(QSettings& file, const char* key) {
  return file.value(QString::fromLatin1(key)).toString().toStdU16String();
}

bool OwnerOnly(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Mode 0600 passes, while 0640 fails on the group's read bit.
  return info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::filesystem::path DefaultWebStoreSettingsPath() { return plat::ProgramFolder() / "WebStore.ini"; }

SettingsStatus LoadWebStoreSettings(const std::filesystem::path& file, WebStoreSettings* out) {
  *out = WebStoreSettings();
  std::error_code error;
  // With an error code this does not throw; a failed lookup counts as Missing.
  if (!std::filesystem::exists(file, error)) return SettingsStatus::Missing;
  if (!OwnerOnly(file)) return SettingsStatus::Exposed;

  QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return SettingsStatus::Missing;
  out->accessKeyId = ReadText(settings, "WebStore/AccessKeyId");
  // The key's characters are the HMAC key, one byte each.
  out->secretKey = settings.value(QStringLiteral("WebStore/SecretKey")).toString().toLatin1().toStdString();
  // Groups count from Locale0. An absent key reads as an empty text and the result is still
  // Loaded.
  for (int i = 0; i < kEcsLocaleCount; ++i) {
    const QString group = QStringLiteral("Locale%1/").arg(i);
    out->locales[i].host = settings.value(group + QStringLiteral("Host")).toString().toStdU16String();
    out->locales[i].associateTag = settings.value(group + QStringLiteral("AssociateTag")).toString().toStdU16String();
  }
  out->filmSiteHost = ReadText(settings, "FilmSite/Host");
  return SettingsStatus::Loaded;
}

}  // namespace kestruneui
