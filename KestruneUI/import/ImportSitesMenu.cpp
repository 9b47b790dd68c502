// The import bar's site menu: locales, data sources, secondary locale and
// the film-site switch, marked from the engine's state.
#include <QMenu>

#include "ImportMan.h"
#include "platform/resource.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// These are zero-based positions in the menu resource. The locales fill 0 to 5, so the data-source
// popup at 6 comes right after them. kSecondaryNone counts inside the secondary popup, not in the
// main list.
constexpr std::size_t kLocaleItems = 6;
constexpr std::size_t kDataSourcePopup = 6;
constexpr std::size_t kSecondaryPopup = 7;
constexpr std::size_t kSecondaryNone = 7;
constexpr UINT kFilmSiteCommand = 40162;

void MarkPosition(std::vector<plat::MenuItem>& items, std::size_t position) {
  if (position < items.size()) items[position].checked = true;
}

}  // namespace

// Edits a description of the menu first and builds the real one last. Entries are found by
// position, so reordering the resource means changing the constants above. With a null parent the
// caller owns the result.
QMenu* CImportMan::MakeImportSitesMenu(int full, QWidget* parent) {
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  plat::MenuDescription description;
  if (!resources || !plat::LoadMenuDescription(resources, u"MENU_IMPORTSITES", &description) ||
      description.items.empty() || !description.items[0].popup)
    return nullptr;
  std::vector<plat::MenuItem>& items = description.items[0].children;
  CritSecLock lock(m_lock);
  // A data source as primary site marks no locale.
  if (primarySite >= 0 && static_cast<std::size_t>(primarySite) < kLocaleItems)
    MarkPosition(items, static_cast<std::size_t>(primarySite));
  if (!full) {
    // Cuts off everything behind the locales, so the short menu has no popups.
    if (items.size() > kLocaleItems) items.resize(kLocaleItems);
    return plat::BuildMenu(items, parent);
  }
  if (kDataSourcePopup < items.size()) {
    auto& sources = items[kDataSourcePopup].children;
    for (std::size_t i = 0; i < m_dataSources.size(); ++i) {
      plat::MenuItem item;
      item.text = m_dataSources[i].name;
      // The source at index 2 gets 0xF002, the same value that addresses it as a site.
      item.id = static_cast<UINT>(kDataSourceSiteBase + static_cast<int>(i));
      sources.push_back(std::move(item));
    }
  }
  // A negative secondarySite marks the entry for none; MarkPosition ignores a position beyond the
  // popup's end.
  if (kSecondaryPopup < items.size())
    MarkPosition(items[kSecondaryPopup].children,
                 secondarySite < 0 ? kSecondaryNone : static_cast<std::size_t>(secondarySite));
  for (plat::MenuItem& item : items)
    if (item.id == kFilmSiteCommand) item.checked = Option(m_useFilmSite, 0) != 0;
  return plat::BuildMenu(items, parent);
}

void CImportMan::BuildImportSitesMenu(int x, int y, HWND owner, int full) {
  std::unique_ptr<QMenu> menu(MakeImportSitesMenu(full, nullptr));
  if (!menu) return;
  const UINT command = plat::TrackPopupMenu(menu.get(), QPoint(x, y));
  // The menu is gone before the owner handles the command. A zero command sends nothing.
  menu.reset();
  if (command && owner) SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace kestruneui
