#pragma once
// Drawing changes to chosen child controls of one attached parent window,
// applied from the parent's message handling. Made by the factory; the caller
// holds the one reference. Used on the GUI thread of the parent window.
#include <map>
#include <vector>

#include "IWindowEnhancer.h"

namespace QuorRTG {

class CWindowEnhancer : public IWindowEnhancer, public CQuorObjectRoot {
public:
  HRESULT Attach(HWND parent) override;
  HRESULT Detach() override;
  HRESULT SetControlStyle(HWND control, int style) override;
  HRESULT RemoveControl(HWND control) override;
  HRESULT SetControlData(HWND control, const int* data, int count) override;
  HRESULT QuorProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   LRESULT* result) override;

private:
  struct Entry {
    int style = 0;
    std::vector<int> data;  // kept for the caller; the styles do not use it
  };
  HWND m_parent = nullptr;
  // Entries of destroyed controls stay until removed (handles are only keys).
  std::map<HWND, Entry> m_controls;
};

}  // namespace QuorRTG
