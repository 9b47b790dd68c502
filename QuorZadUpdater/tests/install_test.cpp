// Installing packages over a program folder: what a good package changes and
// keeps, and that every refused package leaves the folder as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FolderSwap.h"
#include "PackageInstaller.h"
#include "TarReader.h"
#include "package_writer.h"
#include "platform/testing/unprivileged.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace quorzad_test;

namespace {

// Records what the installer reports, so that a test can compare it with the package afterwards.
// The step texts are dropped.
class NullObserver : public quorzad::InstallObserver {
public:
  void OnProduct(const quorzad::UpdateInfo& info, const std::vector<char>& icon) override {
    product = info.product + " " + info.version;
    iconBytes = icon.size();
  }
  void OnStep(std::string_view, std::string_view) override {}
  void OnProgressReset(std::int32_t total) override { resetTotal = total; }
  void OnProgressAdd(std::int32_t bytes) override { added += bytes; }

  std::string product;
  std::size_t iconBytes = 0;
  // Starts at -1 while `added` starts at 0, so a run that reports no progress at all does not pass
  // as one whose sums agree.
  std::int64_t resetTotal = -1;
  std::int64_t added = 0;
};

std::optional<quorzad::PublicKey> KeyFile(const char* name) {
  return quorzad::DecodePublicKey(ReadFile(TestDataFolder() / name));
}

// Lays out an installed program, version 1.0.0, in root/program. The package and its signature lie
// outside root, so writing them does not change the digest, while anything left beside the program
// folder does.
class InstallTest : public ::testing::Test {
protected:
  InstallTest() {
    fs::create_directories(m_program / "DataSource");
    fs::create_directories(m_program / "Components");
    WriteFile(m_program / "Kestrune", "#!/bin/sh\nold\n", 0755);
    WriteFile(m_program / "UPDATE.ini", "[Update]\nProduct=Kestrune\nVersion=1.0.0\nArchitecture=x86_64\n");
    WriteFile(m_program / "WebStore.ini", "secret=1\n", 0600);
    WriteFile(m_program / "DataSource" / "Extra.xml", "<source/>");
    WriteFile(m_program / "Components" / "QuorRTU.so", "old rtu");
    // A second name for the program's file: replacing must never write through it.
    fs::create_hard_link(m_program / "Components" / "QuorRTU.so", m_folder.Path() / "rtu-link");
  }

  // Installs the package bytes (signed with the test key unless told otherwise).
  bool Install(const std::string& bytes, std::optional<quorzad::PublicKey> key = KeyFile("test.pub")) {
    WriteSignedPackage(m_package, bytes);
    return InstallSigned(key);
  }
  // Installs whatever package and signature are on disk now. Tests that need the two to disagree,
  // or want to install the same package again, write the files themselves and call this in place
  // of Install.
  bool InstallSigned(std::optional<quorzad::PublicKey> key = KeyFile("test.pub")) {
    const quorzad::InstallRequest request{m_package, m_package.string() + ".sig", m_program, key, "x86_64"};
    // Cleared so that the text of an earlier refusal in the same test cannot satisfy a later
    // check.
    m_error.clear();
    return quorzad::InstallPackage(request, m_observer, m_error);
  }
  // The folder beside the program, so a left staging folder shows too.
  std::string Digest() const { return TreeDigest(m_folder.Path() / "root"); }

