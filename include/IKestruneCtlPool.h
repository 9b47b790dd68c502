#pragma once
// The control pool: owns the library's child controls and lets every part of
// the system address them by control kind and control id. Published as
// "IKestruneCtlPool" by the user-interface client.
//
// This header is the one home of the control kinds, the control ids and the
// numbers of the private control messages. A private message number belongs
// to its receiver: several receivers use the same number for different
// messages (UWM_LIST_ITEMSCHANGED and UWM_PANE_REPAINT are both 0x1405),
// which is sound because they only ever reach a control by kind and id
// through the pool. Only the broadcast and band messages below have numbers
// of their own, outside every receiver's range.
//
// Adding a control class: the pool makes each kind's control from one table
// of kind -> maker (KestruneUI/shell/ControlTable.cpp); a view, pane or sheet
// plugs in by replacing its kind's row. A kind whose class has not landed
// gets a blank placeholder control.
#include <cstdint>

#include "IKestruneFrame.h"
#include "QuorCom.h"
#include "platform/diag.h"
#include "platform/ui/messages.h"

using CtlKind = std::int32_t;
constexpr CtlKind CTLKIND_TOOLBAR = 1;
constexpr CtlKind CTLKIND_TOOLBARTREE = 2;
constexpr CtlKind CTLKIND_TOOLBARHTML = 3;
constexpr CtlKind CTLKIND_TREE = 4;
constexpr CtlKind CTLKIND_LIST = 5;
constexpr CtlKind CTLKIND_HTML = 6;
constexpr CtlKind CTLKIND_BOTTOMPANE = 7;
constexpr CtlKind CTLKIND_TAG = 8;
constexpr CtlKind CTLKIND_ITEMEXTRA = 11;
constexpr CtlKind CTLKIND_COPYMAN = 12;
constexpr CtlKind CTLKIND_SEARCHBAND = 13;
constexpr CtlKind CTLKIND_LOCATIONBAND = 14;
constexpr CtlKind CTLKIND_NAVBUTTON = 15;

// Control ids: the keys under which the pool keeps its controls.
constexpr UINT IDC_TOOLBAR = 0xE800;
constexpr UINT IDC_TOOLBARTREE = 0x9002;
constexpr UINT IDC_TOOLBARHTML = 0x9003;
constexpr UINT IDC_TREE = 0x9004;
constexpr UINT IDC_LIST = 0x9005;
constexpr UINT IDC_HTML = 0x9006;
constexpr UINT IDC_BOTTOMPANE = 0x9007;
constexpr UINT IDC_TAG = 0x9008;
constexpr UINT IDC_ITEMEXTRA = 0x9009;
constexpr UINT IDC_COPYMAN = 0x900A;
constexpr UINT IDC_SEARCHBAND = 0x900B;
constexpr UINT IDC_LOCATIONBAND = 0x900C;
constexpr UINT ID_NAVIGATE_BACK = 40035;
constexpr UINT ID_NAVIGATE_FORWARD = 40036;


// ---- Private control messages, grouped by receiver --------------------------

// Sent to the client window by a message loop's pre-translation (lParam = MSG*).
constexpr UINT WM_FORWARDMSG = 0x037F;

// Client window (IKestruneClient::GetWindow).
constexpr UINT UWM_CLIENT_SETTOP = 0x1401;             // wParam = top edge of the views
constexpr UINT UWM_CLIENT_TOGGLEBOTTOMPANE = 0x5401;   // animate the bottom pane to its mode's height
constexpr UINT UWM_CLIENT_SWITCHLEFTVIEW = 0x5402;     // show tree or tag cloud by OrganizeMode
constexpr UINT UWM_CLIENT_SETSEARCHMODE = 0x5403;      // wParam = search-results flag

