#pragma once
// The program's tables of controls and dialogs, and the pools over them: the
// one place that names every view, pane and dialog of the window layer.
#include <span>

#include "shell/ControlTable.h"
#include "shell/CtlPool.h"
#include "shell/DialogTable.h"
#include "shell/DlgPool.h"

namespace kestruneui {

std::span<const ControlClass> ControlClasses();
std::span<const DialogRow> DialogTable();
// The provider of IDD_LIBINITPROCESS.
ModelessProvider LibInitProcessProvider();

// The pools the component hands out: over the program's tables.
class CProgramCtlPool : public CKestruneCtlPool {
public:
  CProgramCtlPool() : CKestruneCtlPool(ControlClasses()) {}
};

class CProgramDlgPool : public CKestruneDlgPool {
public:
  CProgramDlgPool() : CKestruneDlgPool(DialogTable(), LibInitProcessProvider()) {}
};

}  // namespace kestruneui