  // Must stay declared before the two paths: members are initialized in the order of their
  // declaration, and both paths are built from this one.
  TempFolder m_folder;
  fs::path m_program = m_folder.Path() / "root" / "program";
  fs::path m_package = m_folder.Path() / "Kestrune-1.1.0-linux-x86_64.tar.gz";
  NullObserver m_observer;
  std::string m_error;
};

// One package with the ordinary variations: a replaced file, a new one, a path starting with "./",
// an icon and a long path. The long file name has 124 bytes, more than the 100 of a ustar name
// field, and can't be split at a slash, so it needs a pax header.
const std::vector<TarEntry> kGoodPackage = {
    Info("1.1.0", "x86_64", "icons/kestrune.png"),
    Folder("Components/"),
    File("Components/QuorRTU.so", "new rtu", 0755),
    File("Components/QuorNew.so", "brand new", 0755),
    File("./Kestrune", "#!/bin/sh\nnew\n", 0755),
    File("icons/kestrune.png", "\x89PNG not really"),
    PaxFile("Data/Themes/" + std::string(120, 'l') + ".ktp", "long name"),
};

TEST_F(InstallTest, AGoodPackageReplacesItsFilesAndKeepsTheRest) {
  ASSERT_TRUE(Install(Gzip(Ustar(kGoodPackage)))) << m_error;
  for (const TarEntry& entry : kGoodPackage) {
    // Folder entries have no data to compare.
    if (entry.type == '0') {
      EXPECT_EQ(ReadFile(m_program / entry.name), entry.data) << entry.name;
    }
  }
  // The mask leaves the nine read, write and execute bits, so other mode bits play no part.
  EXPECT_EQ(fs::status(m_program / "Kestrune").permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(ReadFile(m_program / "WebStore.ini"), "secret=1\n");
  EXPECT_EQ(fs::status(m_program / "WebStore.ini").permissions() & fs::perms::all, static_cast<fs::perms>(0600));
  EXPECT_EQ(ReadFile(m_program / "DataSource" / "Extra.xml"), "<source/>");
  // The second name still shows the old bytes, which proves that the installer put a new file in
  // place and did not overwrite the old one's data.
  EXPECT_EQ(ReadFile(m_folder.Path() / "rtu-link"), "old rtu");
  EXPECT_EQ(m_observer.product, "Kestrune 1.1.0");
  EXPECT_EQ(m_observer.iconBytes, std::string("\x89PNG not really").size());
  // The blocks reported must add up exactly to the total announced at the start, or the progress
  // bar would stop short or run over.
  EXPECT_EQ(m_observer.added, m_observer.resetTotal);
  // Nothing is left beside the program folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_program.parent_path()), fs::directory_iterator()), 1);
}

// A package that must be refused. `bytes` is a function, so the package is built when its test
// runs and not while the program's static objects are set up.
struct Refusal {
  const char* name;
  std::function<std::string()> bytes;
  const char* reason;  // part of the error text
};

// A package that would install as it is, with `extra` behind the good members. A refusal is then
// due to the extra members or the version, and not to something else that is absent.
std::string Package(std::vector<TarEntry> extra, const std::string& version = "1.1.0") {
  std::vector<TarEntry> entries{Info(version), File("Kestrune", "new")};
  entries.insert(entries.end(), extra.begin(), extra.end());
  return Gzip(Ustar(entries));
}

// The version rows are measured against the installed 1.0.0: an equal version is refused like a
// lower one, and 0.9.12 is lower because its first part is. In the last row a good member comes
// before the bad one, so the refusal falls when there is already something to clean up.
const Refusal kRefusals[] = {
    {"SameVersion", [] { return Package({}, "1.0.0"); }, "not newer"},
    {"OlderVersion", [] { return Package({}, "0.9.12"); }, "not newer"},
    {"NoVersion", [] { return Package({}, "1.1-beta"); }, "not a dotted version"},
    {"WrongArchitecture", [] { return Gzip(Ustar({Info("1.1.0", "aarch64"), File("Kestrune", "new")})); },
     "architecture"},
    {"NoUpdateIni", [] { return Gzip(Ustar({File("Kestrune", "new")})); }, "no UPDATE.ini"},
    {"ClimbingMember", [] { return Package({File("../x", "escaped")}); }, "outside"},
    {"DeepClimbingMember", [] { return Package({File("Components/../../x", "escaped")}); }, "outside"},
    {"AbsoluteMember", [] { return Package({File("/tmp/quorzad-absolute", "escaped")}); }, "outside"},
    {"ClimbingPaxPath", [] { return Package({PaxFile("../pax", "escaped")}); }, "outside"},
    {"Symlink", [] { return Package({Special("evil", '2', "/etc/passwd")}); }, "link or special"},
    {"HardLink", [] { return Package({Special("evil", '1', "Kestrune")}); }, "link or special"},
    {"Device", [] { return Package({Special("evil", '3')}); }, "link or special"},
    {"Fifo", [] { return Package({Special("evil", '6')}); }, "link or special"},
    {"OverTheSizeCap",
     [] {
       TarEntry huge = File("huge.bin", "small");
       // The header claims 1073741825 bytes, one more than 1 GiB, while the data is five bytes
       // long: the size must be judged by the header.
       huge.declaredSize = (std::uint64_t{1} << 30) + 1;
       return Package({huge});
     },
     "1 GiB"},
    {"TruncatedGzip",
     [] {
       const std::string whole = Package({File("a.bin", std::string(200000, 'a')), File("b.bin", "b")});
       // Two thirds of the gzip bytes end before the stream's trailer, so this must be reported as
       // an early end and not taken for a short archive.
       return whole.substr(0, whole.size() * 2 / 3);
     },
     "ends in the middle"},
    {"DamagedGzip",
     [] {
       std::string whole = Package({File("a.bin", std::string(2000, 'a')), File("b.bin", "b")});
       // Flipping bits keeps the length, so the stream reads to its end and differs from the
       // truncated case.
       whole[whole.size() - 12] ^= 0x55;  // inside the last deflate block or its check sum
       return whole;
     },
     "damaged"},
    {"NotGzip", [] { return Ustar({Info("1.1.0"), File("Kestrune", "new")}); }, "not gzip"},
    {"FileOverAFolder", [] { return Package({File("Components/QuorRTU.so", "staged first"), File("DataSource", "x")}); },
     "replace a folder"},
};

// Keeps GoogleTest from printing the bytes of the struct, which holds a std::function.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class InstallRefusalTest : public InstallTest, public ::testing::WithParamInterface<Refusal> {};

// Runs one refused package through the full install. The reason is checked along with the digest,
// since a package turned down for another cause would leave the folder unchanged too.
TEST_P(InstallRefusalTest, LeavesTheFolderAsItWas) {
  const std::string before = Digest();
  EXPECT_FALSE(Install(GetParam().bytes()));
  EXPECT_NE(m_error.find(GetParam().reason), std::string::npos) << m_error;
  EXPECT_EQ(Digest(), before);
  // The digest covers just the root folder, so a file written to an absolute path needs its own
  // check.
  EXPECT_FALSE(fs::exists("/tmp/quorzad-absolute"));
  EXPECT_FALSE(fs::exists(m_program.parent_path() / "x"));
}

INSTANTIATE_TEST_SUITE_P(Packages, InstallRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through the ways a signature can fail, from none at all to a build without a key. Each step
// changes the files left by the one before, so the order matters, and a single digest at the end
// covers them all.
TEST_F(InstallTest, RefusesPackagesWithoutAValidSignature) {
  const std::string before = Digest();
  const std::string good = Package({});

  // Written without a signature; this must come first, while there is no ".sig" file from a later
  // step.
  WriteFile(m_package, good);
  EXPECT_FALSE(InstallSigned());
  EXPECT_NE(m_error.find("no readable signature"), std::string::npos) << m_error;

  // Leaves a valid signature over another package; the next line then replaces the package alone.
  WriteSignedPackage(m_package, Package({File("other", "bytes")}));
  WriteFile(m_package, good);  // the signature is over other bytes
  EXPECT_FALSE(InstallSigned());
  EXPECT_NE(m_error.find("does not match"), std::string::npos) << m_error;

  // Text that isn't base64 is told apart from a signature that decodes but does not fit.
  WriteFile(m_package.string() + ".sig", "not base64 at all!");
  EXPECT_FALSE(InstallSigned());
  EXPECT_NE(m_error.find("malformed"), std::string::npos) << m_error;

  // Signed with the test key, installed by a build that trusts another key, or none.
  EXPECT_FALSE(Install(good, KeyFile("other-release.pub")));
  EXPECT_NE(m_error.find("does not match"), std::string::npos) << m_error;
  // Without a key nothing can be installed, however well the package is signed.
  EXPECT_FALSE(Install(good, std::nullopt));
  EXPECT_NE(m_error.find("no publisher key"), std::string::npos) << m_error;
  EXPECT_EQ(Digest(), before);
}

// The member's path has no ".." and looks harmless as text, so the refusal has to come from
// looking at the folder on disk: "Linked" is a link where a folder is needed.
TEST_F(InstallTest, NeverWritesThroughALinkOfTheProgramFolder) {
  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), m_program / "Linked");
  const std::string before = Digest();
  EXPECT_FALSE(Install(Package({File("Linked/evil", "through the link")})));
  EXPECT_NE(m_error.find("not a folder"), std::string::npos) << m_error;
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  EXPECT_EQ(Digest(), before);
}

// Installs the same package twice. The second attempt is refused because the first one also
// replaced UPDATE.ini, which is where the installed version is read from.
TEST_F(InstallTest, TheInstalledVersionRisesWithThePackage) {
  ASSERT_TRUE(Install(Package({File("Components/QuorRTU.so", "new rtu")}))) << m_error;
  EXPECT_EQ(ReadFile(m_program / "Components" / "QuorRTU.so"), "new rtu");
  EXPECT_EQ(ReadFile(m_program / "UPDATE.ini").find("Version=1.1.0") != std::string::npos, true);
  // The installed UPDATE.ini now holds 1.1.0, so the same package is refused.
  EXPECT_FALSE(InstallSigned());
  EXPECT_NE(m_error.find("not newer"), std::string::npos) << m_error;
}

TEST_F(InstallTest, AFolderTheUserCannotWriteIsLeftAlone) {
  // Root may write anywhere: the check runs as an ordinary user in a child.
  const std::string before = Digest();
  WriteSignedPackage(m_package, Package({}));
  // As root the child becomes another user; otherwise the folder becomes read-only.
  const bool root = geteuid() == 0;
  // Mode 0555 lets the user list and read the folder but not create, rename or remove anything in
  // it.
  if (!root) fs::permissions(m_program, static_cast<fs::perms>(0555));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would fail. Code 3 tells a
    // failed change of user apart from a wrong install result, which gives 1.
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    NullObserver observer;
    std::string error;
    const quorzad::InstallRequest request{m_package, m_package.string() + ".sig", m_program,
                                          KeyFile("test.pub"), "x86_64"};
    const bool installed = quorzad::InstallPackage(request, observer, error);
    // _exit ends the child without running destructors or GoogleTest's own ending, which belong to
    // the parent. Code 0 needs both the refusal and the expected reason.
    _exit(!installed && error.find("cannot be changed") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Put back before the checks below, since a failed ASSERT leaves the test at once and the folder
  // would stay read-only.
  fs::permissions(m_program, static_cast<fs::perms>(0755));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Digest(), before);
}

// Plays the program folder's owner (uid 65534) while root installs: every
// folder that user can rename below `parent` becomes a link to `outside`.
// Answers how many were swapped.
int SwapFoldersForLinks(const fs::path& parent, const fs::path& outside) {
  // Runs as the other user, so the file system itself decides which folders can be renamed. Errors
  // are skipped, because most of them just mean that a folder is out of that user's reach.
  return kestrune::testing::RunUnprivileged([&] {
    // The folders are gathered first and renamed afterwards, so the walk does not run over a tree
    // that is changing under it.
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(parent, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      // Left by an earlier call, as the hook runs many times: these are neither entered nor moved
      // a second time.
      if (it->path().extension() == ".moved") {
        // The link test comes first because is_directory follows links and would take a link
        // already planted for a folder.
        it.disable_recursion_pending();
      } else if (!it->is_symlink(ec) && it->is_directory(ec)) {
        folders.push_back(it->path());
      }
    }
    int swapped = 0;
    // Deepest first, so a moved folder does not take its subfolders along.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      // A successful rename clears `ec`, so the link is made just after a rename that worked, and
      // a folder counts when both steps did.
      fs::rename(*folder, folder->string() + ".moved", ec);
      if (!ec) fs::create_directory_symlink(outside, *folder, ec);
      if (!ec) ++swapped;
    }
    // The cap costs nothing, as the caller asks only whether the sum is above zero.
    return std::min(swapped, 100);
  });
}

