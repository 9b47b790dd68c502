// The open procedure with a scripted dialog pool, scripted layers and the
// real options store: the connection loop's rounds, logins, creation of a new
// library, failure messages and what stays as it was after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "LibraryOpener.h"
#include "frame_test_support.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/testing/temp_folder.h"

namespace kestrunefrm::test {
namespace {

// Drives CLibraryOpener through layers with scripted answers: the ones made by makeProbe and the
// published one. A text is tried on a probe first and reaches the published layer after the probe
// has accepted it, so an empty published.opens means that the layer in use was not touched. Each
// test sets the dialog answers and typed texts beforehand, then reads the outcome from the
// recorded opens, hook calls, message boxes and the options store. That store is shared by the
// whole suite, so SetUp puts back the cells the tests depend on.
constexpr char16_t kText[] = u"host='/run/pg' dbname='lib'";

// Builds the expected message from the same resource text as the opener, with the file's path
// filled in, so the tests do not depend on the wording.
std::u16string LoginFileMessage(unsigned id, const std::filesystem::path& file) {
  std::u16string text;
  plat::Format(text, ResString(id), file.u16string().c_str());
  return text;
}

// The message of a server that does not answer, naming it.
std::u16string Unreachable(const char16_t* server) {
  std::u16string text;
  plat::Format(text, ResString(3065), server);
  return text;
}

// Appends a word for each hook to one string, so a single comparison checks which hooks ran and in
// what order. onRestart lets a test look at the options store at the moment of the restart.
class RecordingHooks final : public LibraryOpenHooks {
public:
  void StopWorkers() override { calls += u"stop "; }
  void RestartServer() override {
    calls += u"restart ";
    if (onRestart) onRestart();
  }
  void AfterOpen() override { calls += u"after "; }
  void ClearViews() override { calls += u"clear "; }
  std::u16string calls;
  std::function<void()> onRestart;
};

// One options store serves the suite, while layers, dialogs, hooks and the opener are new for each
// test.
class OpenerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    UsePrivateFolders();
    // release() hands the reference to the raw static pointer, so TearDownTestSuite has to release
    // it.
    info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo").release();
  }
  static void TearDownTestSuite() { info->Release(); }

  void SetUp() override {
    SetBufferText(info, InfoBufferOption::LoginCredentials, u"");
    SetBufferText(info, InfoBufferOption::LastConnectionString, kText);
    // IntCell gives access to the stored cell itself, so assigning to it changes the option.
    IntCell(info, InfoIntOption::ReadOnly) = 0;
    IntCell(info, InfoIntOption::LibraryOpen) = 0;
    // Both layers accept any text unless a test replaces the answer. The layers hold a pointer to
    // their script, so a change made after SetUp still takes effect.
    probe.answer = [](const std::u16string&) { return OPEN_OK; };
    published.answer = [](const std::u16string&) { return OPEN_OK; };
    publishedLayer = MakeScriptedLayer(&published);
    LibraryOpenContext context;
    context.resources = Resources();
    context.info = info;
    context.dialogs = &dialogs;
    context.layer = publishedLayer.get();
    // Probes made later in the same test share one script, so probe.opens collects their texts in
    // order.
    context.makeProbe = [this] { return MakeScriptedLayer(&probe); };
    context.hooks = &hooks;
    opener = std::make_unique<CLibraryOpener>(std::move(context));
  }

  static IKestruneInfo* info;
  LayerScript probe;
  LayerScript published;
  quor::RootPtr<IKestruneDataLayer> publishedLayer;
  ScriptedDialogs dialogs;
  RecordingHooks hooks;
  MessageBoxRecorder boxes;
  // The opener works with raw pointers to the members above. Being declared last it is destroyed
  // first, before anything it points to.
  std::unique_ptr<CLibraryOpener> opener;
};
IKestruneInfo* OpenerTest::info = nullptr;

