/*
 * Runs the opening functions against real files in a temporary folder and against sample
 * addresses, with a recorder registered as Qt's URL handler so that no desktop program starts.
 * Each table checks the answer per case, and the recorder's list then shows that the accepted
 * ones, and nothing else, were handed over in order. Handlers are global to the process, so each
 * test removes its own at the end.
 */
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
  // Qt calls this by the name given to setUrlHandler, so it must stay a slot called "open" with a
  // QUrl parameter.
  void open(const QUrl& url) { opened.push_back(url); }
};

QString WriteFile(const QString& path, QFile::Permissions permissions, const QByteArray& contents = "x") {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
  file.close();
  // Permissions come last, once the contents are written, because some callers ask for a file
  // without the write bit.
  EXPECT_TRUE(file.setPermissions(permissions));
  return path;
}

TEST(OpenLocalFile, HandsOverOnlyExistingNonExecutableFiles) {
  kestrune::testing::TempFolder folder;
  const QString root = QString::fromStdString(folder.Path().string());
  const QString document = WriteFile(root + "/notes.txt", QFile::ReadOwner | QFile::WriteOwner);
  const QString program = WriteFile(root + "/run.sh", QFile::ReadOwner | QFile::ExeOwner);
  // Only the group's execute bit is set, so a check of whether the current user may run the file
  // could miss it; the opener looks at all the execute bits.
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
      {root, plat::OpenFileResult::Opened},  // a folder opens in the file manager
      {root + "/gone.txt", plat::OpenFileResult::Missing},
      {QString(), plat::OpenFileResult::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::OpenLocalFile(c.path), c.expected) << c.path.toStdString();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  // The document and the folder appear in table order; refused and missing paths must not have
  // reached the handler at all.
  EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl::fromLocalFile(document), QUrl::fromLocalFile(root)}));
}

// Files a desktop handler could run are refused by their type although no
// execute bit is set: by name, and by contents under a harmless name.
TEST(OpenLocalFile, RefusesProgramsByTypeWithoutTheExecuteBit) {
  kestrune::testing::TempFolder folder;
  const QString root = QString::fromStdString(folder.Path().string());
  // The same launcher text is used under its own suffix and under the bare name "readme", where
  // the contents alone give it away.
  const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Notes\nExec=sh -c 'touch /tmp/x'\n";
  // ELF headers: 64-bit little-endian, e_type 2 (executable) and 3 (shared object).
  QByteArray elfProgram("\x7f" "ELF\x02\x01\x01", 7);
  elfProgram.append(9, '\0').append("\x02\x00\x3e\x00", 4).append(48, '\0');
  QByteArray elfLibrary = elfProgram;
  // The 7 starting bytes and 9 zeros fill offsets 0 to 15, so e_type begins at offset 16 and this
  // turns the program into a shared object.
  elfLibrary[16] = '\x03';
  const QByteArray windowsProgram = QByteArray("MZ\x90\x00", 4) + QByteArray(60, '\0');
  const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0');
  // The rows separate the two judgements: "setup.exe" holds just "x" and falls by its name,
  // "setup.dat" falls by its contents. The same zip bytes open as "shelf.zip" but are refused as
  // "reader.jar".
  const struct {
    const char* name;
    QByteArray contents;
    bool refused;
  } cases[] = {
      {"notes.txt", "plain words\n", false},
      {"cover.jpg", QByteArray("\xff\xd8\xff\xe0", 4), false},
      {"catalogue.pdf", "%PDF-1.4\n", false},
      {"shelf.zip", zip, false},
      {"notes.desktop", launcher, true},
      {"notes.txt.desktop", "x", true},
      {"readme", launcher, true},  // a launcher without its suffix
      {"tool", elfProgram, true},
      {"libhelper.so", "x", true},
      {"helper.bin", elfLibrary, true},
      {"install.sh", "echo hi\n", true},
      {"install", "#!/bin/sh\necho hi\n", true},
      {"reader.jar", zip, true},
      {"setup.exe", "x", true},
      {"setup.dat", windowsProgram, true},
      {"run.bat", "echo hi\r\n", true},
      {"setup.msi", "x", true},
  };
  OpenRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  QList<QUrl> expected;
  for (const auto& c : cases) {
    // Just the owner's read and write bits are set, so a refusal here cannot come from the
    // execute-bit check.
    const QString path = WriteFile(root + u'/' + QLatin1String(c.name), QFile::ReadOwner | QFile::WriteOwner, c.contents);
    EXPECT_EQ(plat::OpenLocalFile(path), c.refused ? plat::OpenFileResult::Refused : plat::OpenFileResult::Opened)
        << c.name;
    if (!c.refused) expected.append(QUrl::fromLocalFile(path));
  }
  // A harmless name linking to a program is judged by the program.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/setup.exe"), root + QStringLiteral("/letter.txt")));
  EXPECT_EQ(plat::OpenLocalFile(root + QStringLiteral("/letter.txt")), plat::OpenFileResult::Refused);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(recorder.opened, expected);
}

TEST(OpenWebAddress, HandsOverOnlyWebAndMailAddresses) {
  OpenRecorder recorder;
  const QString schemes[] = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                             QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ftp")};
  // The schemes to be refused get the recorder as well, so that an address let through by mistake
  // is recorded instead of reaching the desktop.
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
