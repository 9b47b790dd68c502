/*
 * Turns a dialog id into a dialog on the stack, runs it modally and hands back its end code. The
 * services a dialog needs are looked up at the moment it is opened. Some cases end without showing
 * a dialog: a service or buffer is missing, the user lacks the right, or param already names the
 * value to apply. CreateLibInitProcess differs in that its window is on the heap and outlives the
 * call.
 */
#include "RunDialog.h"

#include "DlgAbout.h"
#include "DlgAccounts.h"
#include "DlgBackup.h"
#include "DlgConn.h"
#include "DlgContactMan.h"
#include "DlgDetailField.h"
#include "DlgFlag.h"
#include "DlgLibInit.h"
#include "DlgMove.h"
#include "DlgOptions.h"
#include "IKestruneTheme.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes {
namespace {

// The answer of OnInitDialog is ignored here, so the two move dialogs, which must not open when it
// is false, do not use this helper.
template <class Dialog>
int Run(Dialog& dialog) {
  dialog.OnInitDialog();
  return plat::RunModalDialog(&dialog);
}

}  // namespace

HRESULT RunDialog(HWND parent, UINT id, INT_PTR param, int* result) {
  // Stays -1 in the cases that leave early without setting an answer of their own.
  int answer = -1;
  switch (id) {
    case IDD_CONN: {
      CDlgConn dialog(parent, quor::Find<IKestruneInfo>(), ReadInstallationSettings(InstallationFile()));
      answer = Run(dialog);
      break;
    }
    case IDD_LIBINIT: {
      // param carries the address of the caller's character buffer, which must stay valid until
      // the modal run ends.
      auto* buffer = reinterpret_cast<char16_t*>(param);
      if (!buffer) break;
      CDlgLibInit dialog(parent, buffer);
      answer = Run(dialog);
      break;
    }
    case IDD_CHANGEPASSWORD: {
      CDlgChangePassword dialog(parent, quor::Find<IKestruneInfo>());
      answer = Run(dialog);
      break;
    }
    case IDD_USERADMIN: {
      // A refused user gets 0 instead of -1; the warning has already told the reason.
      answer = 0;
      if (!MayAdministerUsers(quor::Find<IKestruneInfo>())) {
        ShowWarning(parent, IDS_ADMINONLY);
        break;
      }
      CDlgUserAdmin dialog(parent);
      answer = Run(dialog);
      break;
    }
    case IDD_CONTACTMAN: {
      CDlgContactMan dialog(parent);
      answer = Run(dialog);
      break;
    }
    case IDD_BACKUP: {
      IKestruneInfo* options = quor::Find<IKestruneInfo>();
      if (!options) break;
      // Declared before the dialog that receives it, so it is destroyed after the dialog.
      BackupFiles files;
      CDlgBackup dialog(parent, options, files, ReadInstallationSettings(InstallationFile()).supportAddress);
      answer = dialog.DoModal();
      break;
    }
    case IDD_FLAG: {
      CDlgFlag dialog(parent);
      // A param from -1 to 7 is applied at once and leaves the answer at -1; 8, for example, opens
      // the dialog.
      if (param >= -1 && param <= 7) {
        dialog.ApplyFlag(static_cast<int>(param));
        break;
      }
      answer = Run(dialog);
      break;
    }
    case IDD_DETAILFIELD: {
      CDlgDetailField dialog(parent);
      // 1 or more toggles that field without a dialog; 0 or less opens it.
      if (param >= 1) {
        dialog.ToggleField(static_cast<int>(param));
        break;
      }
      answer = Run(dialog);
      break;
    }
    case IDD_MOVEITEM: {
      CDlgMoveItem dialog(parent);
      if (dialog.OnInitDialog()) answer = plat::RunModalDialog(&dialog);
      break;
    }
    case IDD_MOVECATEGORY: {
      CDlgMoveCategory dialog(parent);
      if (dialog.OnInitDialog()) answer = plat::RunModalDialog(&dialog);
      break;
    }
    case IDD_DELETECATEGORY: {
      CDlgDeleteCategory dialog(parent);
      answer = Run(dialog);
      break;
    }
    case IDD_ABOUT: {
      CDlgAbout dialog(parent, quor::Find<IKestruneInfo>());
      answer = Run(dialog);
      break;
    }
    case IDD_OPTIONS: {
      IKestruneInfo* options = quor::Find<IKestruneInfo>();
      if (!options) break;
      CDlgOptions dialog(parent, options, quor::Find<IKestruneTheme>());
      answer = Run(dialog);
      break;
    }
    default:
      return E_FAIL;
  }
  if (result) *result = answer;
  return S_OK;
}

HWND CreateLibInitProcess(HWND parent) { return new CDlgLibInitProcess(parent); }

}  // namespace kestruneui::panes
