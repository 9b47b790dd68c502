#pragma once
// An image button painted from a frame part: the disabled, pressed, hot or
// normal frame by its state. A click sends WM_COMMAND with its control id
// (the pool's "controlId" property) to its parent.
#include <QAbstractButton>

#include <memory>

#include "IFramePainter.h"

namespace kestruneui {

class CAlphaButton final : public QAbstractButton {
public:
  explicit CAlphaButton(QWidget* parent);
  // Called before the button is shown; the painter must outlive the button.
  void SetImages(IFramePainter* painter, const char16_t* part, int disabled, int hot, int normal, int pressed);
  // The frame the button paints in its current state.
  int CurrentFrame() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  IFramePainter* m_painter = nullptr;
  const char16_t* m_part = u"";
  int m_disabled = 0, m_hot = 0, m_normal = 0, m_pressed = 0;
};

class CPoolControl;
// The pool's control of the Back and Forward buttons: frames 0-3 and 4-7 of
// "NavigationBar" (disabled, hot, normal, pressed).
std::unique_ptr<CPoolControl> MakeNavButtonControl();

}  // namespace kestruneui