// Item list (CTLKIND_LIST).
constexpr UINT UWM_LIST_INIT = 0x1401;           // finish initialisation
constexpr UINT UWM_LIST_SETVIEWMODE = 0x1402;    // wParam = view mode, 0 re-applies the current one
constexpr UINT UWM_LIST_RELOAD = 0x1403;         // wParam = count, lParam = 64-bit ids to keep selected
constexpr UINT UWM_LIST_UPDATECOLUMNS = 0x1404;  // re-read columns and sort column
constexpr UINT UWM_LIST_ITEMSCHANGED = 0x1405;   // wParam = count, lParam = changed 64-bit ids
constexpr UINT UWM_LIST_SELECTITEMS = 0x1406;    // wParam = count, lParam = 64-bit ids to select
constexpr UINT UWM_LIST_ZOOMBEGIN = 0x1407;      // remember the scroll position
constexpr UINT UWM_LIST_ZOOM = 0x1408;           // thumbnail size changed
constexpr UINT UWM_LIST_ZOOMEND = 0x1409;        // zoom finished
constexpr UINT UWM_LIST_SEARCH = 0x140A;         // lParam = search text (const char16_t*)
constexpr UINT UWM_LIST_RELOADORCLEAR = 0x140B;  // wParam non-zero reload, 0 clear
constexpr UINT UWM_LIST_CLEAR = 0x140C;          // empty the list
constexpr UINT UWM_LIST_DIMITEMS = 0x140D;       // fade the shelf thumbnails down
constexpr UINT UWM_LIST_UNDIMITEMS = 0x140E;     // fade them back up
// In place of poking the list view's rows from outside:
constexpr UINT UWM_LIST_SELECTALLROWS = 0x140F;  // select every row
constexpr UINT UWM_LIST_REDRAWROWS = 0x1410;     // wParam = first row, lParam = last row: repaint them

// Category tree (CTLKIND_TREE).
constexpr UINT UWM_TREE_INIT = 0x1401;             // first fill
constexpr UINT UWM_TREE_RELOAD = 0x1402;           // rebuild and reselect
constexpr UINT UWM_TREE_NEWCATEGORY = 0x1404;      // new category under the selection
constexpr UINT UWM_TREE_CATEGORYRENAMED = 0x1405;  // re-sort after a rename; wParam the renamed node id
constexpr UINT UWM_TREE_REFRESHCOUNTS = 0x1406;    // refresh item counts
constexpr UINT UWM_TREE_UPDATEITEM = 0x1407;       // refresh the icon of the selected category node
constexpr UINT UWM_TREE_REBUILD = 0x1408;          // wParam 1 the selected category, 2 the whole table
constexpr UINT UWM_TREE_DELETECATEGORY = 0x1409;   // confirm and delete the selected category
constexpr UINT UWM_TREE_SELECTNODE = 0x140A;       // wParam = node id to select
// In place of poking the tree view's items from outside:
constexpr UINT UWM_TREE_EDITCARETLABEL = 0x140B;   // start label editing on the selected node
constexpr UINT UWM_TREE_SETDROPNODE = 0x140C;      // wParam = node id to drop-highlight (0 the category
                                                   // root), lParam 1; lParam 0 clears the highlight
constexpr UINT UWM_TREE_GETDROPNODE = 0x140D;      // lParam = int* receiving the drop-highlighted node id
                                                   // (left untouched when none is highlighted)
// Each item of a category tree keeps its node id (a category id, or a fixed
// node's id, negative as a signed 32-bit value) as item data under this role,
// Qt::UserRole: the item's parameter that the move dialogs read.
constexpr int TREEITEM_NODEID_ROLE = 0x0100;

// HTML item view (CTLKIND_HTML).
constexpr UINT UWM_HTML_INIT = 0x1401;
constexpr UINT UWM_HTML_REFRESH = 0x1402;
constexpr UINT UWM_HTML_SHOWIMPORTRESULT = 0x1403;
constexpr UINT UWM_HTML_UIDEACTIVATE = 0x1404;
constexpr UINT UWM_HTML_SETVIEWMODE = 0x1405;
constexpr UINT UWM_HTML_SHOWSTARTPAGE = 0x1406;
constexpr UINT UWM_HTML_PLAYMUSIC = 0x1407;
constexpr UINT UWM_HTML_PLAYVIDEO = 0x1408;
constexpr UINT UWM_HTML_OPENITEMWINDOW = 0x1409;
constexpr UINT UWM_HTML_STARTEDITING = 0x140A;  // lParam = const std::int64_t*: the item the user starts editing

