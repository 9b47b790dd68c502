// The download through the feed, end to end against a local server.
#include <gtest/gtest.h>

#include "FeedDownload.h"
#include "UpdateInfo.h"
#include "moniker_http_server.h"
#include "updater_fixture.h"

namespace fs = std::filesystem;
using namespace quorzad_test;
using moniker_test::HttpAnswer;
using moniker_test::Ok;
using moniker_test::Status;

namespace {

// Adds a local HTTP server to the updater fixture. A test first sets the server's answers, then
// runs the updater with the feed's address, and last looks at the program folder, the message
// boxes and the requests received.
class DownloadTest : public UpdaterTest {
protected:
  // The older item stands first, so taking simply the first one would ask for /old.tar.gz. The
  // package's path stays the same whatever `version` is; only the attribute changes.
  void ServeFeed(const QString& version = "1.1.0") {
    m_server.Answer("/products/appcast.xml",
                    Ok(QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                                  "<item><enclosure url=\"") +
                       m_server.Url("/old.tar.gz").toUtf8() +
                       "\" version=\"0.9\"/></item>"
                       "<item><enclosure url=\"" +
                       m_server.Url("/Kestrune-1.1.0.tar.gz").toUtf8() + "\" version=\"" + version.toUtf8() +
                       "\"/></item></channel></rss>"));
  }
  // The signature is made over `signatureOf` and served beside `bytes`; passing two different
  // packages therefore gives a well-formed signature that does not fit the download. The copy
  // written to m_package is there just to get its ".sig" file.
  void ServePackage(const std::string& bytes, const std::string& signatureOf) {
    m_server.Answer("/Kestrune-1.1.0.tar.gz", Ok(QByteArray::fromStdString(bytes)));
    WriteSignedPackage(m_package, signatureOf);
    m_server.Answer("/Kestrune-1.1.0.tar.gz.sig", Ok(QByteArray::fromStdString(ReadFile(m_package.string() + ".sig"))));
  }
  int RunWithFeed() {
    return Run(u"/Feed:" + m_server.Url("/products/appcast.xml").toStdU16String() + u" " + WaitForSwitch() +
               u" /LaunchAfterSetup");
  }
  // What the updater left in the temporary folder.
  std::size_t TemporaryEntries() const {
    // Zero after a run means that the download was removed again, whether the update succeeded or
    // not.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_temp), fs::directory_iterator()));
  }

  moniker_test::TestHttpServer m_server;
};

TEST_F(DownloadTest, FetchesVerifiesAndInstallsTheNewestPackage) {
  const std::string package = NewPackage();
  ServeFeed();
  ServePackage(package, package);
  EXPECT_EQ(RunWithFeed(), 0);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(ReadFile(m_program / "QuorNew.so"), "new component");
  EXPECT_EQ(Starts(1), "new\n");
  EXPECT_EQ(TemporaryEntries(), 0u);
  const auto& requests = m_server.Requests();
  // The feed, the package and its signature: a fourth request would mean that something else was
  // fetched, such as the older item.
  ASSERT_EQ(requests.size(), 3);
  EXPECT_TRUE(requests[1].startsWith("GET /Kestrune-1.1.0.tar.gz "));
}

// One way for a download to go wrong. `reason` is a part of the message that the user must see, so
// a failure for some other cause does not pass.
struct DownloadFailure {
  const char* name;
  bool badSignature;
  bool missingPackage;
  const char* reason;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const DownloadFailure& failure, std::ostream* out) { *out << failure.name; }

// The fixture below it takes no parameter, so the parameter comes in through WithParamInterface.
class DownloadFailureTest : public DownloadTest, public ::testing::WithParamInterface<DownloadFailure> {};

