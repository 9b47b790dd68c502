// The component's factory: one row per interface name it answers.
#include "SqlBuilder.h"

namespace kestrunedl {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneSQL", &QuorNewObject<CKestruneSQL, IKestruneSQL>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
