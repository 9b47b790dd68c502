#pragma once
// The rebar across the top of the client: the menu bar row, shown while the
// keyboard works in it (from an Alt press and release), the main toolbar and,
// right-aligned on its row, the second toolbar (undo, redo, help). It lays
// its children out itself and tells the client its height. The buttons'
// commands go to the frame, which also gives the drop-down menus.
#include <QToolBar>

#include <array>
#include <string_view>
#include <vector>

#include "ToolbarKit.h"
#include "platform/resource.h"
#include "platform/ui/message.h"

class QMenuBar;

namespace kestruneui {

constexpr UINT IDC_REBAR_MENUBAR = 0xEB00;
constexpr UINT IDC_REBAR_MAINTOOLBAR = 0xEB01;
constexpr UINT IDC_REBAR_SECONDTOOLBAR = 0xEB02;

// The item buttons whose visibility follows the selection, in this order.
constexpr std::array<UINT, 6> kItemButtons = {40020, 40024, 40027, 40030, 40031, 40137};
using ItemButtonVisibility = std::array<bool, 6>;

// The item buttons' visibility after UWM_TOOLBAR_UPDATEBUTTONS: `source` is
// 0 from the tree and 1 from the list; `node` the tree's selected node.
ItemButtonVisibility UpdateItemButtons(ItemButtonVisibility current, int organizeMode, WPARAM source, int node,
                                       int lastCollectionCategory, bool readOnly);

// Edits a menu bar for the library's rights, by command id: read-only drops
// the item menu and the backup and user entries; a login (user, TAB,
// password) whose user is not exactly "admin" drops the user administration
// entry. The frame checks the rights of these commands itself.
void FilterMenuBar(std::vector<plat::MenuItem>& bar, bool readOnly, std::u16string_view login);

// The rebar's two toolbars.
class CMainToolbar final : public plat::MessageWindow<QToolBar> {
public:
  explicit CMainToolbar(QWidget* parent);
  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

QWidget* MakeCtlToolbar(QWidget* parent);

}  // namespace kestruneui