// Tag cloud (CTLKIND_TAG).
constexpr UINT UWM_TAG_RELOAD = 0x1401;
constexpr UINT UWM_TAG_SELECT = 0x1402;  // wParam = tag index
constexpr UINT UWM_TAG_DRAGOVER = 0x1403;
constexpr UINT UWM_TAG_APPLY = 0x1404;
constexpr UINT UWM_TAG_QUICKTAGBEGIN = 0x1405;
constexpr UINT UWM_TAG_QUICKTAGEND = 0x1406;

// Bottom pane (CTLKIND_BOTTOMPANE).
constexpr UINT UWM_PANE_INIT = 0x1401;
constexpr UINT UWM_PANE_REFRESH = 0x1402;
constexpr UINT UWM_PANE_GETMODE = 0x1403;  // lParam = int* receiving the mode 0, 1 or 2
constexpr UINT UWM_PANE_SETMODE = 0x1404;  // wParam = mode 0 to 2
constexpr UINT UWM_PANE_REPAINT = 0x1405;
constexpr UINT UWM_PANE_IMPORTRESULT = 0x1407;  // wParam = result index, lParam = 16-bit boolean*
constexpr UINT UWM_PANE_TOGGLESORTDIR = 0x1408;
constexpr UINT UWM_PANE_ZOOMCHANGED = 0x1409;

// Item-extras and copy-manager sheets (CTLKIND_ITEMEXTRA, CTLKIND_COPYMAN).
constexpr UINT UWM_SHEET_INIT = 0x1401;
constexpr UINT UWM_SHEET_REFRESH = 0x1402;

// Rebar toolbar (CTLKIND_TOOLBAR).
constexpr UINT UWM_TOOLBAR_UPDATEBUTTONS = 0x1402;  // wParam 0 from the tree, 1 from the list
constexpr UINT UWM_TOOLBAR_GETBARS = 0x1403;        // wParam 2: lParam = HWND[2] receiving the two toolbars
constexpr UINT UWM_TOOLBAR_LOADMENU = 0x1404;       // (re)load the menu bar
// A drop-down button of the rebar's toolbars sends WM_NOTIFY with TBN_DROPDOWN
// to the frame window (wParam = the toolbar's id 0xEB01 or 0xEB02, lParam =
// NMTOOLBAR*, hdr.hwndFrom = the toolbar) and stays down while the frame
// handles it. The frame either tracks its menu itself (plat::TrackPopupMenu
// at the button's lower left corner, hwndFrom->mapToGlobal(QPoint(
// rcButton.left, rcButton.bottom))), acts on the choice and answers 0, or
// answers the menu (HMENU, kept by the frame): the toolbar then tracks it at
// that corner and sends the chosen command to the frame as WM_COMMAND.
constexpr UINT TBN_DROPDOWN = 0u - 710u;
struct NMTOOLBAR {
  NMHDR hdr;
  int iItem;       // the button's command id
  RECT rcButton;   // in the toolbar's coordinates (hdr.hwndFrom)
};

// Pane toolbars (CTLKIND_TOOLBARTREE, CTLKIND_TOOLBARHTML), with the numbers
// of the platform's toolbar messages they answer. Their button commands and
// the commands sent to them bubble to their parent, the client window.
constexpr UINT TB_CHECKBUTTON = 0x0402;  // wParam = command id, lParam non-zero checks
constexpr UINT TB_GETMAXSIZE = 0x0453;   // lParam = SIZE* receiving the total size; non-zero when answered

// Notifications from the tree and the list come back to them reflected: the
// same record with the message number WM_NOTIFY + OCM__BASE.
constexpr UINT OCM__BASE = 0x2000;
constexpr UINT OCM_NOTIFY = OCM__BASE + WM_NOTIFY;

