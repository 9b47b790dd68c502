// Object creation, named references, named callbacks and the resource module.
#include <map>
#include <mutex>
#include <string>

#include "QuorCom.h"
#include "QuorOwnCallback.h"
#include "platform/critsec.h"
#include "platform/diag.h"
#include "platform/module.h"

namespace quorbase {
namespace {

struct CallbackEntry {
  void* context = nullptr;
  QuorCallbackProc proc = nullptr;
};

// The registries live for the whole process: components may still call in
// while static objects are destroyed at exit, so they are never destroyed;
// the unload hook below only empties them.
struct Registries {
  CRITICAL_SECTION lock;  // module and reference registries
  std::map<std::u16string, HMODULE> modules;
  std::map<std::u16string, void*> references;
  std::mutex callbackLock;
  std::map<std::u16string, std::map<std::int32_t, CallbackEntry>> callbacks;
  HMODULE resourceModule = nullptr;
};

Registries& State() {
  static Registries* registries = new Registries;
  return *registries;
}

// At process end the registries are emptied. Modules stay loaded: unloading
// libraries that link Qt while the process exits is a known crash source.
__attribute__((destructor)) void EmptyRegistries() {
  Registries& s = State();
  {
    std::lock_guard lock(s.callbackLock);
    s.callbacks.clear();
  }
  CritSecLock lock(s.lock);
  s.references.clear();
  s.modules.clear();
}

}  // namespace
}  // namespace quorbase

using namespace quorbase;

HRESULT QuorCreateInstance(const char16_t* moduleName, const char16_t* interfaceName, void** object) {
  if (!moduleName) return E_NOINTERFACE;
  Registries& s = State();
  const std::u16string name(moduleName);
  HMODULE module = nullptr;
  {
    CritSecLock lock(s.lock);
    if (auto it = s.modules.find(name); it != s.modules.end()) module = it->second;
  }
  if (!module) module = GetModuleHandleW(moduleName);
  if (!module) {
    const std::u16string file = name + u".so";
    module = LoadLibraryW(file.c_str());
    if (!module) {
      plat::DebugPrint(u"Warning: QuorCreateInstance failed on _ModuleMan.LoadLibrary(%s), Error: %d\n", name,
                       static_cast<int>(GetLastError()));
      return E_NOINTERFACE;
    }
    CritSecLock lock(s.lock);
    auto [it, inserted] = s.modules.emplace(name, module);
    if (!inserted) {
      // Another thread entered it first; keep one handle in the registry.
      FreeLibrary(module);
      module = it->second;
    }
  }
  auto factory = reinterpret_cast<QuorGetClassObjectProc>(GetProcAddress(module, "QuorGetClassObject"));
  if (!factory) {
    plat::DebugPrint(u"Warning: Unable to locate instance creator (factory method) in the DLL.\n");
    return E_NOINTERFACE;
  }
  // The factory's own answer is not passed on: callers test the object.
  factory(interfaceName, object);
  return S_OK;
}

HRESULT QuorUnloadModule(const char16_t* moduleName) {
  if (!moduleName) return E_FAIL;
  Registries& s = State();
  HMODULE module = nullptr;
  {
    CritSecLock lock(s.lock);
    auto it = s.modules.find(moduleName);
    if (it == s.modules.end()) return E_FAIL;
    module = it->second;
  }
  auto canUnload = reinterpret_cast<QuorCanUnloadNowProc>(GetProcAddress(module, "QuorCanUnloadNow"));
  if (!canUnload) return E_FAIL;
  int answer = 0;
  canUnload(&answer);
  if (answer == 0) return E_FAIL;
  CritSecLock lock(s.lock);
  auto it = s.modules.find(moduleName);
  if (it == s.modules.end() || it->second != module) return E_FAIL;
  FreeLibrary(module);
  s.modules.erase(it);
  return S_OK;
}

HRESULT QuorLoadResource(const char16_t* fileName) {
  HMODULE module = GetModuleHandleW(fileName);
  if (!module) module = LoadLibraryW(fileName);
  if (!module) return E_FAIL;
  State().resourceModule = module;
  return S_OK;
}

HRESULT QuorGetResource(HMODULE* module) {
  if (module) *module = State().resourceModule;
  return S_OK;
}

HRESULT QuorUnloadResource() {
  Registries& s = State();
  if (!s.resourceModule) return E_FAIL;
  FreeLibrary(s.resourceModule);
  s.resourceModule = nullptr;
  return S_OK;
}

HRESULT QuorRegisterReference(const char16_t* name, void* object) {
  if (!name) return E_FAIL;
  Registries& s = State();
  CritSecLock lock(s.lock);
  return s.references.emplace(name, object).second ? S_OK : E_FAIL;
}

HRESULT QuorGetReference(const char16_t* name, void** object) {
  if (!name) return E_FAIL;
  Registries& s = State();
  CritSecLock lock(s.lock);
  auto it = s.references.find(name);
  if (it == s.references.end()) return E_FAIL;
  if (object) *object = it->second;
  return S_OK;
}

HRESULT QuorRemoveReference(const char16_t* name) {
  if (!name) return E_FAIL;
  Registries& s = State();
  CritSecLock lock(s.lock);
  return s.references.erase(name) ? S_OK : E_FAIL;
}

HRESULT QuorRegisterCallback(const char16_t* name, std::int32_t id, void* context, QuorCallbackProc proc) {
  if (!name) return S_OK;
  Registries& s = State();
  std::lock_guard lock(s.callbackLock);
  s.callbacks[name][id] = CallbackEntry{context, proc};
  return S_OK;
}

HRESULT QuorRemoveCallback(const char16_t* name, std::int32_t id) {
  if (!name) return S_OK;
  Registries& s = State();
  std::lock_guard lock(s.callbackLock);
  if (auto it = s.callbacks.find(name); it != s.callbacks.end()) it->second.erase(id);
  return S_OK;
}

HRESULT QuorRemoveOwnCallback(const char16_t* name, std::int32_t id, void* owner) {
  if (!name) return S_OK;
  Registries& s = State();
  std::lock_guard lock(s.callbackLock);
  if (auto byName = s.callbacks.find(name); byName != s.callbacks.end()) {
    if (auto byId = byName->second.find(id); byId != byName->second.end() && byId->second.context == owner)
      byName->second.erase(byId);
  }
  return S_OK;
}

HRESULT QuorCallCallback(const char16_t* name, std::int32_t id, std::intptr_t pointerArg, std::int32_t intArg) {
  if (!name) return E_FAIL;
  Registries& s = State();
  CallbackEntry entry;
  {
    // The entry is copied under the lock and called without it, so the
    // function may register or remove entries, its own included.
    std::lock_guard lock(s.callbackLock);
    auto byName = s.callbacks.find(name);
    if (byName == s.callbacks.end()) return E_FAIL;
    auto byId = byName->second.find(id);
    if (byId == byName->second.end()) return E_FAIL;
    entry = byId->second;
  }
  if (!entry.context || !entry.proc) return E_FAIL;
  return entry.proc(entry.context, pointerArg, intArg);
}
