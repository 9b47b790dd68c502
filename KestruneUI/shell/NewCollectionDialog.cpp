/*
 * Cuts one text into parts, fills a task dialog configuration with them and runs it.
 * RunNewCollection only loads the resource text and ignores its id and parameter. The HRESULT is
 * the task dialog's own, and the pressed button comes back through `result`.
 */
#include "NewCollectionDialog.h"

#include <array>
#include <string>
#include <vector>

#include "ComponentState.h"
#include "controls/TaskDialog.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui {

HRESULT RunNewCollectionDialog(HWND parent, std::u16string_view texts, int* result) {
  constexpr size_t kParts = 6;
  std::vector<std::u16string> parts = plat::Split(texts, u"|", plat::EmptyParts::Drop);
  if (parts.size() != kParts) OutputDebugStringW(u"Warning: IDS_DLG_NEWCOLLECTION split count is not 6.\n");
  // Padding makes the fixed indexes 0 to 5 valid for a short text; parts after the sixth are kept
  // but not used. The configuration holds pointers into these strings, so `parts` must not change
  // from here until the dialog returns.
  parts.resize(std::max(parts.size(), kParts));

  const std::array<TASKDIALOG_BUTTON, 3> links = {{
      {100, parts[3].c_str()},
      {101, parts[4].c_str()},
      {102, parts[5].c_str()},
  }};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = parent;
  config.hInstance = ResourceInstance();
  config.dwFlags = TDF_USE_COMMAND_LINKS | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
  config.pszWindowTitle = parts[0].c_str();
  config.pszMainIcon = MAKEINTRESOURCEW(TD_INFORMATION_ICON);
  config.pszMainInstruction = parts[1].c_str();
  config.pszContent = parts[2].c_str();
  config.cButtons = links.size();
  config.pButtons = links.data();
  // Makes the second link, whose text is parts[4], the default.
  config.nDefaultButton = 101;
  int radio = 0;
  BOOL verification = FALSE;
  return Task98DialogIndirect(&config, result, &radio, &verification);
}

HRESULT RunNewCollection(HWND parent, UINT, INT_PTR, int* result) {
  return RunNewCollectionDialog(parent, plat::LoadResString(ResourceInstance(), IDS_DLG_NEWCOLLECTION), result);
}

}  // namespace kestruneui
