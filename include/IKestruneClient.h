#pragma once
// The user-interface client: the child window that fills the main frame's
// client area and holds the library views. Created by the main frame with
// QuorCreateInstance("KestruneUI", "IKestruneClient"); it publishes itself as
// "IKestruneClient", and the control pool and the three view controllers
// under their interface names, while it is constructed.
#include "QuorCom.h"
#include "platform/ui/messages.h"

class IKestruneClient : public IRoot {
public:
  // Creates the client window as a visible child of the frame window
  // (IKestruneFrame::GetWindowHandle). S_OK, also when it could not be created.
  virtual HRESULT Create() = 0;
  // The client window (null before Create). S_OK.
  virtual HRESULT GetWindow(HWND* window) = 0;
  // Offers keyboard (0x100-0x109) and mouse (0x200-0x20E) messages to the
  // client window as WM_FORWARDMSG: S_OK when it handled the message (the
  // frame's filter then drops it), E_FAIL otherwise and for other messages.
  virtual HRESULT PreTranslateMessage(MSG* msg) = 0;

protected:
  ~IKestruneClient() = default;
};
