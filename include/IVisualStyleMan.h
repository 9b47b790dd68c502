#pragma once
// Skinned popup menus: every popup menu of the application painted with the
// window skin (background, highlighted item, command icons, check and radio
// marks), without any cooperation from the menus' owners.
#include <cstdint>

#include "QuorCom.h"

// In a menu's application data (plat::SetMenuData): every item from the first
// down to the selected one is highlighted, so the user sees how many steps an
// undo or redo list will take.
constexpr std::uintptr_t MENUDATA_HIGHLIGHTRANGE = 2;

class IVisualStyleMan : public IRoot {
public:
  // Skins every popup menu shown from now on (GUI thread).
  virtual HRESULT Install() = 0;
  // Menus shown later are drawn by the system again.
  virtual HRESULT Uninstall() = 0;
  // Loads "MenuBkgnd" (frame 0 background, 1 highlighted item) from
  // backgroundPng, "MenuCheckmark" (frame 0 check, 2 radio mark) from
  // checkmarkPng and, when count is above 0, "MenuBitmaps" from iconsPng with
  // one icon frame per commandIds entry, in that order.
  virtual HRESULT SetMenuSkin(HMODULE module, const char16_t* backgroundPng, const char16_t* checkmarkPng,
                              const char16_t* iconsPng, const UINT* commandIds, int count) = 0;

protected:
  ~IVisualStyleMan() = default;
};
