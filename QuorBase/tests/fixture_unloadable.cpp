// A module that agrees to be unloaded, to exercise QuorUnloadModule.
#include "fixture_iface.h"

namespace fixture {
// Offers one class by name and agrees to every unload query, so QuorUnloadModule gets past its
// check and frees the library.
class CTestThing : public ITestThing, public CQuorObjectRoot {
public:
  HRESULT GetValue(int* value) override { *value = 1; return S_OK; }
  HRESULT GetRefCount(int* count) override { *count = m_refCount; return S_OK; }
};
const QuorFactoryEntry kFactory[] = {{u"ITestThing", &QuorNewObject<CTestThing, ITestThing>}};
}  // namespace fixture

extern "C" QUOR_EXPORT HRESULT QuorGetClassObject(const char16_t* name, void** object) {
  return QuorFactoryLookup(fixture::kFactory, name, object);
}
// The answer ignores objects still alive, so release them before unloading.
extern "C" QUOR_EXPORT HRESULT QuorCanUnloadNow(int* canUnload) {
  *canUnload = 1;
  return S_OK;
}
