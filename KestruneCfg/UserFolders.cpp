#include "UserFolders.h"

#include <QStandardPaths>

#include "platform/folders.h"
#include "platform/text.h"

namespace kcfg {
namespace {
namespace fs = std::filesystem;

// One mkdir, parents not made; an existing folder or a failure is ignored.
void MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directory(folder, ec);
}

// The user's data folder when it is an absolute path that exists or could be
// made; empty otherwise.
fs::path UserDataBase() {
  const fs::path base = plat::DataFolder();
  std::error_code ec;
  if (!base.is_absolute()) return {};
  fs::create_directories(base, ec);
  return fs::is_directory(base, ec) ? base : fs::path();
}

// The first of the system's shared data folders (XDG_DATA_DIRS).
fs::path CommonDataBase() {
  const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  for (const QString& location : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    if (location != own) return fs::path(location.toStdString());
  }
  return {};
}

}  // namespace

UserFolders MakeUserFolders() {
  UserFolders folders;
  if (const fs::path common = CommonDataBase(); !common.empty()) {
    folders.commonData = common / "Kestrune";
    MakeFolder(folders.commonData);
  }
  if (const fs::path base = UserDataBase(); !base.empty()) {
    folders.userData = base / "Kestrune";
    MakeFolder(folders.userData);
    MakeFolder(folders.userData / "Data");
    folders.temp = folders.userData / "Temp";
    MakeFolder(folders.temp);
    folders.keys = folders.userData / "Keys";
  }
  return folders;
}

void RemoveTempFolder(const UserFolders& folders, std::u16string_view tempOption) {
  if (folders.temp.empty() || tempOption != PathText(folders.temp)) return;
  std::error_code ec;
  fs::remove_all(folders.temp, ec);
}

std::u16string PathText(const fs::path& path) { return plat::Utf8ToUtf16(path.string()); }

}  // namespace kcfg
