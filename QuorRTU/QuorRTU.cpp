// The utilities component: its factory over the interfaces it offers.
#include "MonikerMan.h"
#include "ResUtil.h"
#include "StringCollation.h"
#include "StringUtil.h"
#include "TimeUtil.h"
#include "Zlib.h"

namespace quorrtu {

// Compared in this order; every call makes a new object.
const QuorFactoryEntry kFactory[] = {
    {u"IMonikerMan", &QuorNewObject<CMonikerMan, IMonikerMan>},
    {u"IResUtil", &QuorNewObject<CResUtil, IResUtil>},
    {u"IStringCollation", &QuorNewObject<CStringCollation, IStringCollation>},
    {u"IStringUtil", &QuorNewObject<CStringUtil, IStringUtil>},
    {u"ITimeUtil", &QuorNewObject<CTimeUtil, ITimeUtil>},
    {u"IZlib", &QuorNewObject<CZlib, IZlib>},
};

}  // namespace quorrtu

QUOR_COMPONENT_ENTRY_POINTS(quorrtu::kFactory)
