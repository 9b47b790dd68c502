// The component's factory: one row per interface name it answers.
#include "DataLayer.h"
#include "DataWorker.h"
#include "SqlBuilderPG.h"

namespace kestrunedlpg {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneDataLayer", &QuorNewObject<CKestruneDataLayer, IKestruneDataLayer>},
    {u"IKestruneDataWorker", &QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>},
    {u"IKestruneSQL", &QuorNewObject<CKestruneSQL, IKestruneSQL>},
};

}  // namespace kestrunedlpg

QUOR_COMPONENT_ENTRY_POINTS(kestrunedlpg::kFactory)
