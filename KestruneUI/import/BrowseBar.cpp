/*
 * Draws the browse bar and turns clicks on it into changes of view, sort and zoom. Each Paint
 * reads the selected node, the list's figures and the option cells afresh, composes title and
 * summary, and rebuilds the kit's areas. Clicks and drags then go by position in those lists: link
 * 0 is the view, link 1 the sort field, button 0 the sort direction, buttons 1 and 2 zoom out and
 * in. A zoom change goes to the pane as UWM_PANE_ZOOMCHANGED and comes back as OnZoomChanged,
 * which moves the thumb.
 */
#include "QuorPublished.h"
#include "import/BrowseBar.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "KestruneRes/ResourceIds.h"
#include "controls/DrawMiniHtml.h"
#include "import/BottomPaneModel.h"
#include "shell/Pickers.h"
#include "shell/ToolbarKit.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

constexpr COLORREF kSummaryColour = 0x5A5A5A;
constexpr COLORREF kZoomLabelColour = 0x787878;

constexpr int kIconSize = 32;
constexpr int kTagModeImage = 2;  // of the large sub-toolbar strip

bool IsQuickView(int node) { return (node >= NODE_UNFILED && node <= NODE_FAVORITES) || node == NODE_HOLDING; }
bool IsPageNode(int node) { return node == NODE_PAGE_A || node == NODE_PAGE_B; }

}  // namespace

CBrowseBar::CBrowseBar(PaneKit& kit)
    : m_kit(kit),
      m_options(kit.options),
      m_tags(quor::Find<IKestruneTagController>()),
      m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {
  m_treeIcons = LoadImageStrip(m_kit.resources, u"TREEICONSET-MEDIUM", kIconSize);
  m_tagIcons = LoadImageStrip(m_kit.resources, u"TOOLBARSUB1L", kIconSize);
  m_editionNames = m_kit.Parts(IDS_PRODUCT_NAMES);
  m_sliderLength = SliderLength(m_kit.textHeight);
  // Clamped because the option may hold a zoom outside 75-200, which would put the thumb off the
  // track.
  m_thumb = ThumbPosition(m_sliderLength, std::clamp(*m_options.zoom, kZoomMin, kZoomMax));
}

void CBrowseBar::Init() {
  if (IKestruneCtlPool* pool = m_kit.Pool()) pool->GetControlWindow(CTLKIND_LIST, IDC_LIST, &m_listWindow);
}

void CBrowseBar::OnZoomChanged() {
  m_thumb = ThumbPosition(m_sliderLength, std::clamp(*m_options.zoom, kZoomMin, kZoomMax));
  m_kit.host->update();
}

bool CBrowseBar::OnDrag(QPoint point) {
  // Buttons 1 and 2 bound the track, so without them no zoom can be worked out. False lets the
  // pane go on with its hover test.
  if (!m_dragging || m_kit.buttons.size() <= 2) return false;
  SetZoom(ZoomFromDrag(point.x(), m_kit.buttons[1].right, m_kit.buttons[2].left, m_sliderLength));
  if (IKestruneCtlPool* pool = m_kit.Pool()) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOM, 0, 0);
  return true;
}

// The pane calls this at each left release in mode 0, so it does nothing without a drag. Otherwise
// it undoes the mouse grab of OnClick and closes its UWM_LIST_ZOOMBEGIN with UWM_LIST_ZOOMEND.
void CBrowseBar::EndDrag() {
  if (!m_dragging) return;
  m_dragging = false;
  m_kit.host->releaseMouse();
  if (IKestruneCtlPool* pool = m_kit.Pool()) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMEND, 0, 0);
}

