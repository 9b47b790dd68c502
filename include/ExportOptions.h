#pragma once
// The export options record that the export wizard and the print dialog fill
// and the exporter reads, and the progress record of the exporter's callback.
// Both cross the boundary between separately built components, so their byte
// layout is fixed and checked below.
#include <cstddef>
#include <cstdint>

// Output format of an export.
enum EXPORTFORMAT : std::int32_t {
  EXPORTFORMAT_RTF = 0x10000001,
  EXPORTFORMAT_CSV = 0x10000002,
  EXPORTFORMAT_HTML = 0x10000003,
  EXPORTFORMAT_TXT = 0x10000004,
  EXPORTFORMAT_PNG = 0x10000005,  // picture of a virtual shelf
  EXPORTFORMAT_XML = 0x10000006,  // writes empty files
};

// How the output is split.
enum EXPORTSCOPE : std::int32_t {
  EXPORTSCOPE_SINGLEFILE = 0x10000001,  // every record into the target file
  EXPORTSCOPE_PERITEM = 0x10000002,     // one file per record in the target folder
};

// Where the records of IKestruneExport::Export come from.
enum EXPORTSOURCE : std::int32_t {
  EXPORTSOURCE_CATEGORIES = 0,  // ids: category ids in their low 32 bits
  EXPORTSOURCE_SELECTION = 1,   // the item list's selection; ids are not read
};

// Ids of the named callback "IKestruneExport".
constexpr std::int32_t EXPORTCB_PROGRESS = 0x10000001;  // EXPORTPROGRESS*, 1032
constexpr std::int32_t EXPORTCB_DONE = 0x10000002;      // null, number of files that failed

constexpr int EXPORT_MAX_FIELDS = 1024;
constexpr int EXPORT_PATH_CHARS = 1024;

struct EXPORTOPTIONS {
  std::int32_t Format;           // EXPORTFORMAT
  std::int32_t Scope;            // EXPORTSCOPE
  std::int32_t HtmlGrid;         // non-zero: blocks of items; zero: list table
  std::int32_t ShelfColumns;     // items per shelf row; 0 or less is 1
  std::int32_t ShelfLabels;      // titles under the shelf items
  std::int32_t ExtraFlag;        // copied by the callers, never used by the exporter
  std::int32_t HtmlColorStyle;   // 0 to 5
  std::int32_t HtmlPictureSize;  // 0 to 5, used with HtmlMargin 1
  std::int32_t HtmlOption;       // list titles link to the per-item pages
  std::int32_t HtmlMargin;       // HTML layout mode 0 or 1
  std::int32_t ShelfOptionA;     // never used by the exporter
  std::int32_t ShelfOptionB;     // white shelf background
  std::int32_t ShelfZoom;        // zoom percent of the shelf picture
  std::uint8_t Reserved[980];    // zero
  char16_t CsvSeparator[66560];  // NUL-terminated, used whole (also empty)
  std::int32_t SortColumn;       // sort field index of the field catalogue
  std::int32_t SortDirection;    // 1 = descending
  std::int32_t FieldCount;       // valid entries of FieldIds, 0 to 1024
  std::int32_t FieldIds[EXPORT_MAX_FIELDS];
  char16_t TargetPath[EXPORT_PATH_CHARS];  // output file, or folder per item
  char16_t HtmlTitle[EXPORT_PATH_CHARS];
};

static_assert(sizeof(EXPORTOPTIONS) == 142356);
static_assert(offsetof(EXPORTOPTIONS, ExtraFlag) == 20);
static_assert(offsetof(EXPORTOPTIONS, ShelfZoom) == 48);
static_assert(offsetof(EXPORTOPTIONS, CsvSeparator) == 1032);
static_assert(offsetof(EXPORTOPTIONS, SortColumn) == 134152);
static_assert(offsetof(EXPORTOPTIONS, SortDirection) == 134156);
static_assert(offsetof(EXPORTOPTIONS, FieldCount) == 134160);
static_assert(offsetof(EXPORTOPTIONS, FieldIds) == 134164);
static_assert(offsetof(EXPORTOPTIONS, TargetPath) == 138260);
static_assert(offsetof(EXPORTOPTIONS, HtmlTitle) == 140308);

struct EXPORTPROGRESS {
  std::int32_t Current;     // records done, or the position of the one about to be written
  std::int32_t Total;
  char16_t TargetPath[256];  // cut to 255 characters
  char16_t Text[256];        // progress line; all zero after a record
};

static_assert(sizeof(EXPORTPROGRESS) == 1032);
static_assert(offsetof(EXPORTPROGRESS, TargetPath) == 8);
static_assert(offsetof(EXPORTPROGRESS, Text) == 520);
