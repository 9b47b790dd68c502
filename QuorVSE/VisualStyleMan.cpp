/*
 * Swaps the application's style for one that paints menus with a skin, and swaps it back. The
 * installed style borrows the painter and the icon map from this object, so both must outlive it.
 * SetMenuSkin fills that same painter and map, and can therefore run before or after Install.
 */
#include "VisualStyleMan.h"

#include <QApplication>
#include <QStyleFactory>

#include "KestruneSkinParts.h"
#include "platform/ui/message.h"

namespace QuorVSE {

CVisualStyleMan::CVisualStyleMan() { QuorCreate(u"QuorRTG", u"IFramePainter", &m_painter); }

CVisualStyleMan::~CVisualStyleMan() {
  // Has to come before the release, because the style paints through this painter.
  Uninstall();
  if (m_painter) m_painter->Release();
}

HRESULT CVisualStyleMan::Install() {
  // The style replaces the application's: it needs the application and its thread.
  if (!m_painter || !qobject_cast<QApplication*>(QCoreApplication::instance()) || !plat::IsGuiThread()) return E_FAIL;
  if (m_style) return S_OK;
  // Only the name is kept: setStyle deletes the old style, so Uninstall has to create it anew.
  m_previousStyle = QApplication::style()->name();
  m_style = new CMenuSkinStyle(QStyleFactory::create(m_previousStyle), m_painter, &m_icons);
  QApplication::setStyle(m_style);
  return S_OK;
}

HRESULT CVisualStyleMan::Uninstall() {
  // Restoring a style deletes ours; a style set by someone else since then stays.
  if (m_style && QApplication::style() == m_style) QApplication::setStyle(m_previousStyle);
  m_style.clear();
  return S_OK;
}

HRESULT CVisualStyleMan::SetMenuSkin(HMODULE module, const char16_t* backgroundPng, const char16_t* checkmarkPng,
                                     const char16_t* iconsPng, const UINT* commandIds, int count) {
  if (!m_painter) return E_FAIL;
  const SkinPart& background = kMenuSkinParts[0];
  const SkinPart& marks = kMenuSkinParts[1];
  m_painter->LoadFromResource(background.name, module, backgroundPng, &background.info);
  m_painter->LoadFromResource(marks.name, module, checkmarkPng, &marks.info);
  m_icons = MapCommandIcons(commandIds, count);
  if (m_icons.empty()) return S_OK;  // no commands, no icons
  FRAMEINFO icons = kMenuSkinParts[2].info;
  // Uses count, not the size of the map: the ids 5, 7, 5 leave two entries, but the picture still
  // has three frames.
  icons.FrameCount = count;
  m_painter->LoadFromResource(kMenuSkinParts[2].name, module, iconsPng, &icons);
  return S_OK;
}

}  // namespace QuorVSE
