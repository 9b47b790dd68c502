/*
 * Keeps the resource library handle in one atomic; AdoptResourceHandle must run first, as until
 * then the readers use a null handle.
 */
#include "ModuleResource.h"

#include <atomic>

#include "platform/resource.h"

namespace kestrunedl {
namespace {
std::atomic<HMODULE> resourceModule{nullptr};
}

HMODULE AdoptResourceHandle() {
  HMODULE module = nullptr;
  QuorGetResource(&module);
  resourceModule = module;
  return module;
}

HMODULE ModuleResource() { return resourceModule; }

std::u16string LoadModuleString(UINT id) { return plat::LoadResString(resourceModule, id); }

}  // namespace kestrunedl
