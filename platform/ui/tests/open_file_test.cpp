#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QUrl>

#include "platform/testing/temp_folder.h"
#include "platform/ui/open_file.h"

namespace {

// Records what the desktop would have been asked to open.
class OpenRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

QString WriteFile(const QString& path, QFile::Permissions permissions) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  EXPECT_TRUE(file.setPermissions(permissions));
  return path;
}

TEST(OpenLocalFile, HandsOverOnlyExistingNonExecutableFiles) {
  kestrune::testing::TempFolder folder;
  const QString root = QString::fromStdString(folder.Path().string());
  const QString document = WriteFile(root + "/notes.txt", QFile::ReadOwner | QFile::WriteOwner);
  const QString program = WriteFile(root + "/run.sh", QFile::ReadOwner | QFile::ExeOwner);
  const QString groupExecutable = WriteFile(root + "/tool", QFile::ReadOwner | QFile::ExeGroup);

  OpenRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  const struct {
    QString path;
    plat::OpenFileResult expected;
  } cases[] = {
      {document, plat::OpenFileResult::Opened},
      {program, plat::OpenFileResult::Refused},
      {groupExecutable, plat::OpenFileResult::Refused},
      {root, plat::OpenFileResult::Refused},
      {root + "/gone.txt", plat::OpenFileResult::Missing},
      {QString(), plat::OpenFileResult::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::OpenLocalFile(c.path), c.expected) << c.path.toStdString();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(document));
}

TEST(OpenWebAddress, HandsOverOnlyWebAndMailAddresses) {
  OpenRecorder recorder;
  const QString schemes[] = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                             QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ftp")};
  for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &recorder, "open");
  const struct {
    const char* address;
    bool opened;
  } cases[] = {
      {"https://example.org/themes", true},
      {"http://example.org", true},
      {"mailto:ann@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/x", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::OpenWebAddress(QUrl(c.address)), c.opened) << c.address;
  for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
  EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl("https://example.org/themes"), QUrl("http://example.org"),
                                         QUrl("mailto:ann@example.org")}));
}

}  // namespace

#include "open_file_test.moc"
