// The component's factory: the client window, the control pool and the
// dialog pool by interface name.
#include "CtlPool.h"
#include "DlgPool.h"
#include "KestruneClient.h"

namespace kestruneui {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneClient", &QuorNewObject<CKestruneClient, IKestruneClient>},
    {u"IKestruneCtlPool", &QuorNewObject<CKestruneCtlPool, IKestruneCtlPool>},
    {u"IKestruneDlgPool", &QuorNewObject<CKestruneDlgPool, IKestruneDlgPool>},
};

}  // namespace kestruneui

QUOR_COMPONENT_ENTRY_POINTS(kestruneui::kFactory)
