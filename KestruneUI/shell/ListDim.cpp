/*
 * Fades an alpha value owned by the caller, each timer tick changing it and then asking for a
 * repaint.
 */
#include "ListDim.h"

#include <algorithm>

namespace kestruneui {
namespace {

constexpr int kDimStepMs = 20;
constexpr int kDimStep = 50;
constexpr int kDimmedAlpha = 25;
constexpr int kRestingAlpha = 255;

}  // namespace

CListDim::CListDim(int& alpha, std::function<void()> repaint) : m_alpha(alpha), m_repaint(std::move(repaint)) {
  m_timer.setInterval(kDimStepMs);
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Tick(); });
}

void CListDim::Dim() { Start(-kDimStep); }

void CListDim::Undim() { Start(kDimStep); }

// Asks for no repaint itself, unlike a tick, so showing the restored alpha is left to the caller.
void CListDim::End() {
  m_timer.stop();
  m_alpha = kRestingAlpha;
}

void CListDim::Start(int step) {
  m_step = step;
  m_timer.start();
}

// Steps the alpha until it reaches the dimmed or the resting value.
void CListDim::Tick() {
  // Dimming from 255 gives 205, 155, 105, 55, then 5 clamped to 25, so the test for equality below
  // does hit the end value.
  m_alpha = std::clamp(m_alpha + m_step, kDimmedAlpha, kRestingAlpha);
  if (m_alpha == kDimmedAlpha || m_alpha == kRestingAlpha) m_timer.stop();
  m_repaint();
}

}  // namespace kestruneui
