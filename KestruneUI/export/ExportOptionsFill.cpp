#include "ExportOptionsFill.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "KestruneFields.h"

namespace kestruneui::exportui {
namespace {

constexpr int kMaxText = EXPORT_PATH_CHARS - 1;

// Copies up to `capacity - 1` characters and a NUL.
void CopyText(char16_t* target, int capacity, const QString& text) {
  const int count = std::min<int>(text.size(), capacity - 1);
  std::memcpy(target, text.utf16(), sizeof(char16_t) * count);
  target[count] = u'\0';
}

void CopyFields(EXPORTOPTIONS& options, const std::vector<std::int32_t>& fields) {
  const int count = std::min<int>(fields.size(), EXPORT_MAX_FIELDS);
  std::copy_n(fields.begin(), count, options.FieldIds);
  options.FieldCount = count;
}

// The members every writer sets last: the target, refused when too long, and
// the title, cut to fit.
bool SetTargetAndTitle(EXPORTOPTIONS& options, const QString& target, const QString& title) {
  CopyText(options.HtmlTitle, EXPORT_PATH_CHARS, title);
  if (!FitsTargetPath(target)) return false;
  CopyText(options.TargetPath, EXPORT_PATH_CHARS, target);
  return true;
}

void Zero(EXPORTOPTIONS& options) { std::memset(&options, 0, sizeof options); }

// Members shared by both passes of an HTML folder export.
void FillFolderPass(const WizardChoices& choices, EXPORTOPTIONS& options) {
  Zero(options);
  options.Format = EXPORTFORMAT_HTML;
  options.ExtraFlag = choices.extraFlag;
  options.SortColumn = choices.sortEntry;
  options.SortDirection = choices.sortDirection;
}

}  // namespace

bool FitsTargetPath(const QString& path) { return path.size() <= kMaxText; }

QString IndexPagePath(const QString& folder) {
  return folder.endsWith(u'/') ? folder + QStringLiteral("index.html") : folder + QStringLiteral("/index.html");
}

QString PrintPagePath(const QString& tempFolder) {
  return QDir(tempFolder).filePath(QStringLiteral("exported-for-print.html"));
}

bool FillWizardOptions(const WizardChoices& c, EXPORTOPTIONS& options) {
  Zero(options);
  options.Format = EXPORTFORMAT_RTF + c.formatPosition;
  options.Scope = EXPORTSCOPE_SINGLEFILE + c.splitPosition;
  options.HtmlGrid = c.htmlStyle >= 4 ? 1 : 0;
  options.HtmlColorStyle = c.htmlStyle < 4 ? c.htmlStyle : 0;
  if (c.shelfPageMade) {
    options.ShelfColumns = c.shelfColumns;
    options.ShelfZoom = c.shelfZoom;
  }
  options.ShelfLabels = c.shelfLabels;
  options.ShelfOptionB = c.shelfWhite;
  options.ExtraFlag = c.extraFlag;
  if (c.csvSeparator.size() == 1) CopyText(options.CsvSeparator, 2, c.csvSeparator);
  options.SortColumn = c.sortEntry;
  options.SortDirection = c.sortDirection;
  if (c.fieldsPageMade) CopyFields(options, c.fields);
  return SetTargetAndTitle(options, c.path, c.title);
}

bool FillIndexPageOptions(const WizardChoices& c, EXPORTOPTIONS& options) {
  FillFolderPass(c, options);
  options.Scope = EXPORTSCOPE_SINGLEFILE;
  options.HtmlColorStyle = c.htmlStyle;
  options.HtmlOption = 1;
  CopyFields(options, c.fields);
  return SetTargetAndTitle(options, IndexPagePath(c.path), c.title);
}

bool FillRecordPagesOptions(const WizardChoices& c, EXPORTOPTIONS& options) {
  FillFolderPass(c, options);
  options.Scope = EXPORTSCOPE_PERITEM;
  options.HtmlGrid = 1;
  CopyFields(options, RecordPageFields());
  return SetTargetAndTitle(options, c.path, c.title);
}

bool FillPrintOptions(const PrintChoices& c, EXPORTOPTIONS& options) {
  Zero(options);
  options.Format = EXPORTFORMAT_HTML;
  options.Scope = EXPORTSCOPE_SINGLEFILE;
  options.HtmlGrid = c.htmlLayout;
  options.ExtraFlag = 1;
  options.HtmlColorStyle = c.stylePosition;
  options.HtmlPictureSize = c.htmlOption;
  options.HtmlMargin = 1;
  options.SortColumn = c.sortField;
  options.SortDirection = c.sortDescending;
  CopyFields(options, c.fields);
  return SetTargetAndTitle(options, PrintPagePath(c.tempFolder), c.title);
}

const std::vector<std::int32_t>& RecordPageFields() {
  static const std::vector<std::int32_t> fields = {
      KFIELD_TITLE, KFIELD_RATING, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_THEATRICALRELEASE,
      KFIELD_PUBLICATIONDATE, KFIELD_DATEADDED, KFIELD_CATALOGNO, KFIELD_LOCATION, KFIELD_LISTPRICE,
      KFIELD_GENRE, KFIELD_ORIGINALTITLE, KFIELD_PUBLISHER, KFIELD_STUDIO, KFIELD_LABEL, KFIELD_ACTORS,
      KFIELD_ARTISTS, KFIELD_AUTHORS, KFIELD_DIRECTORS, KFIELD_TRANSLATORS, KFIELD_SUBJECTS,
      KFIELD_AUDIENCERATING, KFIELD_ESRBRATING, KFIELD_AUDIOFORMAT, KFIELD_PICTUREFORMAT,
      KFIELD_ASPECTRATIO, KFIELD_REGION, KFIELD_RUNNINGTIME, KFIELD_FORMAT, KFIELD_LANGUAGE,
      KFIELD_FEATURES, KFIELD_PLATFORMS, KFIELD_EAN, KFIELD_ISBN, KFIELD_UPC, KFIELD_CUSTOMFIELDS,
      KFIELD_STATUS, KFIELD_TAG, KFIELD_FILELIST, KFIELD_TRACKS, KFIELD_DESCRIPTION,
      KFIELD_AVGCUSTOMERRATING, KFIELD_NOTES};
  return fields;
}

QString LibraryTitle(const QString& connection, const QString& serverName) {
  // A library file: a mode letter, "|" and the path.
  if (connection.size() >= 2 && connection[1] == u'|') return connection.mid(2);
  return connection.isEmpty() ? QString() : serverName;
}

QString PrintTitle(const QString& libraryTitle) {
  return QFileInfo(libraryTitle).completeBaseName();
}

}  // namespace kestruneui::exportui
