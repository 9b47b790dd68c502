/*
 * Holds the component's resource instance and toolbar heights in file-local variables;
 * ResourceInstance answers null before TakeResourceInstance has run.
 */
#include "ComponentState.h"

namespace kestruneui {
namespace {
HMODULE resourceInstance = nullptr;
PaneToolbarHeights toolbarHeights;
}  // namespace

void TakeResourceInstance() { QuorGetResource(&resourceInstance); }
HMODULE ResourceInstance() { return resourceInstance; }
PaneToolbarHeights& ToolbarHeights() { return toolbarHeights; }

}  // namespace kestruneui
