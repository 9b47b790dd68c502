// A component with a factory that offers "ITestThing" and "ITestOther".
#include "fixture_iface.h"

namespace fixture {
// Creates one of two classes by interface name; CTestThing objects count themselves in
// liveObjects, which FixtureLiveObjects exports so that a caller outside the module can see
// whether they were destroyed.
int liveObjects = 0;

class CTestThing : public ITestThing, public CQuorObjectRoot {
public:
  CTestThing() { ++liveObjects; }
  ~CTestThing() { --liveObjects; }
  HRESULT GetValue(int* value) override { *value = 42; return S_OK; }
  HRESULT GetRefCount(int* count) override { *count = m_refCount; return S_OK; }
};
// Not counted in liveObjects. Its 7 against 42 shows which table entry made the object.
class CTestOther : public ITestThing, public CQuorObjectRoot {
public:
  HRESULT GetValue(int* value) override { *value = 7; return S_OK; }
  HRESULT GetRefCount(int* count) override { *count = m_refCount; return S_OK; }
};

const QuorFactoryEntry kFactory[] = {
    {u"ITestThing", &QuorNewObject<CTestThing, ITestThing>},
    {u"ITestOther", &QuorNewObject<CTestOther, ITestThing>},
};
}  // namespace fixture

QUOR_COMPONENT_ENTRY_POINTS(fixture::kFactory)

extern "C" QUOR_EXPORT int FixtureLiveObjects() { return fixture::liveObjects; }
