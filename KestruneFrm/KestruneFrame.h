#pragma once
// The main frame object: creates and publishes the program's components,
// loads the theme, makes the main window and opens a library. The main
// program drives it through IKestruneFrame and adds its loop hooks.
#include <memory>
#include <vector>

#include "FrameParts.h"
#include "IKestruneFrame.h"
#include "platform/ui/loop_hooks.h"

namespace kestrunefrm {

class CFrameWindow;

class CKestruneFrame : public IKestruneFrame, public CMessageFilter, public CIdleHandler, public CQuorObjectRoot {
public:
  CKestruneFrame();
  virtual ~CKestruneFrame();

  HRESULT Create(const char16_t* commandLine, int showCommand) override;
  HRESULT GetWindowHandle(HWND* window) override;
  HRESULT GetClientPlacement(RECT* client, WINDOWPLACEMENT* placement) override;
  HRESULT Initialize() override;
  HRESULT GetLoopHook(int type, void** hook) override;

  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  bool OnIdle() override { return false; }

private:
  bool CreateComponents();
  bool SelectTheme();
  void TakeCells();

  FrameParts m_parts;
  CFrameWindow* m_window = nullptr;
};

}  // namespace kestrunefrm
