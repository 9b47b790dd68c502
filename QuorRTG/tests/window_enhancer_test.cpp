/*
 * Checks how the enhancer answers messages sent to a parent window on behalf of its registered
 * controls. The fixture attaches one parent and gives two controls a style each, while a third
 * stays unknown. A handled message answers S_OK and fills the result; the others must answer
 * E_NOTIMPL and leave the result alone. A debug sink collects the trace lines written along the
 * way.
 */
#include <QBrush>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "WindowEnhancer.h"
#include "platform/diag.h"
#include "platform/ui/messages.h"

namespace QuorRTG {
namespace {

constexpr char16_t kNotifyLine[] = u"CWindowEnhancer::QuorProcessWindowMessage with WM_NOTIFY";

class WindowEnhancerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The lambda captures nothing so that it can serve as a plain function pointer; the fixture
    // travels as the context.
    QuorSetDebugSink([](void* context, const char16_t* line) { static_cast<WindowEnhancerTest*>(context)->lines.push_back(line); },
                     this);
    enhancer.Attach(&parent);
    enhancer.SetControlStyle(&list, WESTYLE_NOCUSTOMDRAW);
    enhancer.SetControlStyle(&edit, WESTYLE_WHITEEDIT);
  }
  // The sink holds a pointer to this fixture, so it must be removed before the fixture is
  // destroyed.
  void TearDown() override { QuorSetDebugSink(nullptr, nullptr); }

  HRESULT Notify(HWND window, HWND from, UINT code, LRESULT* result) {
    // The record lives on the stack and is valid just for the length of the call.
    NMHDR header{from, 0, code};
    return enhancer.QuorProcessWindowMessage(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), result);
  }

  // The widgets serve as identities and have no parent and child relation in Qt. Standing before
  // the enhancer, they are destroyed after it.
  QWidget parent, list, edit, other;
  CQuorObject<CWindowEnhancer> enhancer;
  std::vector<std::u16string> lines;
};

TEST_F(WindowEnhancerTest, NoCustomDrawSkipsTheControlsOwnDrawing) {
  LRESULT result = -1;
  EXPECT_EQ(Notify(&parent, &list, NM_CUSTOMDRAW, &result), S_OK);
  EXPECT_EQ(result, CDRF_SKIPDEFAULT);
  EXPECT_EQ(lines, std::vector<std::u16string>{kNotifyLine});
}

TEST_F(WindowEnhancerTest, WhiteEditPaintsBlackOnTransparentOverWhite) {
  QImage surface(4, 4, QImage::Format_ARGB32);
  QPainter dc(&surface);
  // Red and opaque differ from the expected state, so the checks below prove that the handler
  // changed both.
  dc.setPen(Qt::red);
  dc.setBackgroundMode(Qt::OpaqueMode);
  LRESULT result = 0;
  ASSERT_EQ(enhancer.QuorProcessWindowMessage(&parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc),
                                              reinterpret_cast<LPARAM>(&edit), &result),
            S_OK);
  EXPECT_EQ(dc.pen().color(), QColor(Qt::black));
  EXPECT_EQ(dc.backgroundMode(), Qt::TransparentMode);
  // The message result carries the address of the background brush; the test reads it and does not
  // free it.
  const auto* brush = reinterpret_cast<const QBrush*>(result);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->color(), QColor(Qt::white));
}

TEST_F(WindowEnhancerTest, EverythingElseIsLeftToTheCaller) {
  struct Case {
    const char* what;
    HWND window;
    UINT message;
    HWND control;
  };
  const Case cases[] = {
      {"white edit gets no static colours", &parent, WM_CTLCOLORSTATIC, &edit},
      {"no-custom-draw control gets no edit colours", &parent, WM_CTLCOLOREDIT, &list},
      {"control without an entry", &parent, WM_CTLCOLOREDIT, &other},
      {"window other than the parent", &other, WM_CTLCOLOREDIT, &edit},
      {"other message", &parent, WM_COMMAND, &edit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value unlike any real answer, to show that a declined message writes nothing.
    LRESULT result = 7;
    EXPECT_EQ(enhancer.QuorProcessWindowMessage(c.window, c.message, 0, reinterpret_cast<LPARAM>(c.control), &result),
              E_NOTIMPL);
    EXPECT_EQ(result, 7);
  }
  LRESULT result = 7;
  EXPECT_EQ(Notify(&parent, &edit, NM_CUSTOMDRAW, &result), E_NOTIMPL) << "custom draw of a white edit";
  EXPECT_EQ(Notify(&parent, &list, NM_CUSTOMDRAW - 1, &result), E_NOTIMPL) << "another notification code";
  EXPECT_EQ(Notify(&other, &list, NM_CUSTOMDRAW, &result), E_NOTIMPL) << "notification to another window";
  EXPECT_EQ(enhancer.QuorProcessWindowMessage(&parent, WM_NOTIFY, 0, 0, &result), E_NOTIMPL) << "no record";
  // The four are the three Notify calls and the one without a record; the table above sends no
  // WM_NOTIFY.
  EXPECT_EQ(lines.size(), 4u) << "every WM_NOTIFY writes the line, whatever the window";
}

TEST_F(WindowEnhancerTest, DetachAndRemoveEndTheHandling) {
  LRESULT result = 0;
  enhancer.RemoveControl(&list);
  EXPECT_EQ(Notify(&parent, &list, NM_CUSTOMDRAW, &result), E_NOTIMPL);
  const int data[] = {1, 2, 3};
  // Giving the removed control data again must not bring its former style back.
  EXPECT_EQ(enhancer.SetControlData(&list, data, 3), S_OK);
  EXPECT_EQ(Notify(&parent, &list, NM_CUSTOMDRAW, &result), E_NOTIMPL) << "data alone gives no style";
  EXPECT_EQ(enhancer.SetControlData(&list, nullptr, 2), E_FAIL);

  // The edit control keeps its style, so the refusal comes from the missing parent window.
  enhancer.Detach();
  EXPECT_EQ(enhancer.QuorProcessWindowMessage(&parent, WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(&edit), &result),
            E_NOTIMPL);
}

}  // namespace
}  // namespace QuorRTG
