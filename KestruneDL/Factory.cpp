// The component's factory: one row per interface name it answers.
#include "Parser.h"
#include "Record.h"
#include "RecordSet.h"
#include "SqlBuilder.h"

namespace kestrunedl {

// Names without a row (the data layer and worker, the undo history, the
// field catalogue and the record helper until their objects
// exist) answer E_NOINTERFACE.
const QuorFactoryEntry kFactory[] = {
    {u"IKestruneRecord", &QuorNewObject<CKestruneRecord, IKestruneRecord>},
    {u"IKestruneRecordSet", &QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>},
    {u"IKestruneSQL", &QuorNewObject<CKestruneSQL, IKestruneSQL>},
    {u"IKestruneParser", &QuorNewObject<CKestruneParser, IKestruneParser>},
};

}  // namespace kestrunedl

QUOR_COMPONENT_ENTRY_POINTS(kestrunedl::kFactory)
