#include "ImageListEx.h"

#include <QPainter>

#include "Glow.h"
#include "platform/ui/imagelist.h"

namespace QuorRTG {

HRESULT CImageListEx::Attach(HIMAGELIST list) {
  m_list = list;
  return S_OK;
}

HRESULT CImageListEx::Detach() {
  m_list = nullptr;
  return S_OK;
}

HRESULT CImageListEx::DrawGlow(HDC dc, int index, int x, int y, int width, int height, int /*reserved*/,
                               COLORREF colour) {
  if (!dc) return E_FAIL;
  // Without a list, that image or 32-bit images with alpha there is nothing to glow.
  if (!m_list || m_list->BitsPerPixel() != 32 || width <= 0 || height <= 0) return S_OK;
  const std::optional<QImage> image = m_list->Image(index);
  if (!image || !image->hasAlphaChannel()) return S_OK;

  // The whole image goes into the box, so nothing outside it is ever read.
  const QPainter::CompositionMode previousMode = dc->compositionMode();
  dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc->drawImage(QRect(x, y, width, height), GlowImage(*image, colour));
  dc->setCompositionMode(previousMode);
  return S_OK;
}

}  // namespace QuorRTG