TEST_F(OpenerTest, CancelledOrMissingConnectionDialogEndsTheLoop) {
  // 2 is the dialog's Cancel; -1 is what a dialog that could not be shown returns. Both end the
  // loop before any layer is opened.
  for (int answer : {2, -1}) {
    dialogs.answers = {answer};
    EXPECT_EQ(opener->ConnectionLoop(u""), kConnectCancelled) << answer;
  }
  EXPECT_TRUE(probe.opens.empty());
  EXPECT_TRUE(published.opens.empty());
}

TEST_F(OpenerTest, OpenWithoutLoginIsReadOnly) {
  dialogs.answers = {1};
  EXPECT_EQ(opener->ConnectionLoop(u""), OPEN_OK);
  // Without a login one probe open is enough, and the same text then goes to the published layer.
  EXPECT_EQ(probe.opens, std::vector<std::u16string>{kText});
  EXPECT_EQ(published.opens, std::vector<std::u16string>{kText});
  EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 1);
  EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 1);
  EXPECT_EQ(BufferText(info, InfoBufferOption::LastConnectionString), kText);
  // The workers are stopped before the server restarts, and AfterOpen comes last.
  EXPECT_EQ(hooks.calls, u"stop restart after ");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(OpenerTest, LoginIsCheckedOnTheProbeAndStoredWithTheText) {
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"anna\tsecret");
  // Starts from the opposite value, so the 0 expected below must have been written by the opener.
  IntCell(info, InfoIntOption::ReadOnly) = 1;
  // The data server serves pages again only once the options say how the
  // library is open: a start page asked for at once does not say read-only.
  std::vector<int> readOnlyAtRestart;
  hooks.onRestart = [&] { readOnlyAtRestart.push_back(IntCell(info, InfoIntOption::ReadOnly)); };
  dialogs.answers = {1};
  EXPECT_EQ(opener->ConnectionLoop(u""), OPEN_OK);
  EXPECT_EQ(readOnlyAtRestart, std::vector<int>{0});
  const std::u16string withLogin = std::u16string(kText) + u"\tanna\tsecret";
  // The probe is opened twice: first with the bare text to see whether a library is there, then
  // with the login joined to it by tabs. The published layer gets the text with the login.
  EXPECT_EQ(probe.opens, (std::vector<std::u16string>{kText, withLogin}));
  EXPECT_EQ(published.opens, std::vector<std::u16string>{withLogin});
  EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 0);
  // The stored text includes the login, so a later reader of LastConnectionString finds user and
  // password behind the first tab.
  EXPECT_EQ(BufferText(info, InfoBufferOption::LastConnectionString), withLogin);
}

TEST_F(OpenerTest, ScriptedStartOpensWithoutTheDialogAndFallsBackToIt) {
  // A text passed to ConnectionLoop is used at once; an empty one, as in the tests above, starts
  // with the dialog.
  EXPECT_EQ(opener->ConnectionLoop(u"host='/x'"), OPEN_OK);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 1);

  probe.answer = [](const std::u16string& text) { return text == u"host='/bad'" ? OPEN_CONNECT_FAILED : OPEN_OK; };
  // The failed start falls back to the dialog, and its Cancel ends the loop. Without an answer of
  // 2 the loop would go on with the text in the store.
  dialogs.answers = {2};
  EXPECT_EQ(opener->ConnectionLoop(u"host='/bad'"), kConnectCancelled);
  EXPECT_EQ(dialogs.shown, std::vector<UINT>{IDD_CONN});
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{Unreachable(u"/bad")});
}

// A server that does not answer at start is said so; Retry opens it once it
// answers, without the connection dialog.
TEST_F(OpenerTest, AServerThatDoesNotAnswerIsTriedAgain) {
  int tries = 0;
  // Tries 1 and 2 fail and try 3 succeeds, which gives three probe opens but two messages.
  probe.answer = [&](const std::u16string&) { return ++tries < 3 ? OPEN_CONNECT_FAILED : OPEN_OK; };
  boxes.answer = IDRETRY;
  EXPECT_EQ(opener->ConnectionLoop(u"host='/x'"), OPEN_OK);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(probe.opens.size(), 3u);
  EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{Unreachable(u"/x"), Unreachable(u"/x")}));
  EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 1);
}

