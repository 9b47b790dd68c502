/*
 * Fills the list of schemes from the package's description document. ParseDescription walks the
 * theme elements, and the helpers copy template file names, images, the label colour and shelf
 * groups into a new THEMEDESC, which joins the list only once it is filled. Measures are stored
 * twice, as base and working values, so the figures read survive a change to the working ones.
 */
#include "ThemePackage.h"

#include <string_view>

#include "IStringUtil.h"
#include "XmlRead.h"
#include "platform/text.h"

namespace kestrunesp {

namespace {

// Indexed by TemplateSlot, so the order must match the enum; a name out of place would file a
// template under the wrong mode.
constexpr std::u16string_view kModeNames[TEMPLATE_SLOTS] = {
    u"detail", u"detailmulti", u"gallery", u"gallerymulti", u"importresult", u"playmusic", u"playvideo"};

int IntAttribute(const pugi::xml_node& node, std::string_view name) {
  return ParseLeadingInt(AttributeText(node, name));
}

void ReadTemplates(const pugi::xml_node& theme, THEMEDESC& scheme) {
  for (const pugi::xml_node& detail : theme.child("templates").children("detail")) {
    if (AttributeCount(detail) < 2) continue;
    const std::u16string mode = AttributeText(detail, "mode");
    // An unknown mode matches no slot and is ignored. When a mode is repeated, the last entry
    // wins.
    for (int slot = 0; slot < TEMPLATE_SLOTS; ++slot)
      if (plat::EqualsNoCaseAscii(mode, kModeNames[slot])) scheme.templates[slot] = AttributeText(detail, "file");
  }
}

// Keeps `colour` when the text is not "#RRGGBB".
void ParseColour(const std::u16string& text, COLORREF& colour) {
  IStringUtil* strings = nullptr;
  QuorCreate(u"QuorRTU", u"IStringUtil", &strings);
  if (!strings) return;
  // Parsed into a local, so a failed parse cannot disturb the caller's colour.
  COLORREF parsed = 0;
  if (SUCCEEDED(strings->ParseColor(text.c_str(), &parsed))) colour = parsed;
  strings->Release();
}

void ReadParams(const pugi::xml_node& shelf, THEMEDESC& scheme) {
  for (const pugi::xml_node& param : shelf.children("param")) {
    const std::u16string name = AttributeText(param, "name");
    // The params of all shelves write the same scheme fields, so a later shelf replaces what an
    // earlier one set.
    if (plat::EqualsNoCaseAscii(name, u"Rendering")) {
      scheme.rendering = AttributeText(param, "image");
    } else if (plat::EqualsNoCaseAscii(name, u"LevelLabel")) {
      scheme.levelLabel = AttributeText(param, "image");
      ParseColour(AttributeText(param, "textcolor"), scheme.labelColour);
    }
  }
}

void ReadGroups(const pugi::xml_node& shelf, THEMEDESC& scheme) {
  for (const pugi::xml_node& element : shelf.children("group")) {
    SHELFGROUP group;
    group.name = AttributeText(element, "name");
    group.image = AttributeText(element, "image");
    group.content = AttributeText(element, "content");
    group.autosize = plat::EqualsNoCaseAscii(AttributeText(element, "autosize"), u"true");
    group.baseWindow = {IntAttribute(element, "olx"), IntAttribute(element, "oly"), IntAttribute(element, "olwidth"),
                        IntAttribute(element, "olheight")};
    group.window = group.baseWindow;
    scheme.groups.push_back(std::move(group));
  }
}

}  // namespace

HRESULT CThemePackage::ParseDescription() {
  // Destroys the old schemes, so references obtained from Scheme() end here. A description without
  // themes gives S_OK and an empty list.
  m_schemes.clear();
  for (const pugi::xml_node& theme : DescriptionDocument().child("kestrunepackage").children("theme")) {
    auto scheme = std::make_unique<THEMEDESC>();
    scheme->name = AttributeText(theme, "name");
    scheme->screenshot = AttributeText(theme, "screenshot");
    ReadTemplates(theme, *scheme);
    const pugi::xml_node firstShelf = theme.child("virtualshelf");
    if (!firstShelf) return E_FAIL;
    // Background and cell measures come from the first shelf alone, whereas params and groups are
    // gathered from every shelf in the loop below.
    scheme->background = AttributeText(firstShelf, "background");
    scheme->baseCell = {IntAttribute(firstShelf, "uwidth"), IntAttribute(firstShelf, "uheight"),
                        IntAttribute(firstShelf, "uhspace"), IntAttribute(firstShelf, "uvspace")};
    scheme->cell = scheme->baseCell;
    for (const pugi::xml_node& shelf : theme.children("virtualshelf")) {
      ReadParams(shelf, *scheme);
      ReadGroups(shelf, *scheme);
    }
    m_schemes.push_back(std::move(scheme));
  }
  return S_OK;
}

}  // namespace kestrunesp
