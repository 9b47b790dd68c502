// The component's factory: a new options store or a new navigation history.
#include "KestruneFrameNav.h"
#include "KestruneInfo.h"

namespace kcfg {
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneInfo", &QuorNewObject<CKestruneInfo, IKestruneInfo>},
    {u"IKestruneFrameNav", &QuorNewObject<CKestruneFrameNav, IKestruneFrameNav>},
};
}  // namespace kcfg

QUOR_COMPONENT_ENTRY_POINTS(kcfg::kFactory)