// Root updates a folder that uid 65534 owns (in the second case the folder
// beside it too), and between every two steps on the file system that user
// turns each folder it can reach into a link to a folder open to all: root
// writes nothing there, whether the update then succeeds or is refused.
class InstallAsRootTest : public InstallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InstallAsRootTest, TheFolderOwnerCannotRedirectTheWrites) {
  if (geteuid() != 0) GTEST_SKIP() << "plays the folder's owner from root";
  const fs::path parent = m_program.parent_path();
  // With the parent owned too, the user can also rename the program folder itself and whatever the
  // installer puts beside it.
  ChownTree(GetParam() ? parent : m_program, kestrune::testing::kUnprivilegedId);
  TempFolder outside;
  // Open to all, so a write that follows a link would succeed and show up here, whichever user
  // makes it.
  fs::permissions(outside.Path(), fs::perms::all);
  int swapped = 0;
  quorzad::SetFolderStepHookForTesting([&] { swapped += SwapFoldersForLinks(parent, outside.Path()); });
  // The result is ignored on purpose: both an installed and a refused update are fine as long as
  // nothing lands in `outside`.
  Install(Gzip(Ustar(kGoodPackage)));
  // The hook refers to local variables of this test, so it must be gone before they are.
  quorzad::SetFolderStepHookForTesting(nullptr);
  // Without a single swap the empty folder below would prove nothing.
  EXPECT_GT(swapped, 0) << "the other user changed nothing";
  EXPECT_TRUE(fs::is_empty(outside.Path())) << m_error;
}

