// The updater run from its command line: installs, refusals and restarts.
#include <QTest>

#include "Strings.h"
#include "platform/diag.h"
#include "updater_fixture.h"

namespace fs = std::filesystem;
using namespace quorzad_test;

namespace {

TEST_F(UpdaterTest, InstallsALocalPackageAndStartsTheNewProgram) {
  WriteSignedPackage(m_package, NewPackage());
  EXPECT_EQ(RunWithPackage(), 0);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(ReadFile(m_program / "QuorNew.so"), "new component");
  // The package holds neither this file nor Extra.xml, so both must outlive the install unchanged.
  EXPECT_EQ(ReadFile(m_program / "WebStore.ini"), "secret=1\n");
  EXPECT_EQ(ReadFile(m_program / "DataSource" / "Extra.xml"), "<source/>");
  EXPECT_EQ(Starts(1), "new\n");
}

TEST_F(UpdaterTest, AFailedInstallSaysWhyAndStartsTheOldProgram) {
  // Equals the version in the installed UPDATE.ini, and an equal version does not count as newer.
  WriteSignedPackage(m_package, NewPackage("1.0.0"));
  const std::string before = Digest();
  EXPECT_EQ(RunWithPackage(), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(QString::fromStdU16String(m_boxes[0].text).indexOf("not newer"), -1);
  EXPECT_EQ(m_boxes[0].caption, quorzad::kStringTitle);
  // The mask keeps only the icon bits, so the box's buttons do not matter here.
  EXPECT_EQ(m_boxes[0].type & 0xF0, MB_ICONERROR);
  EXPECT_EQ(Digest(), before);
  EXPECT_EQ(Starts(1), "old\n");
}

TEST_F(UpdaterTest, WithoutTheLaunchSwitchNothingIsStarted) {
  WriteSignedPackage(m_package, NewPackage());
  EXPECT_EQ(RunWithPackage(u""), 0);
  EXPECT_EQ(ReadFile(m_program / "QuorNew.so"), "new component");
  // The script's first echo creates the record, so its absence means that no program, old or new,
  // has written a start.
  EXPECT_FALSE(fs::exists(m_record));
}

TEST_F(UpdaterTest, AnUnsignedPackageIsRefused) {
  // Plain WriteFile leaves out the .sig file that WriteSignedPackage would add.
  WriteFile(m_package, NewPackage());
  const std::string before = Digest();
  EXPECT_EQ(RunWithPackage(), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(QString::fromStdU16String(m_boxes[0].text).indexOf("signature"), -1);
  EXPECT_EQ(Digest(), before);
  EXPECT_EQ(Starts(1), "old\n");
}

// The cases are, in order: no program to wait for, an empty package, neither package nor feed, no
// arguments, an empty feed and a process id that is not a number. Exit code 2 sets them apart from
// a failed install, which gives 1.
TEST_F(UpdaterTest, RefusedParametersShowMessage301) {
  const std::u16string waitFor = WaitForSwitch();
  for (const std::u16string& arguments :
       {std::u16string(u"/Package:/tmp/p.tar.gz"), u"/Package: " + waitFor, waitFor, std::u16string(),
        u"/Feed: " + waitFor, u"/Package:/tmp/p.tar.gz /WaitPid:abc " + waitFor}) {
    m_boxes.clear();
    EXPECT_EQ(Run(arguments), 2) << QString::fromStdU16String(arguments).toStdString();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, quorzad::kStringBadParameters);
    EXPECT_EQ(m_boxes[0].caption, quorzad::kStringTitle);
    EXPECT_EQ(m_boxes[0].type & 0xF0, MB_ICONWARNING);
  }
}

}  // namespace
