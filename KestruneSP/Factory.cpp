// The component's factory: one row per interface name it answers.
#include "KestruneTheme.h"
#include "export/KestruneExport.h"
#include "PageResources.h"
#include "bridge/ExternalDispatch.h"

namespace kestrunesp {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneTheme", &QuorNewObject<CKestruneTheme, IKestruneTheme>},
    {u"IKestruneExport", &QuorNewObject<CKestruneExport, IKestruneExport>},
    {u"IKestruneResUtil", &QuorNewObject<CKestruneResUtil, IKestruneResUtil>},
    {u"IKestruneExternalDispatch", &QuorNewObject<CKestruneExternalDispatch, IKestruneExternalDispatch>},
};

}  // namespace kestrunesp

QUOR_COMPONENT_ENTRY_POINTS(kestrunesp::kFactory)
