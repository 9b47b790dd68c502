/*
 * Gives each test private user folders and short ways to drive an options store through its
 * interface. SetUp must run before a store is created, since it points HOME and the XDG variables
 * at the fresh root from which the store derives its paths. Settings, SettingsBytes and Store work
 * on the same INI file as the component, so tests can prepare or inspect what it reads and writes.
 * The free helpers wrap the id-based calls and report a failed one as a test failure.
 */
#include "store_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cfgtest {

void UserFoldersTest::SetUp() {
  // With an empty root the folders below would be relative and land in the working directory. A
  // fatal failure here also skips the test body.
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "home");
  fs::create_directories(root / "common");
  fs::create_directories(root / "runtime");
  // Qt expects the runtime directory to be open to its owner only, mode 0700.
  fs::permissions(root / "runtime", fs::perms::owner_all);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root / "common").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
}

RootPtr<IKestruneInfo> UserFoldersTest::NewStore() {
  IKestruneInfo* store = nullptr;
  EXPECT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &store), S_OK);
  return RootPtr<IKestruneInfo>(store);
}

std::unique_ptr<QSettings> UserFoldersTest::Settings() const {
  return std::make_unique<QSettings>(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
}

std::string UserFoldersTest::SettingsBytes() const {
  std::ifstream in(SettingsFile(), std::ios::binary);
  std::ostringstream bytes;
  // A missing file gives an empty string, not an error.
  bytes << in.rdbuf();
  return bytes.str();
}

void UserFoldersTest::Store(const std::vector<std::pair<QString, QVariant>>& values) const {
  auto settings = Settings();
  for (const auto& [key, value] : values) settings->setValue(key, value);
  settings->sync();
}

std::u16string Text(IKestruneInfo* store, InfoBufferOption id) {
  void* data = nullptr;
  int count = -1;
  EXPECT_EQ(store->GetBuffer(id, &data, &count), S_OK);
  // After a failed call count is still -1, a huge length as size_t, so the pointer is tested
  // first.
  return data ? std::u16string(static_cast<const char16_t*>(data), static_cast<std::size_t>(count)) : std::u16string();
}

std::vector<std::int32_t> Ints(IKestruneInfo* store, InfoBufferOption id) {
  void* data = nullptr;
  int count = -1;
  EXPECT_EQ(store->GetBuffer(id, &data, &count), S_OK);
  if (!data) return {};
  // The rectangle's count is its size in bytes.
  if (id == InfoBufferOption::WindowRect) count /= static_cast<int>(sizeof(std::int32_t));
  const auto* first = static_cast<const std::int32_t*>(data);
  return std::vector<std::int32_t>(first, first + count);
}

void SetText(IKestruneInfo* store, InfoBufferOption id, std::u16string_view text) {
  // Resizing can move the storage, so the pointer is fetched afterwards.
  ASSERT_EQ(store->ResizeBuffer(id, static_cast<unsigned>(text.size())), S_OK);
  void* data = nullptr;
  int count = 0;
  ASSERT_EQ(store->GetBuffer(id, &data, &count), S_OK);
  if (count > 0) std::memcpy(data, text.data(), text.size() * sizeof(char16_t));
}

void SetInts(IKestruneInfo* store, InfoBufferOption id, const std::vector<std::int32_t>& ints) {
  ASSERT_EQ(store->ResizeBuffer(id, static_cast<unsigned>(ints.size())), S_OK);
  void* data = nullptr;
  int count = 0;
  ASSERT_EQ(store->GetBuffer(id, &data, &count), S_OK);
  if (count > 0) std::memcpy(data, ints.data(), ints.size() * sizeof(std::int32_t));
}

int& Cell(IKestruneInfo* store, InfoIntOption id) {
  int* cell = nullptr;
  EXPECT_EQ(store->GetIntPtr(id, &cell), S_OK);
  // Static, so the returned reference stays valid after a failed lookup.
  static int missing = 0;
  return cell ? *cell : missing;
}

}  // namespace cfgtest
