#pragma once
// What the options store holds: every option with its id, the value name it
// is stored under (null when it lives only for the run) and its default.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "IKestruneInfo.h"

namespace kcfg {

struct IntOptionInfo {
  InfoIntOption id;
  const char* storedName;  // null: not stored
  std::int32_t defaultValue;
};

enum class BufferKind {
  Folder,      // computed at construction; not resizable
  Text,        // UTF-16 text
  SecretText,  // text that is stored only in protected form
  IntArray,    // signed 32-bit integers
  Rect,        // four signed 32-bit integers, fixed in size
};

struct BufferOptionInfo {
  InfoBufferOption id;
  BufferKind kind;
  const char* storedName;  // null: not stored
  std::u16string_view defaultText;
  std::span<const std::int32_t> defaultInts;
};

// Record field ids title, media, rating and release date.
inline constexpr std::int32_t kDefaultFieldSet[] = {0x10000006, 0x1000000A, 0x1000003F, 0x1000000C};
inline constexpr std::int32_t kDefaultFieldOrder[] = {0, 1, 3, 2};
// left, top, right, bottom
inline constexpr std::int32_t kDefaultWindowRect[] = {-1, -1, 1000, 650};

using enum InfoIntOption;
inline constexpr IntOptionInfo kIntOptions[] = {
    {PaneWidth1, "PaneWidth1", 18000},
    {PaneWidth2, "PaneWidth2", 55000},
    {OrganizeMode, "OrganizeMode", 0},
    {ViewType, "ViewType", 3},
    {LastCollectionCategory, "LastCollectionCategory", 0},
    {VSZoomPercentage, "VSZoomPercentage", 130},
    {TagModeSort, "TagModeSort", 0},
    {TagModeSortDir, "TagModeSortDir", 0},
    {StatusModeSort, "StatusModeSort", 0},
    {StatusModeSortDir, "StatusModeSortDir", 0},
    // As their tag-mode and status-mode twins.
    {QuickviewSort, "QuickviewSort", 0},
    {QuickviewSortDir, "QuickviewSortDir", 0},
    {CollationOption, "CollationOption", 3},
    {ImageSizePixels, "ImageSizePixels", 240000},
    {DetailMode, nullptr, 0},
    {ShowItemsInSub, "ShowItemsInSub", 0},
    {WindowCmdShow, "WindowCmdShow", 10},
    {Edition, nullptr, 0},
    {FullScreen, nullptr, 0},
    {EnableSplashScreen, "EnableSplashScreen", 1},
    {CreateBackup, "CreateBackup", 1},
    {SingleSearchResultBehavior, "SingleSearchResultBehavior", 0},
    {DoubleClickBehavior, "DoubleClickBehavior", 0},
    {AmazonECSSite, "AmazonECSSite", 0},
    {SecondaryAmazonECSSite, "SecondaryAmazonECSSite", -1},
    {UseLVToolTips, "UseLVToolTips", 1},
    {PaintTitleLabelsOnDeck, "PaintTitleLabelsOnDeck", 1},
    {ThemeScheme, "ThemeScheme", 0},
    {ImportTreatKeywordAs, "ImportTreatKeywordAs", 0},
    {ImportSearchCatalog, "ImportSearchCatalog", 15},
    {ImportUseIMDb, "ImportUseIMDb", 0},
    {WebcamImport, "WebcamImport", -1},
    {WebcamSearch, "WebcamSearch", -1},
    {WebcamImportActive, "WebcamImportActive", 0},
    {ReadOnly, nullptr, 0},
    {PrintHtmlLayout, nullptr, 0},
    {PrintStyleIndex, nullptr, 0},
    {PrintHtmlOption, nullptr, 2},
    {PrintSortField, nullptr, 0},
    {PrintSortDescending, nullptr, 0},
    {PrintSettingsState1, nullptr, 0},
    {PrintSettingsState2, nullptr, 0},
    {LibraryOpen, nullptr, 0},
    {BackupSchedule, "BackupSchedule", 14},
    {BackupCopies, "BackupCopies", 1},
    {LastBackupDate, "LastBackupDate", -1},
    {AskBeforeBackup, "AskBeforeBackup", 1},
};

using enum InfoBufferOption;
// The folders and BackupDirectory get their values from the user's folders.
inline constexpr BufferOptionInfo kBufferOptions[] = {
    {TempFolder, BufferKind::Folder, nullptr, {}, {}},
    {LastCollectionFileName, BufferKind::Text, "LastCollectionFileName", {}, {}},
    {TagModeDVFieldSet, BufferKind::IntArray, "TagModeDVFieldSet", {}, kDefaultFieldSet},
    {TagModeDVFieldSetOrder, BufferKind::IntArray, "TagModeDVFieldSetOrder", {}, kDefaultFieldOrder},
    {StatusModeDVFieldSet, BufferKind::IntArray, "StatusModeDVFieldSet", {}, kDefaultFieldSet},
    {StatusModeDVFieldSetOrder, BufferKind::IntArray, "StatusModeDVFieldSetOrder", {}, kDefaultFieldOrder},
    {QuickviewDVFieldSet, BufferKind::IntArray, "QuickviewDVFieldSet", {}, kDefaultFieldSet},
    {QuickviewDVFieldSetOrder, BufferKind::IntArray, "QuickviewDVFieldSetOrder", {}, kDefaultFieldOrder},
    {WindowRect, BufferKind::Rect, "WindowRect", {}, kDefaultWindowRect},
    {LastConnectionString, BufferKind::SecretText, "LastConnectionString", {}, {}},
    {ExportFieldSet, BufferKind::IntArray, "ExportFieldSet", {}, kDefaultFieldSet},
    {ExportFieldSetOrder, BufferKind::IntArray, "ExportFieldSetOrder", {}, kDefaultFieldOrder},
    {PrintFieldSet, BufferKind::IntArray, "PrintFieldSet", {}, kDefaultFieldSet},
    {PrintFieldSetOrder, BufferKind::IntArray, "PrintFieldSetOrder", {}, kDefaultFieldOrder},
    {ReloadFieldSet, BufferKind::IntArray, "ReloadFieldSet", {}, kDefaultFieldSet},
    {ReloadFieldSetOrder, BufferKind::IntArray, "ReloadFieldSetOrder", {}, kDefaultFieldOrder},
    {UserDataFolder, BufferKind::Folder, nullptr, {}, {}},
    {CommonDataFolder, BufferKind::Folder, nullptr, {}, {}},
    {ThemeFile, BufferKind::Text, "ThemeFile", u"Brisal3.ktp", {}},
    {LoginCredentials, BufferKind::Text, nullptr, {}, {}},
    {BackupDirectory, BufferKind::Text, "BackupDirectory", {}, {}},
};

inline constexpr std::size_t kIntOptionCount = std::size(kIntOptions);
inline constexpr std::size_t kBufferOptionCount = std::size(kBufferOptions);

// Position of `id` in its table; -1 when the id is not an option of that kind.
template <class Info, std::size_t N, class Id>
constexpr int OptionIndex(const Info (&table)[N], Id id) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kcfg