TEST_P(DownloadFailureTest, TouchesNothingAndStartsTheOldProgram) {
  const std::string package = NewPackage();
  ServeFeed();
  // The signature of the 1.2.0 package is valid for its own bytes but not for the 1.1.0 bytes
  // served.
  ServePackage(package, GetParam().badSignature ? NewPackage("1.2.0") : package);
  // This must follow ServePackage, which sets an answer for the same path.
  if (GetParam().missingPackage) m_server.Answer("/Kestrune-1.1.0.tar.gz", Status("404 Not Found"));
  const std::string before = Digest();
  EXPECT_EQ(RunWithFeed(), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(QString::fromStdU16String(m_boxes[0].text).indexOf(GetParam().reason), -1)
      << QString::fromStdU16String(m_boxes[0].text).toStdString();
  EXPECT_EQ(Digest(), before);
  // The run fails with code 1, yet the user is not left without a program: the untouched old one
  // is started.
  EXPECT_EQ(Starts(1), "old\n");
  EXPECT_EQ(TemporaryEntries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloadFailureTest,
                         ::testing::Values(DownloadFailure{"BadSignature", true, false, "signature does not match"},
                                           DownloadFailure{"MissingPackage", false, true, "cannot be downloaded"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateUrl, OnlyHttpsOrLoopbackHttp) {
  const std::pair<const char*, bool> cases[] = {
      {"https://updates.example.org/products/appcast.xml", true},
      {"http://127.0.0.1:8080/appcast.xml", true},
      {"http://127.3.4.5/appcast.xml", true},
      {"http://localhost/appcast.xml", true},
      {"http://[::1]:99/appcast.xml", true},
      {"http://updates.example.org/products/appcast.xml", false},
      {"http://10.0.0.1/appcast.xml", false},
      {"ftp://updates.example.org/appcast.xml", false},
      {"file:///tmp/appcast.xml", false},
      {"https:///nohost", false},
  };
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(quorzad::IsAllowedUpdateUrl(QUrl(QString::fromUtf8(url))), allowed) << url;
  }
}

// Versions are compared part by part as numbers, so 1.10 beats 1.9 and 1.2 although it sorts below
// them as text. The item with version "latest" is passed over and does not spoil the rest of the
// feed.
TEST(Appcast, TakesTheNewestUsableItem) {
  std::string error;
  const auto item = quorzad::ParseAppcast(
      "<rss><channel>"
      "<item><enclosure url=\"https://h/a-1.2.tar.gz\" version=\"1.2\"/></item>"
      "<item><enclosure url=\"https://h/b-1.10.tar.gz\" version=\"1.10\" signature=\"https://h/sigs/b.sig\"/></item>"
      "<item><enclosure url=\"https://h/c.tar.gz\" version=\"latest\"/></item>"
      "<item><enclosure url=\"https://h/d-1.9.tar.gz\" version=\"1.9\"/></item>"
      "</channel></rss>",
      error);
  ASSERT_TRUE(item) << error;
  EXPECT_EQ(item->version, "1.10");
  EXPECT_EQ(item->package.toString(), "https://h/b-1.10.tar.gz");
  EXPECT_EQ(item->signature.toString(), "https://h/sigs/b.sig");

  // Without a signature attribute the address is the package's own with ".sig" added.
  const auto defaulted = quorzad::ParseAppcast(
      "<rss><channel><item><enclosure url=\"https://h/a.tar.gz\" version=\"2\"/></item></channel></rss>", error);
  ASSERT_TRUE(defaulted);
  EXPECT_EQ(defaulted->signature.toString(), "https://h/a.tar.gz.sig");

  // A well-formed feed without items is an error as well, with its own text, and not a quiet
  // "nothing to do".
  EXPECT_FALSE(quorzad::ParseAppcast("<rss><channel/></rss>", error));
  EXPECT_EQ(error, "The update feed names no package.");
  EXPECT_FALSE(quorzad::ParseAppcast("not xml <", error));
}

TEST_F(DownloadTest, TheBuiltUpdatePackageInstallsOverAnInstalledCopy) {
  // The package that update-package made from an install into its stage
  // folder; a copy of that install, one version older, is updated.
  const fs::path stage = KESTRUNE_UPDATE_STAGE;
  const fs::path package = KESTRUNE_UPDATE_PACKAGE;
  const fs::path installed = m_folder.Path() / "installed" / "program";
  fs::create_directories(installed.parent_path());
  // Hard links save copying the install, but each file then shares its data with the stage: an
  // update that wrote into existing files would change the stage as well.
  fs::copy(stage, installed, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  fs::remove(installed / "UPDATE.ini");  // a link to the stage's file: replaced, not written through
  WriteFile(installed / "UPDATE.ini", "[Update]\nVersion=0.0.1\n");
  // This file is not from the stage, so it must come through the update unchanged.
  WriteFile(installed / "WebStore.ini", "secret=1\n", 0600);
  // The feed announces the version that the built package itself carries, read from the stage; the
  // installed copy's 0.0.1 lies below it.
  ServeFeed(QString::fromStdString(quorzad::ParseUpdateInfo(ReadFile(stage / "UPDATE.ini")).version));
  m_server.Answer("/Kestrune-1.1.0.tar.gz", Ok(QByteArray::fromStdString(ReadFile(package))));
  m_server.Answer("/Kestrune-1.1.0.tar.gz.sig", Ok(QByteArray::fromStdString(ReadFile(package.string() + ".sig"))));

  const std::u16string waitFor = QString::fromStdString((installed / "Kestrune").string()).toStdU16String();
  EXPECT_EQ(Run(u"/Feed:" + m_server.Url("/products/appcast.xml").toStdU16String() + u" /WaitFor:" + waitFor), 0);
  EXPECT_TRUE(m_boxes.empty());
  std::size_t files = 0;
  // The stage is the measure: each regular file in it must be in the installed copy with the same
  // bytes and permissions.
  for (const auto& entry : fs::recursive_directory_iterator(stage)) {
    if (!entry.is_regular_file()) continue;
    const fs::path copy = installed / entry.path().lexically_relative(stage);
    EXPECT_EQ(fs::status(copy).permissions(), entry.status().permissions()) << copy;
    EXPECT_TRUE(ReadFile(copy) == ReadFile(entry.path())) << copy;
    ++files;
  }
  // Without this an empty stage would pass, as the loop would compare nothing.
  EXPECT_GT(files, 5u);
  EXPECT_EQ(ReadFile(installed / "WebStore.ini"), "secret=1\n");
}

TEST_F(DownloadTest, AFeedOverPlainHttpToAnotherHostIsRefused) {
  const std::string before = Digest();
  EXPECT_EQ(Run(u"/Feed:http://updates.example.org/appcast.xml " + WaitForSwitch()), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(QString::fromStdU16String(m_boxes[0].text).indexOf("not https"), -1);
  EXPECT_EQ(Digest(), before);
  // The address is turned down before anything is sent. The local server stays unasked as well.
  EXPECT_TRUE(m_server.Requests().isEmpty());
}

}  // namespace
