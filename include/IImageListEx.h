#pragma once
// Images of an image list drawn with a coloured glow.
#include "QuorCom.h"
#include "platform/geometry.h"
#include "platform/ui/handles.h"

class IImageListEx : public IRoot {
public:
  // The list later calls draw from (not owned).
  virtual HRESULT Attach(HIMAGELIST list) = 0;
  virtual HRESULT Detach() = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  // Draws the image at index, whole, into (x, y, width, height): opaque
  // pixels tinted 20/255 towards colour, translucent ones turned into colour
  // with doubled opacity. Without a list, that index or a 32-bit image it
  // draws nothing and still answers S_OK. reserved is not used.
  virtual HRESULT DrawGlow(HDC dc, int index, int x, int y, int width, int height, int reserved,
                           COLORREF colour) = 0;

protected:
  ~IImageListEx() = default;
};
