#pragma once
// The export wizard's page order and the file page's rules about the target,
// kept apart from the widgets so both are plain tables.
#include <QString>

namespace kestruneui::exportui {

// The pages, named by their dialog templates.
enum ExportPage : int {
  PAGE_FORMAT = 237,
  PAGE_SCOPE = 238,
  PAGE_FILE = 239,
  PAGE_RESULT = 240,
  PAGE_FIELDS = 241,
  PAGE_PROGRESS = 242,
  PAGE_SHELF = 252,
  PAGE_HTML = 263,
  PAGE_CSV = 264,
};

// Positions of the format list.
enum ExportFormatPosition : int { FORMAT_RTF = 0, FORMAT_CSV, FORMAT_HTML, FORMAT_TXT, FORMAT_PNG };

enum class Step { Next, Back };

// The page that Next or Back leads to from `page` with the chosen format; 0
// where that button has no page (Back on the first page, Next on the last,
// Back while the export runs). The HTML index flag changes no step: it only
// makes the file page ask for a folder.
int ExportStep(int page, int formatPosition, Step step);

// The target is a folder: one file per record, or HTML with an index page.
bool IsFolderOutput(int formatPosition, int splitPosition, bool htmlIndex);

// The path the file page's text stands for: a text without "/" (empty too)
// names an entry of the desktop folder.
QString TargetFromText(const QString& text, const QString& desktopFolder);

// The extension of the format's files ("csv"), without the point.
QString FormatExtension(int formatPosition);

// A file target named for the format: an extension of an export format is
// replaced by the format's; a name without an extension, or with another,
// stays as the user chose it.
QString WithFormatExtension(const QString& path, int formatPosition);

// Why a target is refused; each has its message.
enum class TargetProblem { None, NoFolder, NoFile, TooLong };
TargetProblem CheckTarget(const QString& path, bool folderOutput, bool htmlIndex);
// Resource string of the refusal's message (formatted with the path).
unsigned TargetProblemMessage(TargetProblem problem);

}  // namespace kestruneui::exportui