TEST_F(OpenerTest, ScriptedStartLogsInWithThePrivateLoginFileOnly) {
  kestrune::testing::TempFolder folder;
  const std::filesystem::path file = folder / "login";
  // The mode of the new file depends on the umask, so each case sets its own before the file is
  // read.
  std::ofstream(file) << "admin\nS3cret\n";
  struct Case {
    std::filesystem::perms mode;
    const char16_t* login;  // what reaches the open
    std::vector<std::u16string> boxes;
  } const cases[] = {
      {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, u"admin\tS3cret", {}},
      {std::filesystem::perms::owner_read | std::filesystem::perms::group_read, u"", {LoginFileMessage(3052, file)}},
  };
  for (const Case& c : cases) {
    std::filesystem::permissions(file, c.mode);
    // The options store is not reset between the cases. The second case therefore also shows that
    // the login left by the first is gone when the file is not accepted.
    probe.opens.clear();
    boxes.texts.clear();
    EXPECT_EQ(opener->ConnectionLoop(u"host='/x'", file), OPEN_OK);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(boxes.texts, c.boxes);
    EXPECT_EQ(BufferText(info, InfoBufferOption::LoginCredentials), c.login);
    // The first character decides: an empty login starts with the terminator, so the library is
    // expected to be read-only.
    EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), *c.login ? 0 : 1);
  }
  // A login the library refuses is told as the file's, out of date; the
  // dialog follows.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Refuses the text with the login but accepts the bare one, so the failure comes from the login
  // and not from the server.
  probe.answer = [](const std::u16string& text) {
    return text.find(u"\tadmin\t") != std::u16string::npos ? OPEN_LOGIN_FAILED : OPEN_OK;
  };
  boxes.texts.clear();
  dialogs.answers = {2};
  EXPECT_EQ(opener->ConnectionLoop(u"host='/x'", file), kConnectCancelled);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{LoginFileMessage(3097, file)});
  EXPECT_EQ(dialogs.shown, std::vector<UINT>{IDD_CONN});
  probe.answer = [](const std::u16string&) { return OPEN_OK; };

  // A missing login file is reported but does not stop the start; the library opens read-only.
  boxes.texts.clear();
  EXPECT_EQ(opener->ConnectionLoop(u"host='/x'", folder / "missing"), OPEN_OK);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{LoginFileMessage(3053, folder / "missing")});
  EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 1);
}

TEST_F(OpenerTest, EmptyDatabaseWithoutLoginAsksForOne) {
  probe.answer = [](const std::u16string&) { return OPEN_NOT_INITIALISED; };
  // The first round is confirmed and finds an empty database. The message asks for a login, the
  // dialog comes back, and the second round is cancelled.
  dialogs.answers = {1, 2};
  EXPECT_EQ(opener->ConnectionLoop(u""), kConnectCancelled);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{ResString(3035)});
  EXPECT_EQ(dialogs.shown, (std::vector<UINT>{IDD_CONN, IDD_CONN}));
  EXPECT_TRUE(published.opens.empty());
}

TEST_F(OpenerTest, EmptyDatabaseWithLoginCreatesTheLibrary) {
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"MA\tpw");
  // The bare text finds an empty database; the text carrying the login creates the library.
  probe.answer = [](const std::u16string& text) {
    return text.find(u"\tMA\t") != std::u16string::npos ? OPEN_CREATED : OPEN_NOT_INITIALISED;
  };
  // One answer for the connection dialog and one for the setup dialog.
  dialogs.answers = {1, 1};
  dialogs.setup = u"pw\t/home/u/old.kdb";
  EXPECT_EQ(opener->Connect(), kOpenCreated);
  // The setup dialog's text is a password and, behind a tab, an old library's path. The path ends
  // up as the last part of the text that is opened.
  EXPECT_EQ(probe.opens.back(), std::u16string(kText) + u"\tMA\tpw\t/home/u/old.kdb");
  EXPECT_EQ(dialogs.progressWindows, 1);
  EXPECT_TRUE(boxes.texts.empty());
  // The creation runs on the probe. The published layer stays closed, and a further connect is
  // needed to open the new library.
  EXPECT_TRUE(published.opens.empty());
}

