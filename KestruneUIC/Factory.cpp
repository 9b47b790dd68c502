// The component's factory: the three controllers by interface name.
#include "ItemListController.h"
#include "TagController.h"
#include "TreeController.h"

namespace kestruneuic {

const QuorFactoryEntry kFactory[] = {
    {u"IKestruneItemListController", &QuorNewObject<CKestruneItemListController, IKestruneItemListController>},
    {u"IKestruneTagController", &QuorNewObject<CKestruneTagController, IKestruneTagController>},
    {u"IKestruneTreeController", &QuorNewObject<CKestruneTreeController, IKestruneTreeController>},
};

}  // namespace kestruneuic

QUOR_COMPONENT_ENTRY_POINTS(kestruneuic::kFactory)
