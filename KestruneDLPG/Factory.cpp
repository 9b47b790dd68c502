// The component's factory: one row per interface name it answers.
#include "SqlBuilderPG.h"

namespace kestrunedlpg {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneSQL", &QuorNewObject<CKestruneSQL, IKestruneSQL>},
};

}  // namespace kestrunedlpg

QUOR_COMPONENT_ENTRY_POINTS(kestrunedlpg::kFactory)