TEST_F(OpenerTest, CreationCancelledOrFailedIsReported) {
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"MA\tpw");
  probe.answer = [](const std::u16string& text) {
    return text.find(u"\tMA\t") != std::u16string::npos ? OPEN_SCHEMA_FAILED : OPEN_NOT_INITIALISED;
  };
  // The connection is confirmed but the setup dialog is cancelled, which has its own return code
  // and shows no message.
  dialogs.answers = {1, 2};
  EXPECT_EQ(opener->Connect(), kOpenSetupCancelled);
  EXPECT_TRUE(boxes.texts.empty());
  dialogs.answers = {1, 1};
  dialogs.setup = u"pw";
  // kOpenCreated is returned here although the probe answered OPEN_SCHEMA_FAILED, so the return
  // code does not tell a caller that the creation worked; the message reports the failure.
  EXPECT_EQ(opener->Connect(), kOpenCreated);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{ResString(3012)});
}

// A server that does not answer (7) is named, with the choice to try again.
TEST_F(OpenerTest, FailureCodesShowTheirMessage) {
  // Maps each code of the probe to its expected message; the empty text for 13 means that no box
  // appears. Code 7 takes the server's name from the host part of kText, so /run/pg is shown.
  const std::map<int, std::u16string> table = {
      {1, ResString(3010)}, {2, ResString(3011)}, {3, ResString(3012)}, {4, ResString(3007)},
      {5, ResString(3008)}, {6, ResString(3009)}, {7, Unreachable(u"/run/pg")}, {8, ResString(3036)},
      {9, ResString(3037)}, {13, u""}};
  for (const auto& [code, text] : table) {
    boxes.texts.clear();
    // Copies the code into the lambda, because probe.answer outlives this pass of the loop.
    probe.answer = [code = code](const std::u16string&) { return code; };
    EXPECT_EQ(opener->Open(kText, OPEN_CONNECT_FAILED), code);
    EXPECT_EQ(boxes.texts, text.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{text}) << code;
  }
  EXPECT_TRUE(published.opens.empty());
}

TEST_F(OpenerTest, RefusedReloginKeepsTheOpenLibrary) {
  ASSERT_EQ(opener->Open(kText, OPEN_CONNECT_FAILED), OPEN_OK);
  // Forgets the hooks of the first open, so the string compared below holds those of the second
  // one alone.
  hooks.calls.clear();
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"anna\twrong");
  probe.answer = [](const std::u16string& text) {
    return text.find(u"\tanna\t") != std::u16string::npos ? OPEN_LOGIN_FAILED : OPEN_OK;
  };
  EXPECT_EQ(opener->Open(u"host='/other'", OPEN_CONNECT_FAILED), OPEN_LOGIN_FAILED);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{ResString(3036)});
  // The one open is from the first call: a login refused on the probe stops before the published
  // layer and before the hooks, so running workers are not disturbed.
  EXPECT_EQ(published.opens.size(), 1u);
  EXPECT_EQ(hooks.calls, u"");
  EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 1);
  EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 1);
  EXPECT_EQ(BufferText(info, InfoBufferOption::LastConnectionString), kText);
}

