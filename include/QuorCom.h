#pragma once
// The component object model: the root interface, reference counting, the
// factory every component exports and the base library's functions.
#include <cstdint>
#include <string_view>

#include "platform/export.h"
#include "platform/hresult.h"
#include "platform/text.h"

// Root of every component interface. Interface operations follow from the
// fourth slot on.
class IRoot {
public:
  // No interface navigation exists: always E_NOINTERFACE, `object` untouched.
  virtual HRESULT QueryInterface(const char16_t* interfaceName, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IRoot() = default;
};

// Holds an object's reference count (plain, not atomic: an object is acquired
// and released on the thread that owns it).
class CQuorObjectRoot {
protected:
  std::int32_t m_refCount = 0;
};

// Completes an implementation class with the three root operations.
template <class Impl>
class CQuorObject final : public Impl {
public:
  using Impl::Impl;

  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return static_cast<ULONG>(++this->m_refCount); }
  ULONG Release() override {
    const std::int32_t count = --this->m_refCount;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
};

// One row of a component's factory: an interface name and how to make a new
// object for it, handed out as that interface with one reference.
struct QuorFactoryEntry {
  const char16_t* interfaceName;
  void* (*create)();
};

template <class Impl, class Interface>
void* QuorNewObject() {
  auto* object = new CQuorObject<Impl>();
  object->AddRef();
  return static_cast<Interface*>(object);
}

// Compares `name` exactly with each row in order; the first match creates.
template <std::size_t N>
HRESULT QuorFactoryLookup(const QuorFactoryEntry (&table)[N], const char16_t* name, void** object) {
  if (!name || !object) return E_NOINTERFACE;
  const std::u16string_view wanted(name);
  for (const auto& row : table) {
    if (wanted == row.interfaceName) {
      *object = row.create();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// Defines a component's two exported entry points over its factory table.
#define QUOR_COMPONENT_ENTRY_POINTS(table)                                                      \
  extern "C" QUOR_EXPORT HRESULT QuorGetClassObject(const char16_t* name, void** object) {   \
    return QuorFactoryLookup(table, name, object);                                            \
  }                                                                                           \
  extern "C" QUOR_EXPORT HRESULT QuorCanUnloadNow(int* canUnload) {                          \
    if (canUnload) *canUnload = 0;                                                            \
    return S_OK;                                                                              \
  }

using QuorGetClassObjectProc = HRESULT (*)(const char16_t* name, void** object);
using QuorCanUnloadNowProc = HRESULT (*)(int* canUnload);

// A named callback: context, pointer-sized argument, 32-bit argument.
using QuorCallbackProc = HRESULT (*)(void* context, std::intptr_t pointerArg, std::int32_t intArg);

using HMODULE = void*;

extern "C" {
QUORBASE_API HRESULT QuorCreateInstance(const char16_t* moduleName, const char16_t* interfaceName, void** object);
QUORBASE_API HRESULT QuorUnloadModule(const char16_t* moduleName);
QUORBASE_API HRESULT QuorLoadResource(const char16_t* fileName);
QUORBASE_API HRESULT QuorGetResource(HMODULE* module);
QUORBASE_API HRESULT QuorUnloadResource();
QUORBASE_API HRESULT QuorRegisterReference(const char16_t* name, void* object);
QUORBASE_API HRESULT QuorGetReference(const char16_t* name, void** object);
QUORBASE_API HRESULT QuorRemoveReference(const char16_t* name);
QUORBASE_API HRESULT QuorRegisterCallback(const char16_t* name, std::int32_t id, void* context, QuorCallbackProc proc);
QUORBASE_API HRESULT QuorRemoveCallback(const char16_t* name, std::int32_t id);
QUORBASE_API HRESULT QuorCallCallback(const char16_t* name, std::int32_t id, std::intptr_t pointerArg, std::int32_t intArg);
QUORBASE_API HRESULT QuorDebugOutput(std::int32_t level, const char16_t* text);
}

// Typed conveniences over the untyped calls.
template <class Interface>
HRESULT QuorCreate(const char16_t* moduleName, const char16_t* interfaceName, Interface** object) {
  return QuorCreateInstance(moduleName, interfaceName, reinterpret_cast<void**>(object));
}
template <class Interface>
HRESULT QuorFind(const char16_t* name, Interface** object) {
  void* found = nullptr;
  HRESULT hr = QuorGetReference(name, &found);
  if (SUCCEEDED(hr)) *object = static_cast<Interface*>(found);
  return hr;
}
