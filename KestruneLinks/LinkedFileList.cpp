/*
 * Builds and reads a text list of files in one folder: a quoted folder line, then one quoted name
 * per line, each ended by CR LF. The builders start from chosen paths or from a folder's contents,
 * and the reader takes the same layout apart. Names carry no path, so LinkedFilePath joins them to
 * the folder again.
 */
#include "KestruneLinkedFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "platform/strcmp.h"

namespace kestrune {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString Line(const QString& text) { return u'"' + text + u'"' + kLineEnd; }

}  // namespace

QString BuildLinkedFileList(const QString& folder, const QStringList& names) {
  QString list = Line(folder);
  for (const QString& name : names) list += Line(name);
  return list;
}

QString BuildChosenFileList(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  QStringList names;
  for (const QString& path : paths) names.append(QFileInfo(path).fileName());
  // Only the first path's folder is written, so the paths must share one folder.
  return BuildLinkedFileList(QFileInfo(paths.front()).absolutePath(), names);
}

QString BuildFolderFileList(const QString& folder) {
  // Hidden and system entries are left out unless asked for; dot-files are
  // hidden on this platform.
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
  QStringList lines;
  for (const QString& name : files) lines.append(Line(name));
  std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
    // Digit runs compare as numbers, which puts file9 before file10.
    return StrCmpLogicalW(a.toStdU16String(), b.toStdU16String()) < 0;
  });
  return Line(folder) + lines.join(QString());
}

LinkedFiles ReadLinkedFileList(const QString& text) {
  const QStringList lines = text.split(kLineEnd, Qt::SkipEmptyParts);
  LinkedFiles files;
  // A folder line without names yields an empty result, folder included.
  if (lines.size() < 2) return files;
  bool first = true;
  for (const QString& line : lines) {
    // An empty quoted pair is skipped before first changes, so the next line can still become the
    // folder.
    if (line.size() <= 2) continue;
    const QString inner = line.mid(1, line.size() - 2);
    if (first) files.folder = inner;
    else files.names.append(inner);
    first = false;
  }
  return files;
}

QString LinkedFilePath(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

}  // namespace kestrune