void CBrowseBar::Paint(HDC dc) {
  const int m = m_kit.margin;
  const int node = NodeOrZero();
  const std::int64_t* ids = nullptr;
  int selected = 0, statusCount = 0, groupCount = 0, itemCount = 0;
  const char16_t* const* groupNames = nullptr;
  const int* groupCounts = nullptr;
  if (m_kit.list) {
    m_kit.list->GetSelection(1, &ids, &selected);
    m_kit.list->GetInfo(ILC_INFO_STATUSCOUNT, &statusCount);
    m_kit.list->GetGroupCounts(3, &groupNames, &groupCounts, &groupCount);
    m_kit.list->GetItemCount(&itemCount);
  }
  // The title gets the upper five ninths: a height of 90 splits into 50 and 40. The left edge
  // leaves the 32-pixel icon a margin on both sides, and the right edge keeps clear of the slider.
  const RECT titleBand{2 * m + 32, 0, m_kit.host->width() - 100 - m_sliderLength, m_kit.host->height() * 5 / 9};
  const RECT summaryBand{titleBand.left, titleBand.bottom, titleBand.right, m_kit.host->height()};
  std::vector<std::u16string> texts(2);
  std::u16string& title = texts[0];
  std::u16string& summary = texts[1];
  // Edition 1 uses name 0 and edition 2 name 1. These are starting values that the view or a
  // search below may replace.
  if ((*m_options.edition == 1 || *m_options.edition == 2) && m_editionNames.size() > static_cast<std::size_t>(*m_options.edition - 1)) {
    title = m_editionNames[static_cast<std::size_t>(*m_options.edition - 1)];
    summary = FormatText(m_kit.String(IDS_BROWSE_EDITION_SUMMARY).toStdU16String(), title);
  }
  const bool empty = selected < 1 && statusCount < 1 && groupCount < 1;
  if (!empty) {
    std::vector<MediaGroup> groups;
    for (int i = 0; i < groupCount && groupNames && groupCounts; ++i) groups.push_back({groupNames[i], groupCounts[i]});
    summary = BrowseSummary(m_kit.String(IDS_BROWSE_SUMMARY).toStdU16String(), selected, statusCount, groups);
  }
  const std::u16string emptyText = m_kit.String(IDS_LIST_EMPTY).toStdU16String();
  // Category icons sit 19 places further on in the tree strip, so icon 3 of a category is image
  // 22; fixed and status nodes use their number as it is.
  int icon = 19;
  int direction = -1;
  const auto sortName = [&](int index) -> std::u16string {
    const char16_t* name = nullptr;
    if (m_fields && SUCCEEDED(m_fields->GetFieldNameByIndex(index, &name)) && name) return name;
    return {};
  };
  // The resource holds two forms split by a bar: the first for exactly one item, the second for
  // other counts, zero included. With a different number of parts the bare number is shown.
  const QStringList countForms = m_kit.String(IDS_BROWSE_ITEM_COUNT).split(u'|');
  const std::u16string countText =
      FormatText((countForms.size() == 2 ? countForms[itemCount == 1 ? 0 : 1] : QStringLiteral("%d")).toStdU16String(),
                 itemCount);
  const auto viewTitle = [&](const std::u16string& view, const std::u16string& sort) {
    return FormatText(m_kit.String(IDS_BROWSE_TITLE).toStdU16String(), view, countText, sort);
  };
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (*m_options.organizeMode == 0) {
    if (node == 0) {
      if (m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_CATEGORY, 0, &name, &info)) && info) {
        title = FormatText(m_kit.String(IDS_BROWSE_ROOT_TITLE).toStdU16String(), name ? name : u"");
        icon = info->icon + 19;
      }
    } else if (IsQuickView(node)) {
      if (m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_FIXED, node, &name, &info)) && info) {
        std::u16string sort = sortName(*m_options.quickSort);
        // A stored sort field without a name is reset to field 0 in the option itself, so the
        // change outlasts this paint. If field 0 has no name either, the title stays as it was.
        if (sort.empty()) {
          *m_options.quickSort = 0;
          sort = sortName(0);
        }
        if (!sort.empty()) title = viewTitle(name ? name : u"", sort);
        if (empty) summary = emptyText;
        icon = info->icon;
      }
      direction = *m_options.quickSortDir;
    } else if (IsPageNode(node)) {
      summary = m_kit.String(IDS_BROWSE_PAGE_SUMMARY).toStdU16String();
      if (m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_FIXED, node, &name, &info)) && info) {
        title = FormatText(m_kit.String(IDS_BROWSE_PAGE_TITLE).toStdU16String(), name ? name : u"");
        icon = info->icon;
      }
    } else if (m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_CATEGORY, node, &name, &info)) && info) {
      title = viewTitle(name ? name : u"", sortName(info->sort));
      direction = info->direction;
      icon = info->icon + 19;
      if (empty) summary = emptyText;
    }
  } else if (*m_options.organizeMode == 1) {
    PoolLock poolLock(m_kit.Pool());
    direction = *m_options.statusSortDir;
    if (m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_STATUS, node, &name, &info)) && info) {
      title = viewTitle(name ? name : u"", sortName(*m_options.statusSort));
      icon = info->icon;
      if (empty) summary = emptyText;
    }
  } else if (*m_options.organizeMode == 2) {
    const int* indexes = nullptr;
    int selectedCount = 0, tagCount = 0;
    const char16_t* const* tagNames = nullptr;
    const int* tagCounts = nullptr;
    if (m_tags && SUCCEEDED(m_tags->GetSelectedTagIndexes(1, &indexes, &selectedCount)) &&
        SUCCEEDED(m_tags->GetTags(1, &tagNames, &tagCounts, &tagCount)) && tagCount > 0) {
      std::u16string view;
      for (int i = 0; i < selectedCount; ++i) {
        if (indexes[i] < 0 || indexes[i] >= tagCount) continue;
        if (!view.empty()) view += u"+";
        view += tagNames[indexes[i]];
      }
      title = viewTitle(view, sortName(*m_options.tagSort));
    }
    if (empty) summary = emptyText;
    direction = *m_options.tagSortDir;
  }
  // Search results are titled as such, whatever node is selected.
  int searching = 0;
  if (m_kit.list && SUCCEEDED(m_kit.list->GetInfo(ILC_INFO_SEARCHING, &searching)) && searching) {
    QString typed;
    if (auto* box = quor::FindReference<QWidget>(u"SearchEdit")) typed = box->property("text").toString().trimmed();
    const std::u16string text = MiniHtmlLiteral(typed.toStdU16String());
    title = FormatText(m_kit.String(IDS_BROWSE_SEARCH_TITLE).toStdU16String(), text, countText);
    if (empty) summary = FormatText(m_kit.String(IDS_BROWSE_NOTHING_FOUND).toStdU16String(), text);
    direction = -1;
  }
  const std::vector<QImage>& icons = *m_options.organizeMode == 2 ? m_tagIcons : m_treeIcons;
  if (*m_options.organizeMode == 2) icon = kTagModeImage;
  if (icon >= 0 && static_cast<std::size_t>(icon) < icons.size())
    dc->drawImage(QPoint(m, m), icons[static_cast<std::size_t>(icon)]);
  // Kept before the hover underline is inserted, so BrowseTexts returns the texts without it.
  m_texts = texts;

  dc->setFont(m_kit.titleFont);
  HighlightLink(texts, 2, m_kit.hoverLink);
  RECT measured = titleBand;
  m_kit.DrawText(dc, title, &measured, DT_CALCRECT | DT_SINGLELINE);
  // Moves the measured title down to the bottom of its band: with a band of 0 to 50 and a text
  // measured from 0 to 20, it is drawn from 30 to 50.
  const int shift = titleBand.bottom - measured.bottom;
  measured.top += shift;
  measured.bottom += shift;
  RECT titleRect = measured;
  m_kit.DrawText(dc, title, &titleRect, DT_SINGLELINE);
  m_kit.buttons.clear();
  const bool noSort = *m_options.organizeMode == 0 && (node == 0 || IsPageNode(node));
  if (!noSort && direction != -1)
    m_kit.DrawButton(dc, u"PaneButtons", direction != 0 ? 1 : 0, measured.right + m / 2,
               (measured.top + measured.bottom) / 2 - 7, 15, 15);
  // Measured while the title font is still set; with the status font the areas would not match the
  // drawn links. Only the title's links become clickable.
  CollectLinkRects(dc, title, measured, &m_kit.links, true);

  dc->setFont(m_kit.statusFont);
  dc->setPen(plat::ToQColor(kSummaryColour));
  RECT summaryRect = summaryBand;
  m_kit.DrawText(dc, summary, &summaryRect, DT_SINGLELINE | DT_END_ELLIPSIS);

  // Remembered so that OnClick tests against what was painted, even if an option has changed
  // since.
  m_sliderShown = SliderShown();
  if (!m_sliderShown) return;
  if (m_kit.buttons.empty()) m_kit.buttons.push_back(RECT{0, 0, 0, 0});  // the sort button's place stays area 0
  // With width 1000, margin 10 and length 130, x is 860: zoom out covers 828 to 844, the track 844
  // to 974 and zoom in 974 to 990. The track thus runs exactly between buttons 1 and 2, whose
  // edges OnDrag passes to ZoomFromDrag.
  const int x = m_kit.host->width() - m - m_sliderLength;
  const int y = m_kit.host->height() - m - 16;
  m_kit.DrawButton(dc, u"PaneZoomButtons", 0, x - 32, y, 16, 16);
  m_kit.DrawButton(dc, u"PaneZoomButtons", 1, m_kit.host->width() - m - 16, y, 16, 16);
  const FRAMESTATE track{1, 3};
  const FRAMESTATE thumb{1, 2};
  if (m_kit.painter) {
    m_kit.painter->Paint(u"PaneZoomButtons", dc, x - 16, y, m_sliderLength, 16, &track);
    m_kit.painter->Paint(u"PaneZoomButtons", dc, x - 16 + m_thumb, y, 16, 16, &thumb);
  }
  dc->setPen(plat::ToQColor(kZoomLabelColour));
  RECT label{x - 16, 0, x - 16 + m_sliderLength, y};
  m_kit.DrawText(dc, FormatText(m_kit.String(IDS_BROWSE_ZOOM).toStdU16String(), *m_options.zoom), &label,
                 DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
}

