#pragma once
// The component's module-wide resource handle: the resource library every
// string the component loads by id is served from.
#include <string>

#include "QuorCom.h"

namespace kestrunedl {

// Makes the base library's current resource library the module-wide handle;
// answers it.
HMODULE AdoptResourceHandle();
HMODULE ModuleResource();
// String `id` of the module-wide resource library; empty when missing.
std::u16string LoadModuleString(UINT id);

}  // namespace kestrunedl
