#pragma once
// The navigation history: the back/forward list of library-view locations.
#include <optional>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneFrameNav.h"

namespace kcfg {

class CKestruneFrameNav : public IKestruneFrameNav, public CQuorObjectRoot {
public:
  // Finds the control pool and the options store by their reference names
  // (taking no reference) and the address of OrganizeMode.
  CKestruneFrameNav();

  HRESULT RecordLocation() override;
  HRESULT Move(int delta) override;
  HRESULT GetHistory(int* count, int* position, const int** modes, const int** ids) override;
  HRESULT Clear() override;

private:
  // The id of the current location in `mode`; none when the view's control
  // for that mode has no window.
  std::optional<int> CurrentId(int mode) const;
  bool HasWindow(CtlKind kind, UINT id) const;
  int Count() const { return static_cast<int>(m_modes.size()); }

  IKestruneCtlPool* m_pool = nullptr;
  const int* m_organizeMode = nullptr;
  std::vector<int> m_modes;
  std::vector<int> m_ids;
  int m_position = -1;
};

}  // namespace kcfg