bool CBrowseBar::SliderShown() const {
  if (*m_options.viewType != 3) return false;
  if (*m_options.organizeMode == 1 || *m_options.organizeMode == 2) return true;
  const int node = NodeOrZero();
  // Compared as unsigned, node numbers with the top bit set rank above the positive ones; from
  // 0xA0000001 on only quick views have a slider.
  return node != 0 && (static_cast<std::uint32_t>(node) < 0xA0000001u || IsQuickView(node));
}

int CBrowseBar::NodeOrZero() const {
  if (!*m_options.libraryOpen || !m_kit.tree) return 0;
  int* selected = nullptr;
  // 0 stands for the root as well as for a closed library, a missing tree or a failed query, so
  // callers cannot tell these apart.
  return SUCCEEDED(m_kit.tree->GetSelection(1, &selected)) && selected ? *selected : 0;
}

void CBrowseBar::OnClick(QPoint point) {
  IKestruneCtlPool* pool = m_kit.Pool();
  if (!m_dragging && m_sliderShown && m_kit.buttons.size() > 2) {
    const RECT& out = m_kit.buttons[1];
    // Must match where Paint draws the thumb: the track starts at the right edge of the zoom-out
    // button.
    const RECT thumb{out.right + m_thumb, out.top, out.right + m_thumb + 16, out.bottom};
    if (Contains(thumb, point)) {
      m_dragging = true;
      // The grab keeps moves and the release coming to the pane when the pointer leaves it.
      m_kit.host->grabMouse();
      if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMBEGIN, 0, 0);
      return;
    }
  }
  const QPoint screen = m_kit.host->mapToGlobal(point);
  int index = -1, direction = -1;
  GetSortState(&index, &direction);
  const int link = FindHit(m_kit.links, point);
  if (link == 0) {
    if (*m_options.organizeMode == 0 || *m_options.organizeMode == 1) {
      int current = 0;
      {
        // The lock covers only the reading of the node. It is released before the picker opens, so
        // this scope does not hold the pool while the user chooses.
        PoolLock lock(pool);
        current = NodeOrZero();
      }
      std::unique_ptr<CPopupListBox> picker;
      if (*m_options.organizeMode == 0) picker = std::make_unique<CCtlCategoryPicker>(0);
      else picker = std::make_unique<CCtlFlagPicker>();
      const int picked = picker->TrackPopup(m_kit.host, screen, current);
      if (picked != current && pool)
        pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, static_cast<WPARAM>(picked), 0);
    }
  } else if (link == 1) {
    ShowSortMenu(index, screen);
  }
  const int button = FindHit(m_kit.buttons, point);
  // An area with left and right both 0 is the filler Paint adds when there is no sort button; it
  // must not toggle anything.
  if (button == 0 && !(m_kit.buttons[0].left == 0 && m_kit.buttons[0].right == 0)) {
    ToggleSortDirection(direction);
  } else if (m_sliderShown && (button == 1 || button == 2)) {
    if (button == 1 && *m_options.zoom > kZoomMin) --*m_options.zoom;
    if (button == 2 && *m_options.zoom < kZoomMax) ++*m_options.zoom;
    SendMessageW(m_kit.host, UWM_PANE_ZOOMCHANGED, 0, 0);
    if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMEND, 0, 0);
  }
}