INSTANTIATE_TEST_SUITE_P(Owners, InstallAsRootTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "FolderAndParent" : "Folder");
});

// After an update run as root, what it made belongs to the folder's owner,
// with the modes the folders had.
TEST_F(InstallTest, AsRootTheUpdatedFolderKeepsItsOwnerAndModes) {
  if (geteuid() != 0) GTEST_SKIP() << "hands the folder to another user from root";
  // Two modes unlike the usual 0755, so that folders made afresh with a default mode would be
  // noticed.
  fs::permissions(m_program / "DataSource", static_cast<fs::perms>(0750));
  fs::permissions(m_program, static_cast<fs::perms>(0775));
  ChownTree(m_program, kestrune::testing::kUnprivilegedId);
  ASSERT_TRUE(Install(Gzip(Ustar(kGoodPackage)))) << m_error;
  struct stat info {};
  ASSERT_EQ(lstat(m_program.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kestrune::testing::kUnprivilegedId);
  // The mask drops the file type from st_mode and keeps the permission bits along with
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0775u);
  // The walk covers old and new entries alike; lstat looks at an entry itself, not at what a link
  // points to.
  for (const auto& entry : fs::recursive_directory_iterator(m_program)) {
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kestrune::testing::kUnprivilegedId) << entry.path();
    EXPECT_EQ(info.st_gid, kestrune::testing::kUnprivilegedId) << entry.path();
  }
  EXPECT_EQ(fs::status(m_program / "DataSource").permissions(), static_cast<fs::perms>(0750));
  // No member of the package names this folder; it is made for the long-named file below it and
  // gets 0755.
  EXPECT_EQ(fs::status(m_program / "Data" / "Themes").permissions(), static_cast<fs::perms>(0755));
}

