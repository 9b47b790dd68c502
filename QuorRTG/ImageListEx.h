#pragma once
// Glowing images of an attached image list, which stays its owner's (no
// copy is taken). Made by the factory; the caller holds the one reference.
// Used on the GUI thread that paints.
#include "IImageListEx.h"

namespace QuorRTG {

class CImageListEx : public IImageListEx, public CQuorObjectRoot {
public:
  HRESULT Attach(HIMAGELIST list) override;
  HRESULT Detach() override;
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT DrawGlow(HDC dc, int index, int x, int y, int width, int height, int reserved, COLORREF colour) override;

private:
  HIMAGELIST m_list = nullptr;  // not owned
};

}  // namespace QuorRTG
