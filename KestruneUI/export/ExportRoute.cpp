#include "ExportRoute.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "ExportOptionsFill.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui {

int ExportStep(int page, int format, Step step) {
  if (step == Step::Next) {
    switch (page) {
      case PAGE_FORMAT:
        if (format == FORMAT_CSV) return PAGE_CSV;
        if (format == FORMAT_HTML) return PAGE_HTML;
        if (format == FORMAT_PNG) return PAGE_SHELF;
        return PAGE_SCOPE;
      case PAGE_SHELF:
      case PAGE_HTML:
      case PAGE_CSV: return PAGE_SCOPE;
      case PAGE_SCOPE: return format == FORMAT_PNG ? PAGE_FILE : PAGE_FIELDS;
      case PAGE_FIELDS: return PAGE_FILE;
      case PAGE_FILE: return PAGE_PROGRESS;
      case PAGE_PROGRESS: return PAGE_RESULT;
      default: return 0;
    }
  }
  switch (page) {
    case PAGE_SHELF:
    case PAGE_HTML:
    case PAGE_CSV:
    case PAGE_RESULT: return PAGE_FORMAT;
    case PAGE_SCOPE:
      if (format == FORMAT_HTML) return PAGE_HTML;
      if (format == FORMAT_PNG) return PAGE_SHELF;
      return PAGE_FORMAT;
    case PAGE_FIELDS: return PAGE_SCOPE;
    case PAGE_FILE: return format == FORMAT_PNG ? PAGE_SCOPE : PAGE_FIELDS;
    default: return 0;
  }
}

bool IsFolderOutput(int formatPosition, int splitPosition, bool htmlIndex) {
  return splitPosition == 1 || (formatPosition == FORMAT_HTML && htmlIndex);
}

QString TargetFromText(const QString& text, const QString& desktopFolder) {
  if (text.contains(u'/')) return text;
  return desktopFolder + u'/' + text;
}

namespace {
// Indexed by the format position; the last two are only ever replaced.
constexpr const char* kExtensions[] = {"rtf", "csv", "html", "txt", "png", "htm", "xml"};
}  // namespace

QString FormatExtension(int formatPosition) {
  return QString::fromLatin1(kExtensions[std::clamp(formatPosition, 0, static_cast<int>(FORMAT_PNG))]);
}

QString WithFormatExtension(const QString& path, int formatPosition) {
  const int dot = path.lastIndexOf(u'.');
  if (dot <= path.lastIndexOf(u'/') + 1) return path;  // no extension (a leading point starts a hidden name)
  const QString current = path.mid(dot + 1);
  for (const char* known : kExtensions)
    if (current.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
      return path.left(dot + 1) + FormatExtension(formatPosition);
  return path;
}

TargetProblem CheckTarget(const QString& path, bool folderOutput, bool htmlIndex) {
  const QString longest = folderOutput && htmlIndex ? IndexPagePath(path) : path;
  if (!FitsTargetPath(longest)) return TargetProblem::TooLong;
  const QFileInfo target(path);
  if (folderOutput) return target.isDir() ? TargetProblem::None : TargetProblem::NoFolder;
  if (target.isDir() || !target.absoluteDir().exists()) return TargetProblem::NoFile;
  return TargetProblem::None;
}

unsigned TargetProblemMessage(TargetProblem problem) {
  switch (problem) {
    case TargetProblem::NoFolder: return IDS_TARGETNOFOLDER;
    case TargetProblem::NoFile: return IDS_TARGETNOFILE;
    case TargetProblem::TooLong: return IDS_TARGETTOOLONG;
    case TargetProblem::None: break;
  }
  return 0;
}

}  // namespace kestruneui::exportui