// The connect command with a refused login, a server that is not there and
// a library that cannot be opened, while the administrator's session is open:
// the session's texts stay, so the user and rights read from them stay too.
TEST_F(OpenerTest, RefusedConnectKeepsTheSessionTexts) {
  const std::u16string session = std::u16string(kText) + u"\tadmin\tAdmin-pw";
  // The login is refused on the probe; a database that is no library is
  // refused before any login.
  probe.answer = [](const std::u16string& text) {
    if (text.find(u"/other") != std::u16string::npos) return OPEN_SCHEMA_FAILED;
    return text.find(u"\twrong") != std::u16string::npos ? OPEN_LOGIN_FAILED : OPEN_OK;
  };
  struct Case {
    const char* name;
    std::u16string typed;
    int code;
  };
  const Case cases[] = {{"refused login", kText, OPEN_LOGIN_FAILED},
                        {"not a library", u"host='/other' dbname='lib'", OPEN_SCHEMA_FAILED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts the session back first, since the dialog of the case before has typed over
    // these texts.
    SetBufferText(info, InfoBufferOption::LoginCredentials, u"admin\tAdmin-pw");
    SetBufferText(info, InfoBufferOption::LastConnectionString, session);
    IntCell(info, InfoIntOption::LibraryOpen) = 1;
    IntCell(info, InfoIntOption::ReadOnly) = 0;
    dialogs.answers = {1};
    // Runs as the user's typing in the dialog and overwrites both stored texts. The opener can
    // bring the session back only from what it kept before the dialog.
    dialogs.connect = [&c] {
      SetBufferText(info, InfoBufferOption::LastConnectionString, c.typed);
      SetBufferText(info, InfoBufferOption::LoginCredentials, u"admin\twrong");
    };
    EXPECT_EQ(opener->Connect(), c.code);
    EXPECT_EQ(BufferText(info, InfoBufferOption::LoginCredentials), u"admin\tAdmin-pw");
    EXPECT_EQ(BufferText(info, InfoBufferOption::LastConnectionString), session);
    EXPECT_EQ(IntCell(info, InfoIntOption::ReadOnly), 0);
    EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 1);
    EXPECT_TRUE(published.opens.empty());
  }
  // Without an open library what was typed stays, for the dialog's next round.
  IntCell(info, InfoIntOption::LibraryOpen) = 0;
  dialogs.answers = {1};
  dialogs.connect = [] { SetBufferText(info, InfoBufferOption::LoginCredentials, u"admin\twrong"); };
  EXPECT_EQ(opener->Connect(), OPEN_LOGIN_FAILED);
  // LibraryOpen decides between the two outcomes: with 1 the old texts come back, with 0 the typed
  // login stays.
  EXPECT_EQ(BufferText(info, InfoBufferOption::LoginCredentials), u"admin\twrong");
}

TEST_F(OpenerTest, LostPublishedLayerClearsTheViews) {
  // The probe still accepts the text and the published layer then fails. The workers are already
  // stopped at this point, so there is no open library to go back to.
  published.answer = [](const std::u16string&) { return OPEN_CONNECT_FAILED; };
  IntCell(info, InfoIntOption::LibraryOpen) = 1;
  EXPECT_EQ(opener->Open(kText, OPEN_CONNECT_FAILED), OPEN_CONNECT_FAILED);
  EXPECT_EQ(IntCell(info, InfoIntOption::LibraryOpen), 0);
  // clear takes the place of after, and the server is restarted in this case too.
  EXPECT_EQ(hooks.calls, u"stop restart clear ");
  // A failure of the published layer has its own message, not the one naming a server that the
  // same code gives on the probe.
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{ResString(3016)});
}

TEST_F(OpenerTest, HandOffOpensTheTextWithoutQuotes) {
  probe.answer = [](const std::u16string&) { return OPEN_CONNECT_FAILED; };
  // The length of 28 counts 20 characters with the quotes, the null and 7 more behind it. Without
  // it the string would end at the null, and the cut made by OpenHandOff would go untested.
  const std::u16string record(u"\"/home/u/my lib.kdb\"\0ignored", 28);
  EXPECT_EQ(opener->OpenHandOff(record), OPEN_CONNECT_FAILED);
  EXPECT_EQ(probe.opens, std::vector<std::u16string>{u"O|/home/u/my lib.kdb"});
  // The text names no host, so the message falls back to localhost.
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{Unreachable(u"localhost")});
}

}  // namespace
}  // namespace kestrunefrm::test
