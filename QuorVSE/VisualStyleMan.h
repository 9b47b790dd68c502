#pragma once
// Installs the skinned menu style as the application's style and takes it
// out again. Made by the factory; the caller holds the one reference and the
// object its frame painter. Used on the GUI thread.
#include <QPointer>
#include <QString>

#include "IFramePainter.h"
#include "IVisualStyleMan.h"
#include "MenuSkinStyle.h"

namespace QuorVSE {

class CVisualStyleMan : public IVisualStyleMan, public CQuorObjectRoot {
public:
  CVisualStyleMan();
  ~CVisualStyleMan();
  HRESULT Install() override;
  HRESULT Uninstall() override;
  HRESULT SetMenuSkin(HMODULE module, const char16_t* backgroundPng, const char16_t* checkmarkPng,
                      const char16_t* iconsPng, const UINT* commandIds, int count) override;

private:
  IFramePainter* m_painter = nullptr;  // private, one reference
  CommandIconMap m_icons;
  // The application's style while installed; Qt owns it and may replace it.
  QPointer<QStyle> m_style;
  QString m_previousStyle;
};

}  // namespace QuorVSE
