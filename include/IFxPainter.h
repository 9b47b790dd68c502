#pragma once
// Text effects: a caption centred on a translucent rounded box with a shadow.
#include "QuorCom.h"
#include "platform/geometry.h"
#include "platform/ui/handles.h"

class IFxPainter : public IRoot {
public:
  // Draws text, fitted to rect's width with an ending ellipsis, centred in
  // rect on a rounded box filled with fillColour and outlined with
  // borderColour (both at opacity alpha); the text in textColour over a
  // one-pixel shadow in shadowColour. Uses the painter's current font.
  virtual HRESULT DrawHighlightedText(HDC dc, const char16_t* text, const RECT* rect, BYTE alpha,
                                      COLORREF textColour, COLORREF shadowColour, COLORREF fillColour,
                                      COLORREF borderColour) = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved() = 0;

protected:
  ~IFxPainter() = default;
};
