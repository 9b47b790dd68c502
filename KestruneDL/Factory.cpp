// The component's factory: one row per interface name it answers.
#include "DataLayer.h"
#include "DataLayerHistory.h"
#include "DataLayerInfo.h"
#include "DataWorker.h"
#include "Parser.h"
#include "Record.h"
#include "RecordHelper.h"
#include "RecordSet.h"
#include "SqlBuilder.h"

namespace kestrunedl {

// Names without a row (the field catalogue until its object exists) answer
// E_NOINTERFACE.
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneDataLayer", &QuorNewObject<CKestruneDataLayer, IKestruneDataLayer>},
    {u"IKestruneDataLayerHistory", &QuorNewObject<CKestruneDataLayerHistory, IKestruneDataLayerHistory>},
    {u"IKestruneDataLayerInfo", &QuorNewObject<CKestruneDataLayerInfo, IKestruneDataLayerInfo>},
    {u"IKestruneDataWorker", &QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>},
    {u"IKestruneRecord", &QuorNewObject<CKestruneRecord, IKestruneRecord>},
    {u"IKestruneRecordHelper", &QuorNewObject<CKestruneRecordHelper, IKestruneRecordHelper>},
    {u"IKestruneRecordSet", &QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>},
    {u"IKestruneSQL", &QuorNewObject<CKestruneSQL, IKestruneSQL>},
    {u"IKestruneParser", &QuorNewObject<CKestruneParser, IKestruneParser>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
