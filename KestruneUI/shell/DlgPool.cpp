#include "DlgPool.h"

#include "ComponentState.h"

namespace kestruneui {

const DialogRow* FindDialogRow(std::span<const DialogRow> table, UINT id, INT_PTR param) {
  for (const DialogRow& row : table)
    if (row.id == id && (!row.serves || row.serves(param))) return &row;
  return nullptr;
}

CKestruneDlgPool::CKestruneDlgPool(std::span<const DialogRow> dialogs, ModelessProvider libInitProcess)
    : m_dialogs(dialogs), m_libInitProcess(libInitProcess) {
  TakeResourceInstance();
}

HRESULT CKestruneDlgPool::DoModal(HWND parent, UINT dialogId, INT_PTR param, int* result) {
  const DialogRow* row = FindDialogRow(m_dialogs, dialogId, param);
  if (!row) return E_FAIL;
  int answer = -1;
  const bool ran = row->provider && SUCCEEDED(row->provider(parent, dialogId, param, &answer));
  // A dialog that cannot be shown still answers -1; the no-window uses never write.
  if (!row->noWindow && result) *result = ran ? answer : -1;
  return S_OK;
}

HRESULT CKestruneDlgPool::CreateModeless(HWND parent, UINT dialogId, INT_PTR, HWND* out) {
  if (dialogId != IDD_LIBINITPROCESS) return E_NOTIMPL;
  HWND window = m_libInitProcess ? m_libInitProcess(parent) : nullptr;
  if (out) *out = window;
  return S_OK;
}

}  // namespace kestruneui
