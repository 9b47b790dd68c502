// The webcam component's factory.
#include "WebCam.h"

namespace quorms {
const QuorFactoryEntry kFactory[] = {
    {u"IWebCam", &QuorNewObject<CWebCam, IWebCam>},
};
}  // namespace quorms

QUOR_COMPONENT_ENTRY_POINTS(quorms::kFactory)
