// The frame object over stand-in modules under the real module names (in a
// folder of their own beside this test): the order it makes the components
// in, what it publishes, a required component that cannot be made, and the
// order it releases them in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KestruneFrame.h"
#include "frame_test_support.h"
#include "platform/diag.h"

namespace kestrunefrm::test {
namespace {

// The debug lines of the stand-ins ("make", "refuse", "stop", "release") and of the frame.
class DebugLines {
public:
  // Registers its own address as the sink's context, so the object must not be copied or moved
  // while it lives. Create it before the frame, or the first lines are lost.
  DebugLines() { QuorSetDebugSink(&DebugLines::Sink, this); }
  // Clears the sink instead of bringing back an earlier one, so two of these must not overlap.
  ~DebugLines() { QuorSetDebugSink(nullptr, nullptr); }
  // Returns the rest of each line that starts with the prefix, in the order logged: "fake: make
  // IZlib" with prefix "fake: make " gives "IZlib".
  std::vector<std::u16string> Of(std::u16string_view prefix) const {
    std::vector<std::u16string> found;
    for (const auto& line : lines) {
      if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
    }
    return found;
  }
  // Looks anywhere in the line, for the frame's own messages, whose beginning the tests do not
  // fix.
  bool Has(std::u16string_view text) const {
    for (const auto& line : lines) {
      if (line.find(text) != std::u16string::npos) return true;
    }
    return false;
  }
  std::vector<std::u16string> lines;

private:
  // Static because the sink takes a plain function; the object comes back through the context.
  // Trailing newlines are dropped so that Of returns bare names that compare equal.
  static void Sink(void* context, const char16_t* line) {
    auto* self = static_cast<DebugLines*>(context);
    std::u16string text(line ? line : u"");
    while (!text.empty() && text.back() == u'\n') text.pop_back();
    self->lines.push_back(text);
  }
};

// Builds the frame inside the test program instead of through its module's factory. Each test ends
// its use with Release.
IKestruneFrame* NewFrame() { return static_cast<IKestruneFrame*>(QuorNewObject<CKestruneFrame, IKestruneFrame>()); }

// The position in this list matters: the failure test takes its first entries as the components
// made before a refusal. A change to the frame's order must be made here and in that test's
// counts.
const std::vector<std::u16string> kCreationOrder = {
    u"IKestruneInfo",          u"IFramePainter",       u"ISysInfo",        u"IWindowEnhancer",
    u"IKestruneTheme",         u"IKestruneClient",     u"IKestruneDlgPool", u"IKestruneDataLayer",
    u"IKestruneSQL",           u"IKestruneDataLayerHistory", u"IKestruneDataLayerInfo", u"IKestrunePipeServer",
    u"IKestruneExternalDispatch", u"IVisualStyleMan",  u"IStringUtil",     u"IZlib",
    u"IKestruneFrameNav"};

TEST(FrameModules, MakesPublishesAndReleasesInOrder) {
  UsePrivateFolders();
  // A refusal left in the environment would change the list of made components.
  unsetenv("FAKE_MODULE_REFUSE");
  DebugLines debug;
  IKestruneFrame* frame = NewFrame();
  ASSERT_EQ(frame->Initialize(), S_OK);
  EXPECT_EQ(debug.Of(u"fake: make "), kCreationOrder);
  for (const char16_t* name :
       {u"IKestruneInfo", u"IKestruneFrame", u"IFramePainter", u"ISysInfo", u"IKestruneTheme", u"IKestruneDlgPool",
        u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneDataLayerHistory", u"IKestrunePipeServer",
        u"IKestruneExternalDispatch", u"IKestruneFrameNav"}) {
    EXPECT_NE(quor::FindReference<IRoot>(name), nullptr) << QString::fromStdU16String(name).toStdString();
  }
  // Drops the start-up lines, so the checks below see just what Release causes.
  debug.lines.clear();
  frame->Release();
  // Threads first, then the components; the options store saves last.
  EXPECT_EQ(debug.Of(u"fake: stop "), (std::vector<std::u16string>{u"IKestruneItemListController", u"IKestrunePipeServer"}));
  // Not simply the creation order reversed: IKestruneFrameNav is made last but released second,
  // after IZlib. Only the exact sequence is accepted.
  EXPECT_EQ(debug.Of(u"fake: release "),
            (std::vector<std::u16string>{u"IZlib", u"IKestruneFrameNav", u"IStringUtil", u"IVisualStyleMan",
                                         u"IKestruneExternalDispatch", u"IKestruneClient", u"IKestruneDlgPool",
                                         u"IKestrunePipeServer", u"IKestruneTheme", u"IKestruneSQL",
                                         u"IKestruneDataLayerHistory", u"IKestruneDataLayerInfo", u"IKestruneDataLayer",
                                         u"IWindowEnhancer", u"ISysInfo", u"IFramePainter", u"IKestruneInfo"}));
}

TEST(FrameModules, OptionalComponentsMayBeMissing) {
  UsePrivateFolders();
  setenv("FAKE_MODULE_REFUSE", "IWindowEnhancer,IZlib,IKestruneExternalDispatch", 1);
  DebugLines debug;
  MessageBoxRecorder boxes;
  IKestruneFrame* frame = NewFrame();
  EXPECT_EQ(frame->Initialize(), S_OK);
  EXPECT_TRUE(boxes.texts.empty());
  // Refusals appear in the order the frame asks, not the order of the variable: IZlib stands
  // second there but is asked for last.
  EXPECT_EQ(debug.Of(u"fake: refuse "),
            (std::vector<std::u16string>{u"IWindowEnhancer", u"IKestruneExternalDispatch", u"IZlib"}));
  EXPECT_TRUE(debug.Has(u"optional IZlib of QuorRTU is not available"));
  frame->Release();
  unsetenv("FAKE_MODULE_REFUSE");
}

TEST(FrameModules, AMissingRequiredComponentFailsWithAMessage) {
  UsePrivateFolders();
  struct Case {
    const char* refused;
    std::u16string line;
    // Equals the zero-based place of the refused name in kCreationOrder: IKestrunePipeServer is at
    // index 11, so 11 components come before it.
    std::size_t made;  // components made before the refusal
  };
  const Case cases[] = {{"IKestrunePipeServer", u"IKestrunePipeServer of KestruneDS could not be created", 11},
                        {"IKestruneFrameNav", u"IKestruneFrameNav of KestruneCfg could not be created", 16},
                        {"IFramePainter", u"IFramePainter of QuorRTG could not be created", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    setenv("FAKE_MODULE_REFUSE", c.refused, 1);
    // Made anew for each case, so lines and boxes of the previous case cannot satisfy this one.
    DebugLines debug;
    MessageBoxRecorder boxes;
    IKestruneFrame* frame = NewFrame();
    EXPECT_EQ(frame->Initialize(), E_FAIL);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"A component of Kestrune is missing. Please reinstall Kestrune.");
    EXPECT_TRUE(debug.Has(c.line));
    const std::vector<std::u16string> made = debug.Of(u"fake: make ");
    // Also proves that the frame stops at the refusal and makes nothing after it.
    EXPECT_EQ(made, std::vector<std::u16string>(kCreationOrder.begin(), kCreationOrder.begin() + static_cast<long>(c.made)));
    debug.lines.clear();
    frame->Release();
    // Everything that was made is released again, the options store last.
    const std::vector<std::u16string> released = debug.Of(u"fake: release ");
    // After a failed start just the number of releases and the last name are fixed, not the order
    // in between.
    EXPECT_EQ(released.size(), made.size());
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.back(), u"IKestruneInfo");
  }
  unsetenv("FAKE_MODULE_REFUSE");
}

}  // namespace
}  // namespace kestrunefrm::test
