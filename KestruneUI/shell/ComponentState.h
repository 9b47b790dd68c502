#pragma once
// State the whole component shares: the resource instance from which it
// loads its dialogs, menus, bitmaps, strings and sounds, and the heights of
// the two pane toolbars.
#include "QuorCom.h"

namespace kestruneui {

// Takes the resource module (QuorGetResource) as the component's resource instance.
void TakeResourceInstance();
HMODULE ResourceInstance();

// Heights of the tree toolbar and the content toolbar, in pixels.
struct PaneToolbarHeights {
  int tree = 0;
  int content = 0;
};
PaneToolbarHeights& ToolbarHeights();

}  // namespace kestruneui
