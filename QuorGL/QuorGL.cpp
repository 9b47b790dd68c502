// The barcode decoder component's factory.
#include "Glintar.h"

namespace quorgl {
const QuorFactoryEntry kFactory[] = {
    {u"IGlintar", &QuorNewObject<CGlintar, IGlintar>},
};
}  // namespace quorgl

QUOR_COMPONENT_ENTRY_POINTS(quorgl::kFactory)