// An empty path and nothing mean different things: "./" is the folder itself and is accepted,
// while "" is refused. "a/../b" is refused although it would end up inside, as any ".." part is
// enough.
TEST(SafeMemberPath, KeepsMembersInsideTheFolder) {
  EXPECT_EQ(quorzad::SafeMemberPath("a/b.txt"), fs::path("a/b.txt"));
  EXPECT_EQ(quorzad::SafeMemberPath("./a//b/"), fs::path("a/b"));
  EXPECT_EQ(quorzad::SafeMemberPath("./"), fs::path());
  EXPECT_EQ(quorzad::SafeMemberPath("a/../b"), std::nullopt);
  EXPECT_EQ(quorzad::SafeMemberPath(".."), std::nullopt);
  EXPECT_EQ(quorzad::SafeMemberPath("/a"), std::nullopt);
  EXPECT_EQ(quorzad::SafeMemberPath(""), std::nullopt);
}

// The name's first byte is changed after the header's sum was made, from 'a' to 'b', which puts
// the sum off by one. Compression comes after the change, so the gzip layer is intact and the
// error must come from the header check.
TEST(TarReader, RefusesDamagedHeaders) {
  TempFolder folder;
  std::string tar = Ustar({File("a", "x")});
  tar[0] = 'b';  // the check sum no longer matches
  WriteFile(folder.Path() / "p.tar.gz", Gzip(tar));
  quorzad::TarReader reader(folder.Path() / "p.tar.gz");
  quorzad::TarMember member;
  EXPECT_EQ(reader.Next(member), quorzad::TarReader::Status::Error);
  EXPECT_NE(reader.Error().find("damaged member header"), std::string::npos);
}

}  // namespace
