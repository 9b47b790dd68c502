// The component's factory: one row per interface name it answers.
#include "DataLayer.h"
#include "DataLayerHistory.h"
#include "DataLayerInfo.h"
#include "DataWorker.h"
#include "Record.h"
#include "RecordHelper.h"
#include "RecordSet.h"

namespace kestrunedl {

// Names without a row (until their objects exist: the parser and the SQL
// builder) answer E_NOINTERFACE.
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneDataLayer", &QuorNewObject<CKestruneDataLayer, IKestruneDataLayer>},
    {u"IKestruneDataLayerHistory", &QuorNewObject<CKestruneDataLayerHistory, IKestruneDataLayerHistory>},
    {u"IKestruneDataLayerInfo", &QuorNewObject<CKestruneDataLayerInfo, IKestruneDataLayerInfo>},
    {u"IKestruneDataWorker", &QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>},
    {u"IKestruneRecord", &QuorNewObject<CKestruneRecord, IKestruneRecord>},
    {u"IKestruneRecordHelper", &QuorNewObject<CKestruneRecordHelper, IKestruneRecordHelper>},
    {u"IKestruneRecordSet", &QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
