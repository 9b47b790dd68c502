#pragma once
// Rating stars painted from the frames of a frame painter that the caller
// keeps alive. Made by the factory; the caller holds the one reference. Used
// on the GUI thread that paints.
#include <string>

#include "IStarPainter.h"

namespace QuorRTG {

class CStarPainter : public IStarPainter, public CQuorObjectRoot {
public:
  HRESULT SetFrame(IFramePainter* painter, const char16_t* frameName) override;
  HRESULT Paint(HDC dc, const RECT* rect, int spacing, float rating, float maximum) override;

private:
  IFramePainter* m_painter = nullptr;  // not owned, no reference
  std::u16string m_frameName;
};

}  // namespace QuorRTG
