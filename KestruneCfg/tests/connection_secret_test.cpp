// The saved connection text carries a password: it is kept only in
// protected form.
#include <sys/stat.h>

#include <fstream>

#include "store_fixture.h"

namespace cfgtest {
namespace {

using enum InfoBufferOption;

// The password at the end is what the tests look for in the raw bytes of the settings file.
const std::u16string kConnection = u"host=db.example;port=5432;dbname=lib;password=Sesame42";

class ConnectionSecret : public UserFoldersTest {
protected:
  // The store goes out of scope at the closing brace, and its destructor writes the file, so the
  // value is on disk when this returns.
  void SaveConnection(std::u16string_view text) {
    RootPtr<IKestruneInfo> store = NewStore();
    SetText(store.get(), LastConnectionString, text);
  }
  QByteArray StoredBlob() const { return Settings()->value("Options/LastConnectionString").toByteArray(); }
  // The temporary store also saves when it is destroyed, so a reload rewrites the stored blob. A
  // test that compares blobs has to read them with this in mind.
  std::u16string Reloaded() { return Text(NewStore().get(), LastConnectionString); }
  fs::path KeyFolder() const { return UserData() / "Keys"; }

  // The mask drops the file type bits and leaves the permissions. If stat fails, the zeroed
  // structure gives mode 0.
  static unsigned Mode(const fs::path& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  }
};

TEST_F(ConnectionSecret, IsSavedProtectedUnderAPrivateKey) {
  SaveConnection(kConnection);
  const std::string file = SettingsBytes();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.find("Sesame42"), std::string::npos);
  // The same word as UTF-16LE, in case the text was written as wide characters. The length is
  // given because the literal contains NULs: six letters with five zero bytes between them make
  // 11.
  EXPECT_EQ(file.find(std::string("S\0e\0s\0a\0m\0e", 11)), std::string::npos);
  // The INI format marks byte arrays, so the type survives the file and tells a blob from plain
  // text.
  EXPECT_EQ(Settings()->value("Options/LastConnectionString").typeId(), QMetaType::QByteArray);
  EXPECT_EQ(Mode(KeyFolder()), 0700u);
  EXPECT_EQ(Mode(KeyFolder() / "user.key"), 0600u);
  EXPECT_EQ(fs::file_size(KeyFolder() / "user.key"), 32u);
  EXPECT_EQ(Reloaded(), kConnection);
  // Saving again does not repeat the same bytes.
  const QByteArray first = StoredBlob();
  SaveConnection(kConnection);
  // The text is the same, so the difference has to come from the protection, not from the content.
  EXPECT_NE(StoredBlob(), first);
  EXPECT_EQ(Reloaded(), kConnection);
}

TEST_F(ConnectionSecret, AValueThatCannotBeOpenedLeavesTheOptionEmpty) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(QByteArray& blob, const fs::path& keyFile);
  };
  // The cases take the blob as a 12-byte nonce, the ciphertext and a tag at the end. The text has
  // 54 characters, so with its NUL it fills 110 bytes, and byte 20 lies well inside the
  // ciphertext.
  const Case cases[] = {
      {"nonce changed", [](QByteArray& blob, const fs::path&) { blob[0] = static_cast<char>(blob[0] ^ 1); }},
      {"ciphertext changed", [](QByteArray& blob, const fs::path&) { blob[20] = static_cast<char>(blob[20] ^ 0x40); }},
      {"tag changed", [](QByteArray& blob, const fs::path&) { blob[blob.size() - 1] = static_cast<char>(blob.back() ^ 1); }},
      {"cut short", [](QByteArray& blob, const fs::path&) { blob.chop(1); }},
      {"only a nonce", [](QByteArray& blob, const fs::path&) { blob.truncate(12); }},
      {"other key", [](QByteArray&, const fs::path& key) { std::ofstream(key, std::ios::binary) << std::string(32, 'k'); }},
      {"no key", [](QByteArray&, const fs::path& key) { fs::remove(key); }},
  };
  for (const auto& c : cases) {
    // A fresh save for each case keeps the damage done to the previous blob out of this one.
    SaveConnection(kConnection);
    QByteArray blob = StoredBlob();
    c.spoil(blob, KeyFolder() / "user.key");
    Store({{"Options/LastConnectionString", blob}});
    // Load leaves the option alone when the blob cannot be opened, so the empty default shows
    // through.
    EXPECT_EQ(Reloaded(), u"") << c.what;
  }
}

TEST_F(ConnectionSecret, APlainTextValueIsReadThenSavedProtected) {
  Store({{"Options/LastConnectionString", QString::fromStdU16String(kConnection)}});
  {
    // The inner scope ends the store's life, and with it triggers the save, before the file is
    // checked.
    RootPtr<IKestruneInfo> store = NewStore();
    EXPECT_EQ(Text(store.get(), LastConnectionString), kConnection);
  }
  EXPECT_EQ(SettingsBytes().find("Sesame42"), std::string::npos);
  EXPECT_EQ(Settings()->value("Options/LastConnectionString").typeId(), QMetaType::QByteArray);
  EXPECT_EQ(Reloaded(), kConnection);
}

TEST_F(ConnectionSecret, IsDroppedRatherThanWrittenWhenItCannotBeProtected) {
  Store({{"Options/LastConnectionString", QString::fromStdU16String(kConnection)}});
  // A key folder that cannot be made.
  fs::create_directories(UserData());
  // A regular file takes the folder's path, so no key can be created or read beneath it.
  std::ofstream(KeyFolder()) << "not a folder";
  SaveConnection(kConnection);
  EXPECT_EQ(SettingsBytes().find("Sesame42"), std::string::npos);
  // The plain value stored at the start must be gone too, which shows that Save removes the key
  // instead of leaving the old text.
  EXPECT_FALSE(Settings()->contains("Options/LastConnectionString"));
  // The other options are still written; the failure concerns this one value.
  EXPECT_EQ(Settings()->value("Options/ThemeFile").toString(), "Brisal3.ktp");
}

}  // namespace
}  // namespace cfgtest
