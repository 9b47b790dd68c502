// The script bridge called directly: its dispatch table, its codes, the
// messages it sends and the gate of its prompt entry.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "ExternalDispatch.h"
#include "recording_shell.h"

namespace {

using kestrunesp::CKestruneExternalDispatch;
using shelltest::PublishedShell;

// QApplication keeps a reference to argc and the argv pointer for its whole life, so they are
// members declared before app: they are initialised first and destroyed last.
struct App {
  int argc = 1;
  char name[8] = "tests";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// The bridge talks to the shell's services, so the shell is declared first and outlives it. Both
// are new for each test, while the one QApplication serves the whole suite.
class Bridge : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_app = new App; }
  static void TearDownTestSuite() { delete s_app; }

  // Invokes `name` with arguments given first to last.
  HRESULT Call(const char16_t* name, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    // The pointer is used without a matching Release; the first test shows that AddRef on this
    // object answers 1 even after GetDispatch and a successful QueryInterface.
    IDispatch* dispatch = nullptr;
    bridge.GetDispatch(&dispatch);
    DISPID id = DISPID_UNKNOWN;
    const char16_t* names[] = {name};
    // An unknown name ends here, so a mistyped method in a test shows up as DISP_E_UNKNOWNNAME and
    // not as an error from Invoke.
    if (FAILED(dispatch->GetIDsOfNames(u"", names, 1, 0, &id))) return DISP_E_UNKNOWNNAME;
    // DISPPARAMS lists arguments last to first, so {7, text, 2} is handed over as {2, text, 7}.
    // The copies are shallow and nothing here clears them: a string stays with the caller's
    // holder.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return dispatch->Invoke(id, u"", 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
  }
  // Commands are queued, so the event loop has to run before the frame has them. The result refers
  // to the live list, which keeps growing through the test.
  const std::vector<shelltest::Message>& FrameMessages() {
    QCoreApplication::processEvents();
    return shell.frame.window.messages;
  }

  static VARIANT I4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }

  static inline App* s_app = nullptr;
  PublishedShell shell;
  CQuorObject<CKestruneExternalDispatch> bridge;
};

TEST_F(Bridge, NamesResolveWithoutRegardToCase) {
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(bridge.GetDispatch(&dispatch), S_OK);
  // One call mixes a known name in lower case, an unknown one and a known one in upper case. The
  // call as a whole fails, yet the known names still get their ids, 6 and 2.
  const char16_t* names[] = {u"executeid", u"NoSuchMethod", u"IMPORTRESULT_SELECT"};
  DISPID ids[3] = {};
  EXPECT_EQ(dispatch->GetIDsOfNames(u"", names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 6);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(ids[2], 2);
  void* object = nullptr;
  EXPECT_EQ(dispatch->QueryInterface(u"IDispatch", &object), S_OK);
  EXPECT_EQ(dispatch->QueryInterface(u"IKestruneTheme", &object), E_NOINTERFACE);
  EXPECT_EQ(dispatch->AddRef(), 1u);
}

TEST_F(Bridge, CommandsReachTheFrameAfterTheCall) {
  ASSERT_EQ(Call(u"ExecuteID", {I4(40003)}), S_OK);
  EXPECT_TRUE(shell.frame.window.messages.empty());  // queued, not sent inside the call
  // Only the low 16 bits of a command id arrive: 0x12345 reaches the frame as 0x2345.
  ASSERT_EQ(Call(u"ExecuteID", {I4(0x12345)}), S_OK);
  plat::VariantHolder text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"front <cover>");
  // The last argument, 2, becomes wParam of the frame message, and the text arrives with its angle
  // brackets unchanged.
  ASSERT_EQ(Call(u"ReplaceImage", {I4(7), text, I4(2)}), S_OK);
  ASSERT_EQ(Call(u"RemoveImage", {I4(7), I4(2)}), S_OK);
  ASSERT_EQ(Call(u"OpenItemLinkMenu", {}), S_OK);
  const auto& messages = FrameMessages();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].id, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(messages[0].wParam, 40003u);
  EXPECT_EQ(messages[1].wParam, 0x2345u);
  EXPECT_EQ(messages[2].id, WM_FRAME_REPLACEIMAGE);
  EXPECT_EQ(messages[2].wParam, 2u);
  EXPECT_EQ(messages[2].text, u"front <cover>");
  EXPECT_EQ(messages[3].id, WM_FRAME_REMOVEIMAGE);
  EXPECT_EQ(messages[3].wParam, 2u);
  EXPECT_EQ(messages[4].id, WM_FRAME_ITEMLINKMENU);
}

