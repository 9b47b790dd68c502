#pragma once
// The one table of control kinds: for each kind the window class, the style
// and the maker of its control object. A view, pane, sheet or band plugs in
// by putting its maker into its kind's row of the program's table
// (component/ControlTable.cpp): either a CPoolControl of its own
// (&MakeControl<CCtlList>), which makes its window in CreateControlWindow, or
// a function that makes the view's window
// (&MakeControl<CMadeWindowControl<&MakeCtlHtml>>). The pool owns the control
// object; the object's end destroys the window it made.
#include <memory>
#include <span>

#include "IKestruneCtlPool.h"

namespace kestruneui {

class CPoolControl;

constexpr DWORD WS_VISIBLE = 0x10000000;
// The widget property that carries a pool control's id.
constexpr const char* kControlIdProperty = "controlId";

struct ControlClass {
  CtlKind kind;
  const char16_t* windowClass;
  DWORD style;
  std::unique_ptr<CPoolControl> (*make)();
};

// The row of the kind; null for kinds without one (9, 10 and unknown kinds).
const ControlClass* FindControlClass(std::span<const ControlClass> table, CtlKind kind);

template <class Control>
std::unique_ptr<CPoolControl> MakeControl() {
  return std::make_unique<Control>();
}

}  // namespace kestruneui
