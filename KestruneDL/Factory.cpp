// The component's factory: one row per interface name it answers.
#include "DataLayerHistory.h"
#include "DataLayerInfo.h"
#include "Record.h"
#include "RecordHelper.h"
#include "RecordSet.h"

namespace kestrunedl {

// Names without a row (until their objects exist: the data layer and worker,
// the parser and the SQL builder) answer E_NOINTERFACE.
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneDataLayerHistory", &QuorNewObject<CKestruneDataLayerHistory, IKestruneDataLayerHistory>},
    {u"IKestruneDataLayerInfo", &QuorNewObject<CKestruneDataLayerInfo, IKestruneDataLayerInfo>},
    {u"IKestruneRecord", &QuorNewObject<CKestruneRecord, IKestruneRecord>},
    {u"IKestruneRecordHelper", &QuorNewObject<CKestruneRecordHelper, IKestruneRecordHelper>},
    {u"IKestruneRecordSet", &QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
