// The visual styles' factory.
#include "VisualStyleMan.h"

namespace QuorVSE {
const QuorFactoryEntry kFactory[] = {
    {u"IVisualStyleMan", &QuorNewObject<CVisualStyleMan, IVisualStyleMan>},
};
}  // namespace QuorVSE

QUOR_COMPONENT_ENTRY_POINTS(QuorVSE::kFactory)
