// The utilities component: its factory over the interfaces it offers.
#include "ResUtil.h"

namespace quorrtu {

// Compared in this order; every call makes a new object.
const QuorFactoryEntry kFactory[] = {
    {u"IResUtil", &QuorNewObject<CResUtil, IResUtil>},
};

}  // namespace quorrtu

QUOR_COMPONENT_ENTRY_POINTS(quorrtu::kFactory)
