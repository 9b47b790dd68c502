/*
 * A rating becomes counts of full, half and empty stars, painted from left to right as frames 0, 1
 * and 2 of one named part. SetFrame has to supply the painter first, or Paint fails.
 */
#include "StarPainter.h"

#include <algorithm>

#include "IFramePainter.h"
#include "StarRow.h"

namespace QuorRTG {

HRESULT CStarPainter::SetFrame(IFramePainter* painter, const char16_t* frameName) {
  m_painter = painter;
  m_frameName = frameName ? frameName : u"";
  return S_OK;
}

HRESULT CStarPainter::Paint(HDC dc, const RECT* rect, int spacing, float rating, float maximum) {
  if (!m_painter || !dc || !rect) return E_FAIL;
  const int side = rect->bottom - rect->top;
  // A maximum beyond the stars that fit only adds stars past the row's end.
  const auto fit = static_cast<float>(StarsThatFit(rect->right - rect->left, side, spacing));
  // Capping the maximum also caps the rating: 4.5 in a row with room for 3 gives three full stars.
  const StarRow row = ComputeStarRow(rating, std::min(maximum, fit));

  int x = rect->left;
  auto paint = [&](int count, int frame) {
    const FRAMESTATE state{1, frame};
    // The three runs share x, so each starts where the previous one stopped.
    for (int i = 0; i < count; ++i, x += side + spacing)
      m_painter->Paint(m_frameName.c_str(), dc, x, rect->top, side, side, &state);
  };
  paint(row.full, 0);
  paint(row.half, 1);
  paint(row.empty, 2);
  return S_OK;
}

}  // namespace QuorRTG