// The cells holding the current view's sort field and direction: the
// option cells of the status, tag and quick views, or the category node's
// information (changed in place); none for page nodes and unknown nodes.
// The caller holds the pool's lock.
CBrowseBar::SortCells CBrowseBar::CurrentSortCells() {
  const int node = NodeOrZero();
  if (*m_options.organizeMode == 1) return {m_options.statusSort, m_options.statusSortDir, false};
  if (*m_options.organizeMode == 2) return {m_options.tagSort, m_options.tagSortDir, false};
  if (IsQuickView(node)) return {m_options.quickSort, m_options.quickSortDir, false};
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  // The pointers lead into the tree's own node information, so callers use them only under the
  // lock. The true tells ToggleSortDirection to save the categories after the change.
  if (!IsPageNode(node) && m_kit.tree && SUCCEEDED(m_kit.tree->GetNode(TREEKIND_CATEGORY, node, &name, &info)) && info)
    return {&info->sort, &info->direction, true};
  return {};
}

void CBrowseBar::GetSortState(int* index, int* direction) {
  PoolLock lock(m_kit.Pool());
  const SortCells cells = CurrentSortCells();
  *index = cells.index ? *cells.index : -1;
  *direction = cells.direction ? *cells.direction : -1;
}

void CBrowseBar::ToggleSortDirection(int direction) {
  IKestruneCtlPool* pool = m_kit.Pool();
  {
    PoolLock lock(pool);
    const SortCells cells = CurrentSortCells();
    // Turns round the direction passed in, not the one in the cell: 0 gives 1, anything else gives
    // 0.
    if (cells.direction) *cells.direction = direction == 0 ? 1 : 0;
    if (cells.category) m_kit.tree->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
  }
  if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_UPDATECOLUMNS, 0, 0);
  if (m_listWindow) m_listWindow->update();
  PostMessageW(m_kit.host, UWM_PANE_REFRESH, 0, 0);
}

