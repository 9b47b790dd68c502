#pragma once
// Filling the export options record: one function per writer (the wizard, the
// two passes of an HTML folder export with an index page, the print dialog),
// each zeroing the record and setting only the members that writer uses.
#include <QString>

#include <cstdint>
#include <vector>

#include "ExportOptions.h"

namespace kestruneui::exportui {

// The wizard's choices as its pages hold them. A page never shown keeps its
// start values; the shelf and fields pages say whether they were made.
struct WizardChoices {
  int formatPosition = 0;  // 0 RTF, 1 CSV, 2 HTML, 3 TXT, 4 PNG
  int splitPosition = 0;   // 0 one file, 1 one file per record
  int sortEntry = 0;
  int sortDirection = 0;
  bool shelfPageMade = false;
  int shelfLabels = 0;
  int shelfWhite = 0;
  int shelfColumns = 10;
  int shelfZoom = 100;
  int htmlStyle = 0;
  bool htmlIndex = false;
  QString csvSeparator;  // "," once the CSV page is made
  bool fieldsPageMade = false;
  std::vector<std::int32_t> fields;  // checked fields in list order
  int extraFlag = 1;
  QString path;   // the file page's target
  QString title;  // the library title (LibraryTitle)
};

// The print dialog's choices.
struct PrintChoices {
  int htmlLayout = 0;   // PrintHtmlLayout
  int htmlOption = 0;   // PrintHtmlOption
  int stylePosition = 0;
  int sortField = 0;    // PrintSortField
  int sortDescending = 0;
  std::vector<std::int32_t> fields;
  QString tempFolder;
  QString title;
};

// Each answers false, leaving the target empty, when the target path does not
// fit the record (more than 1,023 characters): a cut path would name another
// file. The title is cut to fit.
bool FillWizardOptions(const WizardChoices& choices, EXPORTOPTIONS& options);
bool FillIndexPageOptions(const WizardChoices& choices, EXPORTOPTIONS& options);
bool FillRecordPagesOptions(const WizardChoices& choices, EXPORTOPTIONS& options);
bool FillPrintOptions(const PrintChoices& choices, EXPORTOPTIONS& options);

// The target of the index pass: the folder with "index.html" appended.
QString IndexPagePath(const QString& folder);
// The print dialog's exported page in the temporary folder.
QString PrintPagePath(const QString& tempFolder);
// True when the path fits the record's target member.
bool FitsTargetPath(const QString& path);

// The fixed fields of the record pages of an HTML folder export.
const std::vector<std::int32_t>& RecordPageFields();

// The title of a library from its connection text: a library file ("O|path")
// gives its path, a server library `serverName` (the name the window's
// caption gives it). Host, user, password and database never reach the
// title; no connection gives "".
QString LibraryTitle(const QString& connection, const QString& serverName);
// The print title: the file-name part of the library title, without extension.
QString PrintTitle(const QString& libraryTitle);

}  // namespace kestruneui::exportui
