#pragma once
// A push button that drops a menu down and shows the chosen entry as its
// caption, with an etched separator and a down arrow at its right end. Its
// face is the style's button bevel, drawn translucently in the normal state
// over the parent's background.
#include <QPushButton>

#include <memory>

#include "platform/module.h"
#include "platform/ui/message.h"

class QMenu;

namespace kestruneui {

constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
enum : int { BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300 };

// Paints the parent's own client area (not its other children, which would
// paint this child again) into `dc`, lined up behind `child`.
void PaintParentBackground(HWND child, HDC dc);

class CMenuButtonCtrl : public plat::MessageWindow<QPushButton> {
public:
  explicit CMenuButtonCtrl(QWidget* parent = nullptr);
  ~CMenuButtonCtrl() override;

  void InitStyleAndFonts();
  // Loads "MENU_ITEMSORT" from the module; the caption becomes its first entry.
  int LoadSortMenu(HMODULE module);
  int SetCaptionFromMenu(UINT item, UINT flags);
  int SetRadioItem(UINT commandId);
  int SetLeftAligned();

  QMenu* Menu() const { return m_menu.get(); }

  int m_alignment = BS_CENTER;
  HWND m_commandTarget = nullptr;  // gets WM_INITMENUPOPUP and the chosen command
  BYTE m_normalOpacity = 255;
  bool m_dropDown = true;

  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void DropDown();
  QAction* FindItem(UINT item, UINT flags) const;
  std::unique_ptr<QMenu> m_menu;  // the first popup of the loaded menu
};

}  // namespace kestruneui