void CBrowseBar::ShowSortMenu(int index, QPoint screen) {
  plat::MenuDescription description;
  if (!m_kit.resources || !plat::LoadMenuDescription(m_kit.resources, u"MENU_ITEMSORT", &description) ||
      description.items.empty())
    return;
  int command = 0;
  if (m_fields) m_fields->GetSortCommandByIndex(index, &command);
  // Sets the check mark only on ids 30500 to 30531; other items keep the state they were loaded
  // with.
  const auto mark = [command](std::vector<plat::MenuItem>& items) {
    for (plat::MenuItem& item : items)
      if (item.id >= 30500 && item.id <= 30531) item.checked = static_cast<int>(item.id) == command;
  };
  mark(description.items[0].children);
  // Item 18 may hold further sort commands in a submenu; the size test keeps the index valid in a
  // shorter menu.
  if (description.items[0].children.size() > 18) mark(description.items[0].children[18].children);
  std::unique_ptr<QMenu> menu(plat::BuildMenu(description.items[0].children, nullptr));
  const UINT chosen = plat::TrackPopupMenu(menu.get(), screen);
  menu.reset();
  // 0 means the menu was closed without a choice. The sort field is not changed here: the command
  // goes to the pane's parent window.
  if (chosen && m_kit.host->parentWidget()) SendMessageW(m_kit.host->parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

void CBrowseBar::SetZoom(int zoom) {
  *m_options.zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  // Sent rather than posted, so the thumb has moved before OnDrag tells the list about the new
  // zoom.
  SendMessageW(m_kit.host, UWM_PANE_ZOOMCHANGED, 0, 0);
}

}  // namespace kestruneui
