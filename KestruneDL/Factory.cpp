// The component's factory: one row per interface name it answers.
#include "DataLayer.h"
#include "DataWorker.h"
#include "Record.h"
#include "RecordSet.h"

namespace kestrunedl {

// Names without a row (the data layer and worker, the undo history, the
// field catalogue, the parser, the record helper and the SQL builder until
// their objects exist) answer E_NOINTERFACE.
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneDataLayer", &QuorNewObject<CKestruneDataLayer, IKestruneDataLayer>},
    {u"IKestruneDataWorker", &QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>},
    {u"IKestruneRecord", &QuorNewObject<CKestruneRecord, IKestruneRecord>},
    {u"IKestruneRecordSet", &QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
