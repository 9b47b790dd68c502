#pragma once
// The control pool: owns the library's child controls, one map per kind
// (kinds 2 and 3 share one) from control id to control object.
#include <array>
#include <map>
#include <memory>
#include <span>

#include "IKestruneCtlPool.h"
#include "platform/critsec.h"

namespace kestruneui {

class CPoolControl;
struct ControlClass;

class CKestruneCtlPool : public IKestruneCtlPool, public CQuorObjectRoot {
public:
  // A pool over a table of control classes (the program's, or a test's that
  // records). Publishes the pool as "IKestruneCtlPool" (a second pool's
  // publication is refused; the first stays).
  explicit CKestruneCtlPool(std::span<const ControlClass> classes);
  ~CKestruneCtlPool();

  HRESULT CreateControl(HWND parent, CtlKind kind, UINT id) override;
  HRESULT AttachControl(HWND existing, CtlKind kind, UINT id, int value) override;
  HRESULT GetControlWindow(CtlKind kind, UINT id, HWND* window) override;
  HRESULT SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
  HRESULT BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  HRESULT Lock() override;
  HRESULT Unlock() override;

private:
  using ControlMap = std::map<UINT, std::unique_ptr<CPoolControl>>;

  // The map of a kind that has controls; null for kinds 9, 10 and unknown ones.
  ControlMap* MapOf(CtlKind kind);
  // The id's control, made anew when the id is new or its window is gone.
  CPoolControl& Obtain(const ControlClass& row, UINT id, bool* hasLiveWindow);

  std::span<const ControlClass> m_classes;
  std::array<ControlMap, 12> m_maps;
  CRITICAL_SECTION m_lock;
};

}  // namespace kestruneui
