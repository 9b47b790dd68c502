#pragma once
// The options store: the process-wide holder of user settings and of a few
// run-time values that several components share. Created once by the main
// frame (module "KestruneCfg", interface "IKestruneInfo"); it publishes itself
// under the reference name "IKestruneInfo".
#include <cstdint>

#include "QuorCom.h"

// Integer options, handed out as the address of a 32-bit cell in the store.
enum class InfoIntOption : std::int32_t {
  PaneWidth1 = 0x10001001,
  PaneWidth2 = 0x10001002,
  OrganizeMode = 0x10001003,
  ViewType = 0x10001004,
  LastCollectionCategory = 0x10001005,
  VSZoomPercentage = 0x10001006,
  TagModeSort = 0x10001007,
  TagModeSortDir = 0x10001008,
  StatusModeSort = 0x10001009,
  StatusModeSortDir = 0x1000100A,
  QuickviewSort = 0x1000100D,
  QuickviewSortDir = 0x1000100E,
  CollationOption = 0x1000100F,
  ImageSizePixels = 0x10001010,
  DetailMode = 0x10001011,
  ShowItemsInSub = 0x10001012,
  WindowCmdShow = 0x10001013,
  Edition = 0x10001014,
  FullScreen = 0x10001015,
  EnableSplashScreen = 0x10001016,
  CreateBackup = 0x10001017,
  SingleSearchResultBehavior = 0x10001018,
  DoubleClickBehavior = 0x10001019,
  AmazonECSSite = 0x1000101A,
  SecondaryAmazonECSSite = 0x1000101B,
  UseLVToolTips = 0x1000101E,
  PaintTitleLabelsOnDeck = 0x1000101F,
  ThemeScheme = 0x10001020,
  ImportTreatKeywordAs = 0x10001021,
  ImportSearchCatalog = 0x10001022,
  ImportUseIMDb = 0x10001023,
  WebcamImport = 0x10001024,
  WebcamSearch = 0x10001025,
  WebcamImportActive = 0x10001026,
  ReadOnly = 0x10001027,
  PrintHtmlLayout = 0x10001029,
  PrintStyleIndex = 0x1000102A,
  PrintHtmlOption = 0x1000102B,
  PrintSortField = 0x1000102C,
  PrintSortDescending = 0x1000102D,
  PrintSettingsState1 = 0x1000102E,
  PrintSettingsState2 = 0x1000102F,
  LibraryOpen = 0x10001030,
  BackupSchedule = 0x10001031,
  BackupCopies = 0x10001032,
  LastBackupDate = 0x10001033,
  AskBeforeBackup = 0x10001034,
};

// Buffer options: UTF-16 texts, arrays of 32-bit integers and one rectangle,
// handed out as a pointer into the store's storage with a count. The numbers
// overlap those of the integer options on purpose: the tables are separate.
enum class InfoBufferOption : std::int32_t {
  TempFolder = 0x10001003,
  LastCollectionFileName = 0x10001004,
  TagModeDVFieldSet = 0x10001005,
  TagModeDVFieldSetOrder = 0x10001006,
  StatusModeDVFieldSet = 0x10001007,
  StatusModeDVFieldSetOrder = 0x10001008,
  QuickviewDVFieldSet = 0x1000100B,
  QuickviewDVFieldSetOrder = 0x1000100C,
  WindowRect = 0x1000100D,
  LastConnectionString = 0x1000100E,
  ExportFieldSet = 0x1000100F,
  ExportFieldSetOrder = 0x10001010,
  PrintFieldSet = 0x10001011,
  PrintFieldSetOrder = 0x10001012,
  ReloadFieldSet = 0x10001013,
  ReloadFieldSetOrder = 0x10001014,
  UserDataFolder = 0x10001016,
  CommonDataFolder = 0x10001017,
  ThemeFile = 0x10001018,
  LoginCredentials = 0x10001019,
  BackupDirectory = 0x1000101A,
};

// The id of the one pointer-sized shared slot (GetSharedPtr): the record set
// of the import results currently shown. Read and written between Lock and
// Unlock only; the store takes no reference on what it holds.
constexpr int ImportResultSetPointer = 0x10001001;

class IKestruneInfo : public IRoot {
public:
  // Texts: their characters and length (null and 0 when empty); int arrays:
  // the first element and the element count (null and 0 when empty); folders:
  // the characters and length, also when empty; WindowRect: its four ints and
  // 16 (bytes). Valid until the next ResizeBuffer of the same option. E_FAIL
  // for an id that is not a buffer option, outputs untouched.
  virtual HRESULT GetBuffer(InfoBufferOption id, void** data, int* count) = 0;
  // The address of the option's cell, valid for the life of the store. E_FAIL
  // for an id that is not an integer option, output untouched.
  virtual HRESULT GetIntPtr(InfoIntOption id, int** cell) = 0;
  // The address of the ImportResultSetPointer slot; E_FAIL for any other id.
  virtual HRESULT GetSharedPtr(int id, void*** slot) = 0;
  // Always E_FAIL.
  virtual HRESULT Reserved() = 0;
  // Sets a text's length in characters (new characters NUL) or an int array's
  // element count (new elements 0). E_FAIL for WindowRect, the folders and
  // ids that are not buffer options.
  virtual HRESULT ResizeBuffer(InfoBufferOption id, unsigned count) = 0;
  // Enter and leave the store's lock (re-entrant by its owner).
  virtual HRESULT Lock() = 0;
  virtual HRESULT Unlock() = 0;
};
