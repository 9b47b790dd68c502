// The graphics run time's factory.
#include "FramePainter.h"
#include "FxPainter.h"
#include "ImageListEx.h"
#include "StarPainter.h"
#include "SysInfo.h"
#include "WindowEnhancer.h"

namespace QuorRTG {
// Each entry pairs the name a caller asks for with the function that makes the class behind it. A
// new interface needs its own entry here before it can be created by name.
const QuorFactoryEntry kFactory[] = {
    {u"IFramePainter", &QuorNewObject<CFramePainter, IFramePainter>},
    {u"IFxPainter", &QuorNewObject<CFxPainter, IFxPainter>},
    {u"IImageListEx", &QuorNewObject<CImageListEx, IImageListEx>},
    {u"IStarPainter", &QuorNewObject<CStarPainter, IStarPainter>},
    {u"ISysInfo", &QuorNewObject<CSysInfo, ISysInfo>},
    {u"IWindowEnhancer", &QuorNewObject<CWindowEnhancer, IWindowEnhancer>},
};
}  // namespace QuorRTG

// Stands outside the namespace, so the table is named in full.
QUOR_COMPONENT_ENTRY_POINTS(QuorRTG::kFactory)
