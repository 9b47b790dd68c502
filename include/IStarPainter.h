#pragma once
// Rating stars: a row of full, half and empty stars taken from the three
// frames (0 full, 1 half, 2 empty) of a frame painter's part.
#include "QuorCom.h"
#include "platform/geometry.h"
#include "platform/ui/handles.h"

class IFramePainter;

class IStarPainter : public IRoot {
public:
  // Remembers the painter (no reference taken: the caller keeps it alive)
  // and a copy of the part name.
  virtual HRESULT SetFrame(IFramePainter* painter, const char16_t* frameName) = 0;
  // Draws the rating out of maximum as squares of rect's height, spacing
  // pixels apart, from rect's left; stars that would start beyond rect's
  // right are left out. E_FAIL before SetFrame.
  virtual HRESULT Paint(HDC dc, const RECT* rect, int spacing, float rating, float maximum) = 0;

protected:
  ~IStarPainter() = default;
};
