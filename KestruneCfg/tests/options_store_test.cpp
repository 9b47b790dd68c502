// The options store: defaults, addresses, persistence, folders.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "store_fixture.h"

namespace cfgtest {
namespace {

using enum InfoIntOption;
using enum InfoBufferOption;

// One integer option and the value it has with no settings file. A null storedName means the
// option lives in memory only: its default is still checked, but its name must not turn up among
// the written keys.
struct IntOptionRow {
  InfoIntOption id;
  const char* storedName;  // null: not stored
  int defaultValue;
};

// A new stored option needs a row here, because the first-run test compares the full list of
// written keys and one extra name fails it. Ids with a null name, such as PrintHtmlOption with
// default 2, go through the in-memory check alone.
const IntOptionRow kIntRows[] = {
    {PaneWidth1, "PaneWidth1", 18000}, {PaneWidth2, "PaneWidth2", 55000}, {OrganizeMode, "OrganizeMode", 0},
    {ViewType, "ViewType", 3}, {LastCollectionCategory, "LastCollectionCategory", 0},
    {VSZoomPercentage, "VSZoomPercentage", 130}, {TagModeSort, "TagModeSort", 0},
    {TagModeSortDir, "TagModeSortDir", 0}, {StatusModeSort, "StatusModeSort", 0},
    {StatusModeSortDir, "StatusModeSortDir", 0}, {QuickviewSort, "QuickviewSort", 0},
    {QuickviewSortDir, "QuickviewSortDir", 0}, {CollationOption, "CollationOption", 3},
    {ImageSizePixels, "ImageSizePixels", 240000}, {DetailMode, nullptr, 0}, {ShowItemsInSub, "ShowItemsInSub", 0},
    {WindowCmdShow, "WindowCmdShow", 10}, {Edition, nullptr, 0}, {FullScreen, nullptr, 0},
    {EnableSplashScreen, "EnableSplashScreen", 1}, {CreateBackup, "CreateBackup", 1},
    {SingleSearchResultBehavior, "SingleSearchResultBehavior", 0}, {DoubleClickBehavior, "DoubleClickBehavior", 0},
    {AmazonECSSite, "AmazonECSSite", 0}, {SecondaryAmazonECSSite, "SecondaryAmazonECSSite", -1},
    {UseLVToolTips, "UseLVToolTips", 1}, {PaintTitleLabelsOnDeck, "PaintTitleLabelsOnDeck", 1},
    {ThemeScheme, "ThemeScheme", 0}, {ImportTreatKeywordAs, "ImportTreatKeywordAs", 0},
    {ImportSearchCatalog, "ImportSearchCatalog", 15}, {ImportUseIMDb, "ImportUseIMDb", 0},
    {WebcamImport, "WebcamImport", -1}, {WebcamSearch, "WebcamSearch", -1},
    {WebcamImportActive, "WebcamImportActive", 0}, {ReadOnly, nullptr, 0}, {PrintHtmlLayout, nullptr, 0},
    {PrintStyleIndex, nullptr, 0}, {PrintHtmlOption, nullptr, 2}, {PrintSortField, nullptr, 0},
    {PrintSortDescending, nullptr, 0}, {PrintSettingsState1, nullptr, 0}, {PrintSettingsState2, nullptr, 0},
    {LibraryOpen, nullptr, 0}, {BackupSchedule, "BackupSchedule", 14}, {BackupCopies, "BackupCopies", 1},
    {LastBackupDate, "LastBackupDate", -1}, {AskBeforeBackup, "AskBeforeBackup", 1},
};

// Shared default of the six field sets. Each set is paired with an order array of the same length,
// which defaults to kFieldOrder.
const std::vector<std::int32_t> kFieldSet = {0x10000006, 0x1000000A, 0x1000003F, 0x1000000C};
const std::vector<std::int32_t> kFieldOrder = {0, 1, 3, 2};
// Four 32-bit integers, so the option is 16 bytes long. The tests rely on that size both in memory
// and in the settings file.
const std::vector<std::int32_t> kWindowRect = {-1, -1, 1000, 650};

// defaultValue points at one of the shared vectors above, so a changed default applies to all rows
// that use it.
struct FieldSetRow {
  InfoBufferOption id;
  const char* storedName;
  const std::vector<std::int32_t>* defaultValue;
};

const FieldSetRow kFieldSetRows[] = {
    {TagModeDVFieldSet, "TagModeDVFieldSet", &kFieldSet},
    {TagModeDVFieldSetOrder, "TagModeDVFieldSetOrder", &kFieldOrder},
    {StatusModeDVFieldSet, "StatusModeDVFieldSet", &kFieldSet},
    {StatusModeDVFieldSetOrder, "StatusModeDVFieldSetOrder", &kFieldOrder},
    {QuickviewDVFieldSet, "QuickviewDVFieldSet", &kFieldSet},
    {QuickviewDVFieldSetOrder, "QuickviewDVFieldSetOrder", &kFieldOrder},
    {ExportFieldSet, "ExportFieldSet", &kFieldSet},
    {ExportFieldSetOrder, "ExportFieldSetOrder", &kFieldOrder},
    {PrintFieldSet, "PrintFieldSet", &kFieldSet},
    {PrintFieldSetOrder, "PrintFieldSetOrder", &kFieldOrder},
    {ReloadFieldSet, "ReloadFieldSet", &kFieldSet},
    {ReloadFieldSetOrder, "ReloadFieldSetOrder", &kFieldOrder},
};

// The store hands out UTF-16 text while the path is narrow, so the bytes are read as UTF-8 by
// QString and widened before comparing.
std::u16string PathText(const fs::path& path) { return QString::fromStdString(path.string()).toStdU16String(); }

class OptionsStore : public UserFoldersTest {};

// Looks at a new store twice: through the interface while it is alive, then through the settings
// file once it is gone. The inner scope ends the store between the two halves.
TEST_F(OptionsStore, FirstRunHasDefaultsAndSavesEveryStoredOption) {
  {
    RootPtr<IKestruneInfo> store = NewStore();
    for (const auto& row : kIntRows) EXPECT_EQ(Cell(store.get(), row.id), row.defaultValue) << row.storedName;
    for (const auto& row : kFieldSetRows) EXPECT_EQ(Ints(store.get(), row.id), *row.defaultValue) << row.storedName;
    EXPECT_EQ(Ints(store.get(), WindowRect), kWindowRect);
    EXPECT_EQ(Text(store.get(), ThemeFile), u"Brisal3.ktp");
    // The expected folders follow from the variables set in SetUp: documents from
    // XDG_DOCUMENTS_DIR, user data from XDG_DATA_HOME and common data from XDG_DATA_DIRS.
    EXPECT_EQ(Text(store.get(), BackupDirectory), PathText(root / "docs"));
    EXPECT_EQ(Text(store.get(), UserDataFolder), PathText(UserData()));
    EXPECT_EQ(Text(store.get(), TempFolder), PathText(UserData() / "Temp"));
    EXPECT_EQ(Text(store.get(), CommonDataFolder), PathText(root / "common" / "Kestrune"));
    for (auto id : {LastCollectionFileName, LastConnectionString, LoginCredentials}) EXPECT_EQ(Text(store.get(), id), u"");
    for (const fs::path& folder : {UserData(), UserData() / "Data", UserData() / "Temp", root / "common" / "Kestrune"}) {
      EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // Nothing is written while the store lives. Saving happens when its last reference goes at the
    // end of this scope, so the file can be read only after the brace.
    EXPECT_FALSE(fs::exists(SettingsFile()));
  }
  auto settings = Settings();
  // Inside the group, childKeys gives bare names that can be compared with storedName without the
  // "Options/" prefix.
  settings->beginGroup("Options");
  QStringList expected;
  for (const auto& row : kIntRows) {
    if (!row.storedName) continue;
    expected << row.storedName;
    EXPECT_EQ(settings->value(row.storedName).toInt(), row.defaultValue) << row.storedName;
  }
  for (const auto& row : kFieldSetRows) expected << row.storedName;
  // The stored options that have no table row. LoginCredentials and the user data, temp and common
  // folders are left out on purpose: the exact comparison below thereby also shows that they are
  // not saved.
  expected << "WindowRect" << "LastCollectionFileName" << "LastConnectionString" << "ThemeFile" << "BackupDirectory";
  QStringList written = settings->childKeys();
  // The key order of the file differs from the order of the tables, so both lists are sorted and
  // only their contents count.
  written.sort();
  expected.sort();
  EXPECT_EQ(written, expected);
  EXPECT_EQ(settings->value("ThemeFile").toString(), "Brisal3.ktp");
  // A missing key would also read as an empty array; the key list compared above is what shows
  // that this one was written.
  EXPECT_EQ(settings->value("LastConnectionString").toByteArray(), QByteArray());
  // The rectangle is saved as raw little-endian integers: 1000 is 0x3E8, giving e8 03 00 00, and
  // 650 is 0x28A, giving 8a 02 00 00. The explicit length 16 is needed because the literal
  // contains NUL bytes.
  EXPECT_EQ(settings->value("WindowRect").toByteArray(), QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xe8\x03\0\0\x8a\x02\0\0", 16));
}

// Failed calls must not touch the caller's variables, so each output starts with a known value
// that is checked again after the call.
TEST_F(OptionsStore, IdsOutsideTheTablesFailAndLeaveOutputsUntouched) {
  RootPtr<IKestruneInfo> store = NewStore();
  int* cell = nullptr;
  // Integer and buffer options are looked up separately: this number is no integer option, yet
  // GetBuffer accepts it further down and returns a field set.
  EXPECT_EQ(store->GetIntPtr(static_cast<InfoIntOption>(0x1000100B), &cell), E_FAIL);
  EXPECT_EQ(store->GetIntPtr(static_cast<InfoIntOption>(0x1000100C), &cell), E_FAIL);
  EXPECT_EQ(cell, nullptr);
  // The same number names a buffer option.
  EXPECT_EQ(Ints(store.get(), static_cast<InfoBufferOption>(0x1000100B)), kFieldSet);

  void* data = nullptr;
  // Starts at 7 rather than 0, so that a failing call that cleared the count would be noticed.
  int count = 7;
  EXPECT_EQ(store->GetBuffer(static_cast<InfoBufferOption>(0x10001001), &data, &count), E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(count, 7);

  void** slot = nullptr;
  EXPECT_EQ(store->GetSharedPtr(0x10001002, &slot), E_FAIL);
  EXPECT_EQ(slot, nullptr);
  // The slot itself belongs to the store and the caller gets its address. It holds null until
  // someone puts a pointer in it.
  ASSERT_EQ(store->GetSharedPtr(ImportResultSetPointer, &slot), S_OK);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(store->Reserved(), E_FAIL);

  // The rectangle has a fixed size and the folder paths are set by the store, so none of them can
  // be resized, and an unknown id fails the same way. The checks after the loop show that a
  // refused resize leaves the old value in place.
  for (auto id : {WindowRect, TempFolder, UserDataFolder, CommonDataFolder, static_cast<InfoBufferOption>(0x10001001)}) {
    EXPECT_EQ(store->ResizeBuffer(id, 3), E_FAIL) << static_cast<int>(id);
  }
  EXPECT_EQ(Ints(store.get(), WindowRect), kWindowRect);
  EXPECT_EQ(Text(store.get(), TempFolder), PathText(UserData() / "Temp"));
}

// Callers may keep the address of an integer option or a shared slot for as long as the store
// lives, whatever happens to the buffers meanwhile.
TEST_F(OptionsStore, AddressesStayValidAndTheLockIsReentrant) {
  RootPtr<IKestruneInfo> store = NewStore();
  int* cell = &Cell(store.get(), ViewType);
  void** slot = nullptr;
  ASSERT_EQ(store->GetSharedPtr(ImportResultSetPointer, &slot), S_OK);
  // Both changes outgrow the storage the buffers had: a long text replaces an empty one, and 100
  // integers replace four. If options shared storage that moves, the addresses taken above would
  // change.
  SetText(store.get(), LastCollectionFileName, u"a long file name that needs new storage.ktc");
  SetInts(store.get(), ExportFieldSet, std::vector<std::int32_t>(100, 1));
  EXPECT_EQ(&Cell(store.get(), ViewType), cell);
  void** again = nullptr;
  store->GetSharedPtr(ImportResultSetPointer, &again);
  EXPECT_EQ(again, slot);

  // The second Lock comes from the thread that already holds the first. With a lock that is not
  // recursive the test would hang or fail here. Each Lock needs its own Unlock.
  EXPECT_EQ(store->Lock(), S_OK);
  EXPECT_EQ(store->Lock(), S_OK);
  *slot = store.get();
  EXPECT_EQ(store->Unlock(), S_OK);
  EXPECT_EQ(store->Unlock(), S_OK);
}

// Changes one store, lets it save on leaving the scope, then reads everything through a second
// store. Options kept only for the run must be back at their defaults, the others must keep their
// changes.
TEST_F(OptionsStore, StoredOptionsComeBackAndRunOptionsStartOver) {
  {
    RootPtr<IKestruneInfo> store = NewStore();
    Cell(store.get(), PaneWidth1) = 12345;
    Cell(store.get(), LastBackupDate) = -7;
    // Edition has no stored name, so the second store must show 0 again and not 2.
    Cell(store.get(), Edition) = 2;
    // Resized larger than the text: only the text up to its first NUL is kept.
    ASSERT_EQ(store->ResizeBuffer(LastCollectionFileName, 20), S_OK);
    void* data = nullptr;
    int count = 0;
    ASSERT_EQ(store->GetBuffer(LastCollectionFileName, &data, &count), S_OK);
    ASSERT_EQ(count, 20);
    // Fills 5 of the 20 units and leaves the other 15 as the resize made them. The reload gives
    // exactly "a,b=c", so those must be NUL. Comma and equals sign also have a meaning in INI
    // files and must survive the trip.
    std::memcpy(data, u"a,b=c", 5 * sizeof(char16_t));
    // The snowman lies outside Latin-1, so this name would be damaged if the text passed through
    // an 8-bit encoding of that kind.
    SetText(store.get(), ThemeFile, u"Th\u00e8me \u2603.ktp");
    SetText(store.get(), LoginCredentials, u"user\tsecret");
    SetInts(store.get(), TagModeDVFieldSet, {5, -6, 7});
    // Empty is a value of its own: it must be saved as an empty array, or the next store would
    // fall back to the four default fields.
    SetInts(store.get(), ExportFieldSet, {});
    ASSERT_EQ(store->GetBuffer(WindowRect, &data, &count), S_OK);
    // For WindowRect the count is in bytes, four integers of four bytes, whereas the int arrays
    // count elements.
    ASSERT_EQ(count, 16);
    const std::int32_t rect[] = {10, 20, 810, -620};
    std::memcpy(data, rect, sizeof rect);
  }
  // A missing key would pass this check too. The GetBuffer call on the second store settles it,
  // since a missing key would bring the default back there.
  EXPECT_EQ(Settings()->value("Options/ExportFieldSet").toByteArray(), QByteArray());

  RootPtr<IKestruneInfo> store = NewStore();
  EXPECT_EQ(Cell(store.get(), PaneWidth1), 12345);
  EXPECT_EQ(Cell(store.get(), LastBackupDate), -7);
  EXPECT_EQ(Cell(store.get(), Edition), 0);
  EXPECT_EQ(Text(store.get(), LastCollectionFileName), u"a,b=c");
  EXPECT_EQ(Text(store.get(), ThemeFile), u"Th\u00e8me \u2603.ktp");
  EXPECT_EQ(Text(store.get(), LoginCredentials), u"");
  EXPECT_EQ(Ints(store.get(), TagModeDVFieldSet), (std::vector<std::int32_t>{5, -6, 7}));
  // The variable starts with its own address, which is not null, so the null seen afterwards must
  // have been written by the call.
  void* data = &data;
  int count = -1;
  ASSERT_EQ(store->GetBuffer(ExportFieldSet, &data, &count), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Ints(store.get(), WindowRect), (std::vector<std::int32_t>{10, 20, 810, -620}));
}

// Puts unusable values in the settings file before the store is made. Depending on the option, a
// bad value gives the default, a shortened value or an empty one.
TEST_F(OptionsStore, StoredValuesThatBreakTheirRulesAreIgnored) {
  struct IntCase {
    InfoIntOption id;
    const char* name;
    QVariant stored;
    int expected;
  };
  // The whole text must be a number that fits 32 bits: "12abc" does not count as 12, and
  // 4294967296, which is 2 to the 32nd and would be cut to 0, gives the default 3. A byte array is
  // no number either. Only the form is checked, so -30 is accepted for BackupSchedule.
  const IntCase intCases[] = {
      {PaneWidth1, "PaneWidth1", QString("abc"), 18000},
      {PaneWidth2, "PaneWidth2", QString("12abc"), 55000},
      {ViewType, "ViewType", QString("4294967296"), 3},
      {CollationOption, "CollationOption", QString(""), 3},
      {ImageSizePixels, "ImageSizePixels", QByteArray("\x01\0\0\0", 4), 240000},
      {BackupSchedule, "BackupSchedule", QString("-30"), -30},
  };
  struct IntsCase {
    InfoBufferOption id;
    const char* name;
    QVariant stored;
    std::vector<std::int32_t> expected;
  };
  // The rectangle needs exactly 16 bytes, so 12 give the default, as does text where bytes belong.
  // Field arrays take as many whole integers as fit: 3 bytes make none and leave the array empty,
  // while 6 bytes make one, the 2, and the last two bytes are dropped.
  const IntsCase intsCases[] = {
      {WindowRect, "WindowRect", QByteArray(12, '\x01'), kWindowRect},
      {TagModeDVFieldSet, "TagModeDVFieldSet", QString("1,2"), kFieldSet},
      {TagModeDVFieldSetOrder, "TagModeDVFieldSetOrder", QByteArray(3, '\x01'), {}},
      {StatusModeDVFieldSet, "StatusModeDVFieldSet", QByteArray("\x02\0\0\0\x09\x09", 6), {2}},
  };
  struct TextCase {
    InfoBufferOption id;
    const char* name;
    QVariant stored;
    std::u16string expected;
  };
  // Bytes are not taken as text for ThemeFile, so its default stays. Text ends at its first NUL:
  // the 8 units of "cut", NUL and "here" become "cut". An empty string is valid and replaces the
  // documents folder. A connection string that cannot be unprotected comes back empty.
  const TextCase textCases[] = {
      {ThemeFile, "ThemeFile", QByteArray("other.ktp"), u"Brisal3.ktp"},
      {LastCollectionFileName, "LastCollectionFileName", QString::fromUtf16(u"cut\0here", 8), u"cut"},
      {BackupDirectory, "BackupDirectory", QString(""), u""},
      {LastConnectionString, "LastConnectionString", QByteArray("not a protected value"), u""},
  };
  std::vector<std::pair<QString, QVariant>> stored;
  const auto add = [&](const char* name, const QVariant& value) { stored.emplace_back(QString("Options/") + name, value); };
  for (const auto& c : intCases) add(c.name, c.stored);
  for (const auto& c : intsCases) add(c.name, c.stored);
  for (const auto& c : textCases) add(c.name, c.stored);
  Store(stored);

  RootPtr<IKestruneInfo> store = NewStore();
  for (const auto& c : intCases) EXPECT_EQ(Cell(store.get(), c.id), c.expected) << c.name;
  for (const auto& c : intsCases) EXPECT_EQ(Ints(store.get(), c.id), c.expected) << c.name;
  for (const auto& c : textCases) EXPECT_EQ(Text(store.get(), c.id), c.expected) << c.name;
}

// Ending the store removes its temporary folder, while the Data folder beside it keeps its files.
TEST_F(OptionsStore, TemporaryFolderGoesWithEverythingInIt) {
  const fs::path temp = UserData() / "Temp";
  {
    RootPtr<IKestruneInfo> store = NewStore();
    // Made after the store, with nested folders and files, because a plain remove of one directory
    // fails when it is not empty.
    fs::create_directories(temp / "export" / "pages");
    std::ofstream(temp / "export" / "pages" / "item.htm") << "x";
    std::ofstream(temp / "download.jpg") << "x";
    std::ofstream(UserData() / "Data" / "kept.txt") << "x";
  }
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(UserData() / "Data" / "kept.txt"));
}

// The store's path buffer can be overwritten by callers, so what it says at the end must not
// decide alone what is deleted. With a changed path neither folder goes: not the one now named,
// nor the one first made.
TEST_F(OptionsStore, OnlyTheTemporaryFolderItMadeIsDeleted) {
  const fs::path other = UserData() / "Temq";
  {
    RootPtr<IKestruneInfo> store = NewStore();
    fs::create_directories(other);
    std::ofstream(other / "keep.txt") << "x";
    // A caller writes over the path in place.
    void* data = nullptr;
    int count = 0;
    ASSERT_EQ(store->GetBuffer(TempFolder, &data, &count), S_OK);
    // The count leaves out the terminator, so count - 1 is the final letter: "Temp" becomes
    // "Temq", the folder holding keep.txt.
    static_cast<char16_t*>(data)[count - 1] = u'q';
  }
  EXPECT_TRUE(fs::exists(other / "keep.txt"));
  EXPECT_TRUE(fs::is_directory(UserData() / "Temp"));
}

TEST_F(OptionsStore, WithoutAUserDataFolderTheFoldersAreEmpty) {
  std::ofstream(root / "file") << "x";
  // Two ways to have no usable folder: a relative base, which the XDG rules say to ignore, and a
  // base below a regular file, where no directory can be created.
  for (const std::string& base : {std::string("relative/data"), (root / "file" / "data").string()}) {
    // Must come before NewStore, which works out its folders on creation. SetUp sets the variable
    // again for the next test.
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    RootPtr<IKestruneInfo> store = NewStore();
    for (auto id : {UserDataFolder, TempFolder}) {
      void* data = nullptr;
      int count = -1;
      ASSERT_EQ(store->GetBuffer(id, &data, &count), S_OK);
      // Empty text still has a valid pointer with count 0, unlike an empty int array, which gives
      // a null pointer.
      EXPECT_NE(data, nullptr);
      EXPECT_EQ(count, 0) << base;
    }
  }
  // A relative base would be resolved against the working directory, so this shows that nothing
  // was created there.
  EXPECT_FALSE(fs::exists("relative"));
}

// The first store registers itself under its interface name, and a later one does not replace it.
TEST_F(OptionsStore, PublishesItselfOnceAndWithdrawsAtTheEnd) {
  RootPtr<IKestruneInfo> first = NewStore();
  void* published = nullptr;
  ASSERT_EQ(QuorGetReference(u"IKestruneInfo", &published), S_OK);
  EXPECT_EQ(published, first.get());
  RootPtr<IKestruneInfo> second = NewStore();
  QuorGetReference(u"IKestruneInfo", &published);
  EXPECT_EQ(published, first.get());
  // The second store is still alive here, but it does not take over the name: once the first is
  // gone the lookup fails.
  first.reset();
  EXPECT_EQ(QuorGetReference(u"IKestruneInfo", &published), E_FAIL);
}

TEST_F(OptionsStore, FactoryAnswersOnlyItsInterfaceNames) {
  // Starts with its own address, so any write by the factory, even of null, would show. The name
  // differs from the real one only in case, so matching is case-sensitive.
  void* object = &object;
  // The base library answers S_OK whatever the factory says; the object tells.
  QuorCreateInstance(u"KestruneCfg", u"ikestruneinfo", &object);
  EXPECT_EQ(object, &object);
  EXPECT_EQ(QuorUnloadModule(u"KestruneCfg"), E_FAIL);
}

}  // namespace
}  // namespace cfgtest
