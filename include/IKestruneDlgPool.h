#pragma once
// The dialog pool: runs the program's dialogs by dialog id (the dialog's
// resource id). Created by the main frame with
// QuorCreateInstance("KestruneUI", "IKestruneDlgPool") and published by it as
// "IKestruneDlgPool"; the frame, the category tree and the item panes open
// dialogs through it.
//
// Adding a dialog: the pool looks each id up in one table of id -> provider
// (KestruneUI/shell/DialogTable.cpp). A provider has the DialogProvider form;
// the subsystem that owns a dialog puts its provider into the id's row. A row
// whose provider has not landed, or whose provider refuses the id, answers
// S_OK with the result -1 ("the dialog cannot be created").
#include "QuorCom.h"
#include "platform/ui/messages.h"

enum DialogId : UINT {
  IDD_PRINT = 105,
  IDD_MOVEITEM = 139,
  IDD_MOVECATEGORY = 140,
  IDD_NEWCOLLECTION = 147,   // task dialog of string IDS_DLG_NEWCOLLECTION
  IDD_FLAG = 149,            // param -1 to 7: the status is applied without a window
  IDD_DETAILFIELD = 187,     // param 1 and above: the field is toggled without a window
  IDD_CONN = 191,
  IDD_LIBINIT = 192,         // param: a buffer of 780 characters receiving LibInitString
  IDD_ABOUT = 215,
  IDD_LIBINITPROCESS = 218,  // the one modeless dialog (CreateModeless)
  IDD_CONTACTMAN = 219,
  IDD_USERADMIN = 222,
  IDD_CHANGEPASSWORD = 223,
  IDD_BACKUP = 225,          // result 1 after a silent backup
  IDD_DELETECATEGORY = 226,  // result 1: delete the category
  IDD_WIZARDEXPORT = 237,
  IDD_OPTIONS = 257,
  IDD_WIZARDBUY = 265,
};

// One subsystem's dialogs: runs dialog `id` over parent with param, writes
// its result and answers S_OK; E_FAIL, result untouched, for an id it does
// not own.
using DialogProvider = HRESULT (*)(HWND parent, UINT id, INT_PTR param, int* result);

class IKestruneDlgPool : public IRoot {
public:
  // Runs the dialog of the id and writes its result (the dialog's end code;
  // -1 when it cannot be created); S_OK for every id of the table. The
  // no-window uses of IDD_FLAG and IDD_DETAILFIELD leave the result untouched.
  // Any other id: E_FAIL, result untouched.
  virtual HRESULT DoModal(HWND parent, UINT dialogId, INT_PTR param, int* result) = 0;
  // Only IDD_LIBINITPROCESS: shows the library-creation progress window
  // owned by parent and stores it in out (null when it cannot be created);
  // S_OK. Any other id: E_NOTIMPL, out untouched.
  virtual HRESULT CreateModeless(HWND parent, UINT dialogId, INT_PTR unused, HWND* out) = 0;

protected:
  ~IKestruneDlgPool() = default;
};
