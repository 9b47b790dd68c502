// The linked-file list: building from chosen files and folders on disk and
// reading it back as the pane's tree and the frame's link menu do.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "KestruneLinkedFiles.h"

namespace {

using kestrune::BuildChosenFileList;
using kestrune::BuildFolderFileList;
using kestrune::LinkedFiles;
using kestrune::ReadLinkedFileList;

void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(LinkedFileList, ChosenFilesAndReading) {
  struct Case {
    QString text;
    QString folder;
    QStringList names;
  } cases[] = {
      {BuildChosenFileList({"/docs/a.txt", "/docs/b.txt"}), "/docs", {"a.txt", "b.txt"}},
      {BuildChosenFileList({"/file.txt"}), "/", {"file.txt"}},
      {BuildChosenFileList({}), "", {}},
      {"\"/docs\"\r\n", "", {}},                        // under two lines: nothing
      {"\r\n\"/docs\"\r\n\r\n\"a\"\r\n", "/docs", {"a"}},  // empty parts dropped
      {"\"\"\r\n\"/x\"\r\n\"a.txt\"\r\n", "/x", {"a.txt"}},  // an empty quoted line is skipped
  };
  EXPECT_EQ(cases[0].text, QStringLiteral("\"/docs\"\r\n\"a.txt\"\r\n\"b.txt\"\r\n"));
  EXPECT_EQ(cases[1].text, QStringLiteral("\"/\"\r\n\"file.txt\"\r\n"));
  for (const Case& c : cases) {
    const LinkedFiles files = ReadLinkedFileList(c.text);
    EXPECT_EQ(files.folder, c.folder) << c.text.toStdString();
    EXPECT_EQ(files.names, c.names) << c.text.toStdString();
  }
  EXPECT_EQ(kestrune::LinkedFilePath("/", "file.txt"), QStringLiteral("/file.txt"));
  EXPECT_EQ(kestrune::LinkedFilePath("/docs", "a.txt"), QStringLiteral("/docs/a.txt"));
}

TEST(LinkedFileList, FolderListingIsSortedNumberAwareWithoutHiddenFilesOrFolders) {
  QTemporaryDir root;
  const QString folder = root.path();
  for (const char* name : {"file10", "b.txt", "file9", "a.txt", ".hidden"}) Touch(folder + u'/' + QString::fromLatin1(name));
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
  const QString head = u'"' + folder + QStringLiteral("\"\r\n");
  EXPECT_EQ(BuildFolderFileList(folder),
            head + QStringLiteral("\"a.txt\"\r\n\"b.txt\"\r\n\"file9\"\r\n\"file10\"\r\n"));
  // A refresh sees what was added since.
  Touch(folder + QStringLiteral("/c.txt"));
  EXPECT_EQ(BuildFolderFileList(folder),
            head + QStringLiteral("\"a.txt\"\r\n\"b.txt\"\r\n\"c.txt\"\r\n\"file9\"\r\n\"file10\"\r\n"));
  // A folder that cannot be listed: the folder line alone, which shows nothing.
  const QString gone = folder + QStringLiteral("/missing");
  EXPECT_EQ(BuildFolderFileList(gone), u'"' + gone + QStringLiteral("\"\r\n"));
  EXPECT_TRUE(ReadLinkedFileList(BuildFolderFileList(gone)).folder.isEmpty());
}

}  // namespace
