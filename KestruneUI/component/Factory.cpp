// The component's factory: the client window, the control pool and the
// dialog pool by interface name.
#include "ProgramTables.h"
#include "shell/KestruneClient.h"

namespace kestruneui {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneClient", &QuorNewObject<CKestruneClient, IKestruneClient>},
    {u"IKestruneCtlPool", &QuorNewObject<CProgramCtlPool, IKestruneCtlPool>},
    {u"IKestruneDlgPool", &QuorNewObject<CProgramDlgPool, IKestruneDlgPool>},
};

}  // namespace kestruneui

QUOR_COMPONENT_ENTRY_POINTS(kestruneui::kFactory)
