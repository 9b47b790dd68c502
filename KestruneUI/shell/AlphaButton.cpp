/*
 * Draws an image button and makes the Back and Forward buttons from it. The pool control creates
 * the button, hands it a painter and four consecutive frame numbers, and shows it if its table row
 * has the visible style. From then on the button picks its frame anew at each paint.
 */
#include "AlphaButton.h"

#include <QPainter>

#include "ControlTable.h"
#include "PoolControl.h"
#include "QuorPtr.h"
#include "platform/ui/message.h"

namespace kestruneui {

CAlphaButton::CAlphaButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("AlphaButton"));
  setAttribute(Qt::WA_Hover);
  // The id is read at the click, not here, so the property may be set after construction.
  connect(this, &QAbstractButton::clicked, this, [this] {
    const auto id = static_cast<WORD>(property(kControlIdProperty).toUInt());
    if (parentWidget()) SendMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(this));
  });
}

void CAlphaButton::SetImages(IFramePainter* painter, const char16_t* part, int disabled, int hot, int normal,
                             int pressed) {
  m_painter = painter;
  m_part = part;
  m_disabled = disabled;
  m_hot = hot;
  m_normal = normal;
  m_pressed = pressed;
}

int CAlphaButton::CurrentFrame() const {
  // The order matters: a held button is usually under the mouse too, so pressed is tested before
  // hot.
  if (!isEnabled()) return m_disabled;
  if (isDown()) return m_pressed;
  if (underMouse()) return m_hot;
  return m_normal;
}

void CAlphaButton::paintEvent(QPaintEvent*) {
  if (!m_painter) return;
  QPainter painter(this);
  const FRAMESTATE state{1, CurrentFrame()};
  m_painter->Paint(m_part, &painter, 0, 0, width(), height(), &state);
}

namespace {

class CNavButtonControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) override {
    auto* button = new CAlphaButton(parent);
    const int first = id == ID_NAVIGATE_FORWARD ? 4 : 0;
    button->SetImages(m_painter.get(), u"NavigationBar", first, first + 1, first + 2, first + 3);
    button->setVisible((row.style & WS_VISIBLE) != 0);
    return button;
  }

private:
  // The button keeps a bare pointer to this painter, so this control must outlive it.
  quor::RootPtr<IFramePainter> m_painter = quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter");
};

}  // namespace

std::unique_ptr<CPoolControl> MakeNavButtonControl() { return std::make_unique<CNavButtonControl>(); }

}  // namespace kestruneui
