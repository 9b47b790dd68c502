// The component's factory: one row per interface name it answers.
#include "KestruneTheme.h"

namespace kestrunesp {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneTheme", &QuorNewObject<CKestruneTheme, IKestruneTheme>},
};

}  // namespace kestrunesp

QUOR_COMPONENT_ENTRY_POINTS(kestrunesp::kFactory)