// Broadcast and band messages: numbers of their own.
constexpr UINT UWM_THEMECHANGE = 0x9401;              // to all (BroadcastMessage): the theme changed
constexpr UINT UWM_DROPPEDONTREE = 0x9403;            // to the drag source: lParam = the drag-data block
constexpr UINT UWM_SEARCHBAND_GETEDIT = 0x9404;       // search band: lParam = HWND* receiving its edit
constexpr UINT UWM_LOCATION_UPDATE = 0xA401;          // location band: rebuild the location buttons
constexpr UINT UWM_LOCATION_SUPPRESSHISTORY = 0xA408; // location band: wParam non-zero stops recording
constexpr UINT WM_ENHANCEDEDIT_COMMIT = 0xF401;       // search band, bottom pane: wParam = length, lParam = text

// The block of UWM_DROPPEDONTREE, and the payload a drag between the views
// carries: little-endian, 24 bytes, no padding.
constexpr std::int32_t CTLDRAG_FROM_TREE = 0;  // sourceKind values
constexpr std::int32_t CTLDRAG_FROM_LIST = 1;
struct CtlDragData {
  std::int32_t sourceKind = 0;
  std::int32_t reserved = 0;
  std::int64_t treeItem = 0;      // tree drags: the dragged node id
  std::int64_t sourceWindow = 0;  // the source's pool control id (IDC_TREE, IDC_LIST)
};
static_assert(sizeof(CtlDragData) == 24);

namespace kestrune_ctlpool_detail {
// The numbers that receivers reuse among themselves.
constexpr bool InReceiverRange(UINT message) {
  return (message >= 0x1401 && message <= 0x14FF) || (message >= 0x5401 && message <= 0x54FF);
}
constexpr UINT kOwnNumbers[] = {UWM_THEMECHANGE, UWM_DROPPEDONTREE, UWM_SEARCHBAND_GETEDIT,
                                UWM_LOCATION_UPDATE, UWM_LOCATION_SUPPRESSHISTORY, WM_ENHANCEDEDIT_COMMIT,
                                WM_FORWARDMSG, OCM_NOTIFY};
constexpr bool NoneInReceiverRange() {
  for (UINT message : kOwnNumbers)
    if (InReceiverRange(message)) return false;
  for (UINT message = WM_FRAME_FIRST; message <= WM_FRAME_LAST; ++message)
    if (InReceiverRange(message)) return false;
  return true;
}
static_assert(NoneInReceiverRange(), "broadcast, band and frame messages must stay outside the receivers' ranges");
}  // namespace kestrune_ctlpool_detail

class IKestruneCtlPool : public IRoot {
public:
  // Creates the control of that kind under that id with its window as a
  // child of parent: a new object when the id is new or its window is gone;
  // a control whose window is alive is kept and nothing is created. Kinds 9
  // and 10: S_OK without action; unknown kind: E_FAIL; otherwise S_OK, also
  // when the window could not be created.
  virtual HRESULT CreateControl(HWND parent, CtlKind kind, UINT id) = 0;
  // Kinds 1-8: the kind's control takes over an existing widget (the move
  // dialogs attach their tree with values 1 and 2). Kinds 9 and 10: S_OK;
  // any other kind: E_FAIL.
  virtual HRESULT AttachControl(HWND existing, CtlKind kind, UINT id, int value) = 0;
  // The control's window; E_FAIL and `window` untouched when the pool has no
  // control of that kind and id (kinds 9, 10 and unknown kinds included).
  virtual HRESULT GetControlWindow(CtlKind kind, UINT id, HWND* window) = 0;
  // Sends the message to the control's window and drops its answer (callers
  // that need one pass a pointer in lParam). S_OK also when the id is unknown
  // (nothing is sent) and for kinds 9 and 10; E_FAIL for an unknown kind.
  virtual HRESULT SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Sends the message to every control of kinds 5, 7, 4, 1, 2 and 3, 6, 8,
  // 11 and 12, in that order and by ascending id within a kind; never to the
  // bands and navigation buttons. S_OK.
  virtual HRESULT BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Enter and leave the pool's lock, held by callers that read state shared
  // with worker threads around a pool call.
  virtual HRESULT Lock() = 0;
  virtual HRESULT Unlock() = 0;

protected:
  ~IKestruneCtlPool() = default;
};
