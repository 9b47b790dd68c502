#pragma once
// The dialog pool: runs each dialog id through its row of the dialog table.
#include <span>

#include "DialogTable.h"
#include "IKestruneDlgPool.h"

namespace kestruneui {

class CKestruneDlgPool : public IKestruneDlgPool, public CQuorObjectRoot {
public:
  // A pool over a dialog table (the program's, or a test's).
  CKestruneDlgPool(std::span<const DialogRow> dialogs, ModelessProvider libInitProcess);

  HRESULT DoModal(HWND parent, UINT dialogId, INT_PTR param, int* result) override;
  HRESULT CreateModeless(HWND parent, UINT dialogId, INT_PTR unused, HWND* out) override;

private:
  std::span<const DialogRow> m_dialogs;
  ModelessProvider m_libInitProcess;
};

}  // namespace kestruneui
