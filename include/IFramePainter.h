#pragma once
// The frame painter: named skin pictures with per-pixel alpha, painted as
// nine-slice frames (corners unscaled, edges and centre stretched). One
// picture may hold several frames of one size stacked vertically.
#include <cstdint>

#include "QuorCom.h"
#include "platform/ui/handles.h"

// The load record of a frame part.
struct FRAMEINFO {
  std::int32_t Count;       // number of the fields that follow: 6
  std::int32_t Left;        // width of the left corners and edge
  std::int32_t Right;       // width of the right corners and edge
  std::int32_t Top;         // height of the top corners and edge
  std::int32_t Bottom;      // height of the bottom corners and edge
  std::int32_t FrameCount;  // frames stacked vertically, at least 1
  std::int32_t Flag;        // 0 or 1, kept without effect on painting
};

// The paint record: which frame to paint.
struct FRAMESTATE {
  std::int32_t Count;  // above 0 (callers pass 1)
  std::int32_t Frame;  // 0 to FrameCount - 1
};

static_assert(sizeof(FRAMEINFO) == 28 && sizeof(FRAMESTATE) == 8);

class IFramePainter : public IRoot {
public:
  // Loads the "PNG" resource resourceName of module under name (replacing an
  // entry of that name) with the geometry info gives. E_FAIL, and nothing
  // changed, when the resource is missing or cannot be decoded.
  virtual HRESULT LoadFromResource(const char16_t* name, HMODULE module, const char16_t* resourceName,
                                   const FRAMEINFO* info) = 0;
  // The same from an image file.
  virtual HRESULT LoadFromFile(const char16_t* name, const char16_t* path, const FRAMEINFO* info) = 0;
  // The cached picture (32-bit premultiplied), still owned by the painter.
  virtual HRESULT GetBitmap(const char16_t* name, HBITMAP* out) = 0;
  // Removes one entry, or every entry when name is null.
  virtual HRESULT Remove(const char16_t* name) = 0;
  // Draws frame state->Frame of the part into (x, y, width, height). E_FAIL for
  // an unknown name, a part loaded without a valid FRAMEINFO, a null state, a
  // Count below 1 or a Frame outside the part's frames.
  virtual HRESULT Paint(const char16_t* name, HDC dc, int x, int y, int width, int height,
                        const FRAMESTATE* state) = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved() = 0;

protected:
  ~IFramePainter() = default;
};
