#pragma once
// The linked-file list of an item (KFIELD_FILELIST): lines separated by
// CR LF, each a text in double quotes followed by CR LF; line 1 is a folder,
// the others are names of files in it. The item-extras pane writes and shows
// it, the frame's link menu reads it: both go through these functions.
#include <QString>
#include <QStringList>

namespace kestrune {

struct LinkedFiles {
  QString folder;     // empty when the list shows nothing
  QStringList names;  // in list order
};

// The list of the folder and the file names; empty names give the folder
// line alone.
QString BuildLinkedFileList(const QString& folder, const QStringList& names);

// The list of files chosen in a file dialog (absolute paths, one folder):
// the folder of the first path, then every file name. A file at the root
// gives the folder line "/". Empty for no paths.
QString BuildChosenFileList(const QStringList& paths);

// The folder line, then the folder's regular files that are not hidden,
// ordered number-aware ("file9" before "file10"). A folder that cannot be
// listed gives the folder line alone.
QString BuildFolderFileList(const QString& folder);

// Splits the list: empty parts dropped, lines of 2 characters or fewer
// skipped, the quotes stripped; the first line is the folder. A list of
// fewer than two lines shows nothing (an empty folder).
LinkedFiles ReadLinkedFileList(const QString& text);

// The path of a linked file: the folder, "/" and the name.
QString LinkedFilePath(const QString& folder, const QString& name);

}  // namespace kestrune
