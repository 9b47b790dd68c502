#pragma once
// Text effects of the drawing component: a caption on a translucent box with
// a shadow. Holds no state; made by the factory, the caller holds the one
// reference. Used on the GUI thread that paints.
#include "IFxPainter.h"

namespace QuorRTG {

class CFxPainter : public IFxPainter, public CQuorObjectRoot {
public:
  HRESULT DrawHighlightedText(HDC dc, const char16_t* text, const RECT* rect, BYTE alpha, COLORREF textColour,
                              COLORREF shadowColour, COLORREF fillColour, COLORREF borderColour) override;
  HRESULT Reserved() override { return E_NOTIMPL; }
};

}  // namespace QuorRTG
