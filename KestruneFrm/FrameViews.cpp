/*
 * Carries reads and messages between the frame's commands and the views; a missing controller,
 * pool or client gives an empty or zero result, or sends nothing.
 */
#include "FrameViews.h"

#include "platform/ui/message.h"

namespace kestrunefrm {

std::vector<std::int64_t> Selection(const FrameParts& parts) {
  const std::int64_t* ids = nullptr;
  int count = 0;
  if (!parts.listController || FAILED(parts.listController->GetSelection(1, &ids, &count)) || !ids || count <= 0) {
    return {};
  }
  // Copied, so the caller's ids do not depend on the controller's array.
  return std::vector<std::int64_t>(ids, ids + count);
}

int SelectedNode(const FrameParts& parts) {
  int* selection = nullptr;
  if (!parts.treeController || FAILED(parts.treeController->GetSelection(1, &selection)) || !selection) return 0;
  return *selection;
}

void SendView(const FrameParts& parts, CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (parts.pool) parts.pool->SendControlMessage(kind, id, message, wParam, lParam);
}

void SendClient(const FrameParts& parts, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* client = nullptr;
  if (parts.client && SUCCEEDED(parts.client->GetWindow(&client)) && client) {
    SendMessageW(client, message, wParam, lParam);
  }
}

// The list receives the address of the caller's own vector, so it must stay unchanged until the
// send returns; without ids it receives 0.
void ItemsChanged(const FrameParts& parts, const std::vector<std::int64_t>& ids) {
  SendView(parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, ids.size(),
           ids.empty() ? 0 : reinterpret_cast<LPARAM>(ids.data()));
}

}  // namespace kestrunefrm
