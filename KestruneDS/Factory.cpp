// The component's factory: the data server is its only object.
#include "PipeServer.h"

namespace kestruneds {

const QuorFactoryEntry kFactory[] = {
    {u"IKestrunePipeServer", &QuorNewObject<CKestrunePipeServer, IKestrunePipeServer>},
};

}  // namespace kestruneds

QUOR_COMPONENT_ENTRY_POINTS(kestruneds::kFactory)
