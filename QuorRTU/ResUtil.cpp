/*
 * Copies a module's resource into a block of its own, which stays valid after the module is
 * unloaded. The outputs are written only on success; a missing resource and an empty one both give
 * E_FAIL.
 */
#include "ResUtil.h"

#include <cstring>

#include "platform/resource.h"
#include "platform/taskmem.h"

namespace quorrtu {

HRESULT CResUtil::LoadResourceData(HMODULE module, const char16_t* name, const char16_t* type, BYTE** data,
                                   UINT* size) {
  if (!module || !name || !type || !data || !size) return E_FAIL;
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return E_FAIL;
  const void* bytes = LockResource(LoadResource(module, resource));
  const DWORD length = SizeofResource(module, resource);
  if (!bytes || length == 0) return E_FAIL;
  auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, bytes, length);
  *data = copy;
  *size = length;
  return S_OK;
}

}  // namespace quorrtu
