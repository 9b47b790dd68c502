// The component's entry points: the one object, the main frame.
#include "KestruneFrame.h"

namespace {
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneFrame", &QuorNewObject<kestrunefrm::CKestruneFrame, IKestruneFrame>},
};
}  // namespace

extern "C" QUOR_EXPORT HRESULT QuorGetClassObject(const char16_t* name, void** object) {
  return QuorFactoryLookup(kFactory, name, object);
}

extern "C" QUOR_EXPORT HRESULT QuorCanUnloadNow(int* canUnload) {
  if (canUnload) *canUnload = 0;
  return S_OK;
}
