/*
 * Pictures come from a module resource or an image file, are converted once to premultiplied
 * 32-bit and are kept by name together with their slice geometry. Both loaders end in Store, so a
 * failed decode leaves an earlier entry of that name in place. Paint looks the part up, picks one
 * of the frames stacked in the picture and draws up to nine slices of it. A name has to be loaded
 * before Paint or GetBitmap can succeed with it.
 */
#include "FramePainter.h"

#include <QPainter>


#include "platform/resource.h"

namespace QuorRTG {
namespace {

QImage DecodeResource(HMODULE module, const char16_t* resourceName) {
  HRSRC resource = FindResourceW(module, resourceName, u"PNG");
  if (!resource) return {};
  const auto* bytes = static_cast<const uchar*>(LockResource(LoadResource(module, resource)));
  const DWORD size = SizeofResource(module, resource);
  // QImage::fromData takes an int length, so a larger size is refused before the cast.
  if (!bytes || size == 0 || size > INT32_MAX) return {};
  return QImage::fromData(bytes, static_cast<int>(size));
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

HRESULT CFramePainter::LoadFromResource(const char16_t* name, HMODULE module, const char16_t* resourceName,
                                        const FRAMEINFO* info) {
  if (!name || !module || !resourceName) return E_FAIL;
  return Store(name, DecodeResource(module, resourceName), info);
}

HRESULT CFramePainter::LoadFromFile(const char16_t* name, const char16_t* path, const FRAMEINFO* info) {
  if (!name || !path) return E_FAIL;
  return Store(name, QImage(QString::fromUtf16(path)), info);
}

HRESULT CFramePainter::Store(const char16_t* name, const QImage& decoded, const FRAMEINFO* info) {
  if (decoded.isNull()) return E_FAIL;
  Part part{decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
  part.geometry = ComputeFrameGeometry(part.image.width(), part.image.height(), info);
  // Picture and geometry are replaced together. The map entry keeps its address, so a pointer
  // handed out earlier by GetBitmap then shows the new picture.
  m_parts[name] = std::move(part);
  return S_OK;
}

CFramePainter::Part* CFramePainter::Find(const char16_t* name) {
  if (!name) return nullptr;
  auto it = m_parts.find(name);
  return it == m_parts.end() ? nullptr : &it->second;
}

HRESULT CFramePainter::GetBitmap(const char16_t* name, HBITMAP* out) {
  Part* part = Find(name);
  if (!part || !out) return E_FAIL;
  *out = &part->image;
  return S_OK;
}

HRESULT CFramePainter::Remove(const char16_t* name) {
  if (!name) {
    m_parts.clear();
    return S_OK;
  }
  return m_parts.erase(name) ? S_OK : E_FAIL;
}

HRESULT CFramePainter::Paint(const char16_t* name, HDC dc, int x, int y, int width, int height,
                             const FRAMESTATE* state) {
  const Part* part = Find(name);
  if (!part || !dc || !state || state->Count < 1) return E_FAIL;
  const FrameGeometry& g = part->geometry;
  // A part loaded without a valid FRAMEINFO has a frameCount of 0, so no frame number passes here.
  if (state->Frame < 0 || state->Frame >= g.frameCount) return E_FAIL;

  // Stretched slices are filtered smoothly; both settings stay on the painter.
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  dc->setBrushOrigin(0, 0);
  const QPainter::CompositionMode previousMode = dc->compositionMode();
  dc->setCompositionMode(QPainter::CompositionMode_SourceOver);

  const int frameTop = FrameTop(g, state->Frame);
  const auto targets = SliceTargets(g, x, y, width, height);
  for (int slice = 0; slice < kSliceCount; ++slice) {
    // The source slices lie in the first frame; with frames 16 rows high, frame 2 moves them down
    // by 32.
    const QRect source = ToQRect(g.source[slice]).translated(0, frameTop);
    const QRect& target = targets[slice];
    if (source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0)
      dc->drawImage(target, part->image, source);
  }
  dc->setCompositionMode(previousMode);
  return S_OK;
}

}  // namespace QuorRTG
