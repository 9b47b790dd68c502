#pragma once
// The skin parts of the resource library: the name a part is painted by, its
// picture ("PNG" resource) and its geometry for IFramePainter. One table,
// grouped by the window that loads the parts; the tests load every part.
#include "IFramePainter.h"

struct SkinPart {
  const char16_t* name;
  const char16_t* resource;
  FRAMEINFO info;
};

// The main frame's parts: caption, borders, boxes, bands and panes.
inline constexpr SkinPart kFrameSkinParts[] = {
    {u"WindowFrameEditBackground", u"EDITBKGND.PNG", {6, 3, 3, 3, 3, 2, 0}},
    {u"WindowFrameToolbarBackground", u"TOOLBARBKGND.PNG", {6, 1, 1, 1, 2, 1, 0}},
    {u"WindowFrameCloseBox", u"CLOSEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameMaximizeBox", u"MAXIMIZEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameMinimizeBox", u"MINIMIZEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameRestoreBox", u"RESTOREBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"PaneBackground", u"PANEBKGND.PNG", {6, 0, 0, 3, 1, 1, 0}},
    {u"ToolbarSubBackground", u"TOOLBARSUBBKGND.PNG", {6, 1, 1, 1, 1, 2, 0}},
    {u"NavigationBar", u"NAVIGATIONBAR.PNG", {6, 0, 0, 0, 0, 8, 0}},
    {u"ShortcutBackground", u"SCTOOLBARBKGND.PNG", {6, 2, 2, 2, 2, 2, 0}},
    {u"Star16", u"STAR16.PNG", {6, 0, 0, 0, 0, 3, 0}},
    {u"ItemExtraBackground", u"ITEMEXTRA-BKGND.PNG", {6, 4, 43, 40, 3, 1, 0}},
    {u"SearchDrop", u"SEARCHDROP.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"SearchDelete", u"SEARCHDELETE.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowCaption", u"WINDOWCAPTION2.PNG", {6, 5, 5, 5, 0, 1, 0}},
};

// The bottom pane's buttons and progress pictures.
inline constexpr SkinPart kBottomPaneSkinParts[] = {
    {u"PaneButtons", u"PANEBUTTONS.PNG", {6, 0, 0, 0, 0, 5, 0}},
    {u"PaneZoomButtons", u"PANEZOOMBTNS.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"Progress", u"PROGRESS-SET.PNG", {6, 0, 0, 0, 0, 2, 0}},
    {u"ProgressCircle", u"PROGRESS-CIRCLE.PNG", {6, 0, 0, 0, 0, 18, 0}},
};

// The gradients behind the tree.
inline constexpr SkinPart kTreeSkinParts[] = {
    {u"TreeGradient", u"TREEGRADIENT.PNG", {6, 0, 0, 0, 0, 1, 0}},
    {u"TreeGradient2", u"TREEGRADIENT2.PNG", {6, 0, 0, 4, 0, 1, 0}},
};

// The menus' background, check marks and icons, which the frame hands to the
// menu style (IVisualStyleMan::SetMenuSkin) in this order. The icon strip has
// one frame per menu command with an icon: the style takes the count of the
// commands it is given.
inline constexpr SkinPart kMenuSkinParts[] = {
    {u"MenuBkgnd", u"SCTOOLBARBKGND.PNG", {6, 2, 2, 2, 2, 2, 0}},
    {u"MenuCheckmark", u"MENUCHECKMARKS.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"MenuBitmaps", u"MENUICONS16.PNG", {6, 0, 0, 0, 0, 36, 0}},
};