TEST_F(Bridge, BadCallsFailAndSendNothing) {
  plat::VariantHolder word;
  word.vt = VT_BSTR;
  word.bstrVal = SysAllocString(u"abc");
  EXPECT_EQ(Call(u"ExecuteID", {}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(u"ExecuteID", {I4(1), I4(2)}), DISP_E_BADPARAMCOUNT);
  // The text "abc" has no numeric value, so converting the argument fails before any command is
  // queued.
  EXPECT_EQ(Call(u"ExecuteID", {word}), DISP_E_TYPEMISMATCH);
  IDispatch* dispatch = nullptr;
  bridge.GetDispatch(&dispatch);
  VARIANT arg = I4(1);
  // The same single argument would be accepted by position; marking it as named is what makes the
  // call to id 6, ExecuteID, fail.
  DISPID named = 0;
  DISPPARAMS withName{&arg, &named, 1, 1};
  EXPECT_EQ(dispatch->Invoke(6, u"", 0, DISPATCH_METHOD, &withName, nullptr, nullptr, nullptr), DISP_E_NONAMEDARGS);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch->Invoke(99, u"", 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  // The event loop runs once more here, so a command queued by one of the failed calls would show
  // up.
  EXPECT_TRUE(FrameMessages().empty());
}

TEST_F(Bridge, ImportResultSelectAnswersThePanesValue) {
  VARIANT state;
  VariantInit(&state);
  state.vt = VT_BOOL;
  state.boolVal = VARIANT_TRUE;
  plat::VariantHolder result;
  // Without the pane the state comes back as it was passed.
  ASSERT_EQ(Call(u"ImportResult_Select", {I4(3), state}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);
  EXPECT_TRUE(shell.pool.sent.empty());

  // The pool finds the pane by its kind and control id. The fake pane answers false while the
  // caller passes true, so the result shows which of the two came back.
  QWidget pane;
  shell.pool.windows[{CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE}] = &pane;
  shell.pool.paneAnswer = VARIANT_FALSE;
  ASSERT_EQ(Call(u"ImportResult_Select", {I4(3), state}, &result), S_OK);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  ASSERT_EQ(shell.pool.sent.size(), 1u);
  EXPECT_EQ(shell.pool.sent[0].message, 0x1407u);
  // The first argument of the call, 3, travels as wParam.
  EXPECT_EQ(shell.pool.sent[0].wParam, 3u);
}

// A prompt counts as a bridge call when its text starts with the marker; the JSON follows
// directly.
std::u16string Prompt(const char* json) { return KESTRUNE_BRIDGE_MARKER + QString::fromUtf8(json).toStdU16String(); }

TEST_F(Bridge, PromptsAreAnsweredOnlyForSystemOrigins) {
  plat::BstrHolder answer;
  // Without the marker the answer is S_FALSE and no text, even from the accepted origin.
  EXPECT_EQ(bridge.HandlePrompt(u"kestrune://dataserver", u"Your name?", answer.out()), S_FALSE);
  EXPECT_EQ(answer.get(), nullptr);
  const std::u16string call = Prompt(R"({"call":"ExecuteID","args":[40003]})");
  // The near misses matter most: the right host under another scheme, and the right scheme with
  // another host. Empty, "null" and data origins are refused as well.
  for (const char16_t* origin : {u"", u"null", u"https://dataserver", u"kestrune://elsewhere", u"data:text/html,x",
                                 u"http://127.0.0.1:8080"}) {
    EXPECT_EQ(bridge.HandlePrompt(origin, call.c_str(), answer.out()), E_ACCESSDENIED)
        << QString::fromUtf16(origin).toStdString();
  }
  EXPECT_EQ(bridge.HandlePrompt(nullptr, call.c_str(), answer.out()), E_ACCESSDENIED);
  // The refused prompts carried a valid ExecuteID call, so an empty list proves that the origin is
  // checked before the call is carried out.
  EXPECT_TRUE(FrameMessages().empty());

  ASSERT_EQ(bridge.HandlePrompt(u"kestrune://dataserver", call.c_str(), answer.out()), S_OK);
  // ExecuteID yields no value, which the answer spells as a JSON null.
  EXPECT_EQ(answer.view(), u"{\"result\":null}");
  ASSERT_EQ(FrameMessages().size(), 1u);

  // A bridge call that fails still returns S_OK from HandlePrompt; the failure code travels in the
  // JSON answer. The origin with a trailing slash is accepted too.
  const std::u16string bad = Prompt(R"({"call":"ExecuteID","args":["abc"]})");
  ASSERT_EQ(bridge.HandlePrompt(u"kestrune://dataserver/", bad.c_str(), answer.out()), S_OK);
  const QJsonObject error =
      QJsonDocument::fromJson(QString::fromStdU16String(std::u16string(answer.view())).toUtf8()).object();
  // Casting both sides to 32 unsigned bits makes the comparison independent of the sign:
  // -2147352571 and 2147614725 are the same code.
  EXPECT_EQ(static_cast<std::uint32_t>(error.value("error").toInteger()), static_cast<std::uint32_t>(DISP_E_TYPEMISMATCH));
}

TEST_F(Bridge, UpdatesAreBoundedAndGoOnlyToTheDataService) {
  plat::BstrHolder answer;
  // The body is 1,048,577 characters long, one more than 1 MiB, and its target is the data
  // service, so size is what sets this update apart.
  const std::string big = R"({"update":"kestrune://dataserver/update/?recordtype=collectionnotes","body":")" +
                          std::string(1024 * 1024 + 1, 'x') + "\"}";
  const std::u16string tooBig = Prompt(big.c_str());
  ASSERT_EQ(bridge.HandlePrompt(u"kestrune://dataserver", tooBig.c_str(), answer.out()), S_OK);
  EXPECT_NE(answer.view().find(u"\"error\""), std::u16string::npos);
  // Here the body is tiny and the target is the odd part. Both cases return S_OK and report the
  // refusal in the answer.
  const std::u16string elsewhere = Prompt(R"({"update":"https://example.org/update/","body":"<a/>"})");
  ASSERT_EQ(bridge.HandlePrompt(u"kestrune://dataserver", elsewhere.c_str(), answer.out()), S_OK);
  EXPECT_NE(answer.view().find(u"\"error\""), std::u16string::npos);
}

TEST_F(Bridge, ShimCarriesTheMarker) {
  plat::BstrHolder script;
  ASSERT_EQ(bridge.ShimScript(script.out()), S_OK);
  const QString text = QString::fromStdU16String(std::u16string(script.view()));
  // The script is a template: the placeholder has to be gone, replaced by the marker between two
  // invisible U+2063 characters.
  EXPECT_FALSE(text.contains("__MARKER__"));
  EXPECT_TRUE(text.contains(QStringLiteral("\u2063kestrune-bridge\u2063")));
}

}  // namespace
