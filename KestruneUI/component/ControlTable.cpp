/*
 * Ties each control kind to the function that makes its control, and offers the rows to
 * CProgramCtlPool, which passes them to its base on construction. Some rows wrap a control class
 * directly, others a window-making function or, through CPaneControl, a pane that needs the pool;
 * the navigation button has a maker of its own.
 */
#include "ProgramTables.h"

#include "shell/AlphaButton.h"
#include "import/BottomPane.h"
#include "panes/CtlCopyMan.h"
#include "shell/html/CtlHtml.h"
#include "panes/CtlItemExtra.h"
#include "shell/CtlList.h"
#include "shell/CtlTag.h"
#include "shell/CtlToolbar.h"
#include "shell/CtlToolbarSub.h"
#include "shell/CtlTree.h"
#include "shell/LocationBand.h"
#include "shell/PoolControl.h"
#include "shell/SearchBand.h"

namespace kestruneui {
namespace {

// Panes that learn the pool from the control that made them.
template <class Pane>
class CPaneControl final : public CPoolControl {
protected:
  // The pane gets the address of the pool member, not its value, so the member must outlive the
  // pane's use of it.
  QWidget* CreateControlWindow(HWND parent, UINT, const ControlClass&) override {
    return new Pane(parent, &m_shared.m_pool);
  }
};

// The two Kestrune_ToolBarSub rows differ only in kind and maker, so a class name alone does not
// identify a row.
const ControlClass kControlClasses[] = {
    {CTLKIND_TOOLBAR, u"Kestrune_Rebar", 0x56002640, &MakeControl<CMadeWindowControl<&MakeCtlToolbar>>},
    {CTLKIND_TOOLBARTREE, u"Kestrune_ToolBarSub", 0x5600995C, &MakeControl<CMadeWindowControl<&MakeCtlToolbarTree>>},
    {CTLKIND_TOOLBARHTML, u"Kestrune_ToolBarSub", 0x5600995C, &MakeControl<CMadeWindowControl<&MakeCtlToolbarContent>>},
    {CTLKIND_TREE, u"Kestrune_Tree", 0x5600022D, &MakeControl<CCtlTree>},
    {CTLKIND_LIST, u"Kestrune_List", 0x56001048, &MakeControl<CListControl>},
    {CTLKIND_HTML, u"Kestrune_Browser", 0x50300000, &MakeControl<CMadeWindowControl<&MakeCtlHtml>>},
    {CTLKIND_BOTTOMPANE, u"Kestrune_BottomPane", 0x56000000, &MakeControl<CPaneControl<CCtlBottomPane>>},
    {CTLKIND_TAG, u"Kestrune_Tag", 0x46000000, &MakeControl<CTagControl>},
    {CTLKIND_ITEMEXTRA, u"Kestrune_ItemExtra", 0x56000000, &MakeControl<CPaneControl<panes::CCtlItemExtra>>},
    {CTLKIND_COPYMAN, u"Kestrune_CopyMan", 0x56000000, &MakeControl<CPaneControl<panes::CCtlCopyMan>>},
    {CTLKIND_SEARCHBAND, u"SearchBand", 0x56000000, &MakeControl<CMadeWindowControl<&MakeSearchBand>>},
    {CTLKIND_LOCATIONBAND, u"LocationBand", 0x56000000, &MakeControl<CMadeWindowControl<&MakeLocationBand>>},
    {CTLKIND_NAVBUTTON, u"AlphaButton", 0x56000000, &MakeNavButtonControl},
};

}  // namespace

// The span views the static array without copying it.
std::span<const ControlClass> ControlClasses() { return kControlClasses; }

}  // namespace kestruneui
