#pragma once
// Two mix-ins the fade-in popups share: a timer-driven opacity fade and
// painting through an off-screen buffer. T is the popup's own class, a
// plat::MessageWindow over a QWidget that passes WM_TIMER with
// TIMERID_FADEANIMATION to OnFadeTimer().
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "AlphaMemDC.h"
#include "ISysInfo.h"
#include "platform/ui/dc.h"
#include "platform/ui/timers.h"

namespace kestruneui {

constexpr UINT_PTR TIMERID_FADEANIMATION = 880;

// True when `info` reports a compositor that blends windows; window opacity
// means nothing without one.
inline bool HasComposition(ISysInfo* info) {
  int value = 0;
  return info != nullptr && SUCCEEDED(info->GetValue(SYSINFO_ISCOMPOSITION, &value)) && value != 0;
}

template <class T>
class CTimerFadeAnimation {
public:
  int m_alpha = 0;
  int m_targetAlpha = 0;
  int m_step = 35;
  int m_period = 25;
  bool m_useOpacity = false;  // set from HasComposition by the owner

  virtual ~CTimerFadeAnimation() = default;

  // Starts fading towards `target` (255 shows, 0 hides); a show first shows
  // the window without activating it.
  void FadeTo(int target) {
    T* self = static_cast<T*>(this);
    m_targetAlpha = std::clamp(target, 0, 255);
    if (m_targetAlpha > 0 && !self->isVisible()) {
      self->setAttribute(Qt::WA_ShowWithoutActivating);
      ApplyAlpha(m_alpha);
      self->show();
    }
    SetTimer(self, TIMERID_FADEANIMATION, static_cast<UINT>(m_period));
  }

  // One step of the fade; the timer stops when the target is reached.
  void OnFadeTimer() {
    if (m_alpha < m_targetAlpha) m_alpha = std::min(m_alpha + m_step, m_targetAlpha);
    else if (m_alpha > m_targetAlpha) m_alpha = std::max(m_alpha - m_step, m_targetAlpha);
    m_alpha = std::clamp(m_alpha, 0, 255);
    ApplyAlpha(m_alpha);
    if (m_alpha == m_targetAlpha) KillTimer(static_cast<T*>(this), TIMERID_FADEANIMATION);
  }

  virtual void ApplyAlpha(int alpha) {
    T* self = static_cast<T*>(this);
    if (m_useOpacity) self->setWindowOpacity(alpha / 255.0);
    if (alpha == 0) self->hide();
  }
};

// Painting through a buffer: T provides DoPaint(HDC, const RECT& paint,
// const RECT& client) and calls PaintBuffered from its paintEvent and
// PrintClient for WM_PRINTCLIENT.
template <class T>
class CGenericPaint {
public:
  CGenericPaint() {
    GetStatusLogFont(&m_normalFont);
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(QFont::Bold);
  }

  QFont m_normalFont;
  QFont m_boldFont;
  bool m_isVista = true;  // the newer look is always available here

  void PaintBuffered(const QRect& paintRect) {
    T* self = static_cast<T*>(this);
    if (paintRect.isEmpty()) return;
    QImage buffer(paintRect.size(), QImage::Format_RGB32);
    buffer.fill(self->palette().color(QPalette::Window));
    {
      QPainter memory(&buffer);
      memory.translate(-paintRect.topLeft());
      PrintClient(&memory, plat::ToRect(paintRect));
    }
    QPainter window(self);
    window.drawImage(paintRect.topLeft(), buffer);
  }

  void PrintClient(HDC dc, const RECT& paintRect) {
    T* self = static_cast<T*>(this);
    CSavedDCObjects saved(dc);
    self->DoPaint(dc, paintRect, plat::ToRect(self->rect()));
  }
};

}  // namespace kestruneui
