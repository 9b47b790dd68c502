#pragma once
// The frame painter of the drawing component: keeps each named skin picture
// decoded once and paints its frames. Made by the component's factory; the
// caller holds the one reference. Used on the GUI thread that paints.
#include <QImage>

#include <map>
#include <string>
#include <string_view>

#include "FrameGeometry.h"
#include "IFramePainter.h"

namespace QuorRTG {

class CFramePainter : public IFramePainter, public CQuorObjectRoot {
public:
  HRESULT LoadFromResource(const char16_t* name, HMODULE module, const char16_t* resourceName,
                           const FRAMEINFO* info) override;
  HRESULT LoadFromFile(const char16_t* name, const char16_t* path, const FRAMEINFO* info) override;
  HRESULT GetBitmap(const char16_t* name, HBITMAP* out) override;
  HRESULT Remove(const char16_t* name) override;
  HRESULT Paint(const char16_t* name, HDC dc, int x, int y, int width, int height, const FRAMESTATE* state) override;
  HRESULT Reserved() override { return E_NOTIMPL; }

private:
  struct Part {
    QImage image;  // 32-bit premultiplied
    FrameGeometry geometry;
  };
  // Caches a decoded picture; a null one (missing or undecodable) changes nothing.
  HRESULT Store(const char16_t* name, const QImage& decoded, const FRAMEINFO* info);
  Part* Find(const char16_t* name);

  // Looked up by view, so a paint allocates nothing.
  std::map<std::u16string, Part, std::less<>> m_parts;
};

}  // namespace QuorRTG
