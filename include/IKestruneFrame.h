#pragma once
// The main frame: the program's wiring hub and its main window. Created by
// the main program with QuorCreateInstance("KestruneFrm", "IKestruneFrame")
// and published as "IKestruneFrame"; components ask it for the window that
// owns their dialogs and receives the frame messages.
#include "QuorCom.h"
#include "platform/geometry.h"
#include "platform/ui/handles.h"

// The window's placement: show command and normal-position rectangle
// (length 44 bytes, as the platform fills it).
struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition{};
  POINT ptMaxPosition{};
  RECT rcNormalPosition{};
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// Frame messages that components post or send to the frame window
// (0xA402 to 0xA40E; 0xA401 and 0xA408 in that range are the location
// band's, 0xA40B and 0xA40C are unused).
constexpr UINT WM_FRAME_FIRST = 0xA402;
constexpr UINT WM_FRAME_DROPONCATEGORY = 0xA402;   // the list's items were dropped on the tree
constexpr UINT WM_FRAME_REPLACEIMAGE = 0xA403;     // wParam = picture number, lParam = BSTR
constexpr UINT WM_FRAME_IMPORTIMAGE = 0xA404;      // add a picture to the selected item
constexpr UINT WM_FRAME_REMOVEIMAGE = 0xA405;      // wParam = picture number
constexpr UINT WM_FRAME_SEARCH = 0xA406;           // search for the search edit's text
constexpr UINT WM_FRAME_ITEMLINKMENU = 0xA407;     // menu of the selected item's links
constexpr UINT WM_FRAME_UPDATENAVBUTTONS = 0xA409; // enable Back and Forward
constexpr UINT WM_FRAME_DATACHANGED = 0xA40A;      // records changed: reload the views
constexpr UINT WM_FRAME_HISTORYCHANGED = 0xA40D;   // rebuild the undo and redo menus
constexpr UINT WM_FRAME_UPDATECOMMANDS = 0xA40E;   // enable the item commands
constexpr UINT WM_FRAME_LAST = 0xA40E;

class IKestruneFrame : public IRoot {
public:
  virtual HRESULT Create(const char16_t* commandLine, int showCommand) = 0;
  // The frame window; null before Create. S_OK.
  virtual HRESULT GetWindowHandle(HWND* window) = 0;
  virtual HRESULT GetClientPlacement(RECT* client, WINDOWPLACEMENT* placement) = 0;
  virtual HRESULT Initialize() = 0;
  virtual HRESULT GetLoopHook(int type, void** hook) = 0;

protected:
  ~IKestruneFrame() = default;
};
