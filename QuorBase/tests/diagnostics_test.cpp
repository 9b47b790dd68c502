// The process-wide message-box hook that components without a window use.
#include <gtest/gtest.h>

#include <string>

#include "platform/diag.h"

namespace {

// The tests put a hook or sink into process-wide state, trigger output and compare what arrived.
// BoxRecorder travels as the context pointer and answers IDNO, which MessageBoxW without a hook
// never returns, so a bypassed hook fails the test.
struct BoxRecorder {
  std::u16string text, caption;
  UINT type = 0;
  static int Hook(void* context, HWND, const char16_t* text, const char16_t* caption, UINT type) {
    auto* self = static_cast<BoxRecorder*>(context);
    self->text = text;
    self->caption = caption;
    self->type = type;
    return IDNO;
  }
};

TEST(MessageBox, HookReceivesTheBoxAndAnswers) {
  BoxRecorder recorder;
  QuorSetMessageBoxHook(&BoxRecorder::Hook, &recorder);
  EXPECT_EQ(MessageBoxW(nullptr, u"Server too old", u"Kestrune", MB_YESNO | MB_ICONWARNING), IDNO);
  EXPECT_EQ(recorder.text, u"Server too old");
  EXPECT_EQ(recorder.caption, u"Kestrune");
  EXPECT_EQ(recorder.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  // The hook outlives this test, so it is cleared before the local recorder it points to goes
  // away.
  QuorSetMessageBoxHook(nullptr, nullptr);
}

TEST(MessageBox, DefaultAnswersTheFirstButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // These answers hold only with no hook installed.
  const Case cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO, IDYES}, {MB_YESNOCANCEL, IDYES},
                        {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer);
}

TEST(DebugOutput, SinkGetsOneLineWithoutTrailingNewline) {
  std::u16string got;
  // Appending instead of assigning makes a second sink call show up as extra text.
  QuorSetDebugSink([](void* c, const char16_t* line) { *static_cast<std::u16string*>(c) += line; }, &got);
  plat::DebugPrint(u"CThing::Method failed: %d\n", 5);
  QuorSetDebugSink(nullptr, nullptr);
  EXPECT_EQ(got, u"CThing::Method failed: 5");
}

}  // namespace
