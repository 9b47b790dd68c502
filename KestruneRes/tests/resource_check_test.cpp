// Checks the content of the resource library against what the components
// rely on: string ids with their "|"-parts and placeholders, menus with their
// command ids and popup positions, the accelerator table, the skin pictures
// and the splash bitmaps. A fault here would otherwise show up later as a
// silently missing text, command or picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <string_view>
#include <set>

#include "platform/resource.h"
#include "platform/text.h"

namespace {

HMODULE Library() {
  static HMODULE module = LoadLibraryW(u"KestruneRes");
  return module;
}

std::vector<std::u16string> SplitParts(const std::u16string& text) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find(u'|', start)) != std::u16string::npos; start = bar + 1) {
    parts.push_back(text.substr(start, bar - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The conversion letters of a printf format in order ("%s: %d%%" gives "sd").
std::string Placeholders(std::u16string_view text) {
  std::string letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    ++i;
    while (i < text.size() && std::u16string_view(u"-+ #0123456789.l").find(text[i]) != std::u16string_view::npos) ++i;
    if (i < text.size() && text[i] != u'%') letters += static_cast<char>(text[i]);
  }
  return letters;
}

struct StringRule {
  UINT id;
  std::vector<std::string> parts;  // placeholders of each "|"-part; one entry for a plain text
  std::size_t maxLength;           // the buffer the caller reads it into, without the NUL
};

std::vector<std::string> Repeat(std::size_t count, const std::string& placeholders) {
  return std::vector<std::string>(count, placeholders);
}

const std::vector<StringRule>& StringRules() {
  static const std::vector<StringRule> rules = {
      {129, {""}, 255},
      {501, Repeat(9, ""), 259},
      {504, Repeat(4, ""), 1023},  // undo history prefixes; second toolbar
      {502, Repeat(7, ""), 1023},
      {805, Repeat(7, ""), 1023},  // the fixed nodes' tooltips, one a node
      {507, Repeat(10, ""), 1023},
      {509, {"", "", "", ""}, 259},  // description and pattern pairs, ending with "|"
      {503, Repeat(10, ""), 1023},  // main toolbar
      {505, Repeat(4, ""), 2047},  // tree toolbar tooltips
      {506, Repeat(4, ""), 2047},  // content toolbar
      {510, {"", ""}, 1023},
      {601, {""}, 1023},  // search cue
      {514, {"s", "s", "s", "s", "s", "s", "s", "s", "d", "d", "d"}, 1023},
      {524, {"", ""}, 1023},
      {802, Repeat(3, ""), 2047},
      {803, {"s", "", "", "", "s"}, 2047},
      {804, {"s"}, 1023},  // a status-mode node holding an overdue loan
      {1001, Repeat(87, ""), 4095},
      {1206, {"d", "d", "d"}, 1023},  // with 1207: several inserted, modified, removed
      {1207, {"s", "s"}, 1023},       // one inserted, modified
      {1210, {""}, 1023},
      {1551, {"dd"}, 511},
      {1565, {""}, 511},
      {3001, {"d"}, 1023},
      {3002, {"d"}, 1023},
      {3007, {""}, 1023},
      {3008, {""}, 1023},
      {3009, {""}, 1023},
      {3010, {""}, 1023},
      {3011, {""}, 1023},
      {3012, {""}, 1023},
      {3016, {""}, 1023},
      {3025, {"sss"}, 1023},
      {3031, {""}, 1023},
      {3032, {"", ""}, 1023},  // field 1: library sound, field 2: problems found
      {3035, {""}, 1023},
      {3036, {""}, 1023},
      {3037, {""}, 1023},
      {3038, {""}, 1023},
      {3052, {"s"}, 1023},
      {3053, {"s"}, 1023},
      {3054, {""}, 1023},
      {3045, {"ss"}, 1023},
      {3090, {"d"}, 1023},  // items on loan among those to delete
      {3091, {"s", "s"}, 1023},  // due date, overdue since
      {3901, {""}, 1023},
      {3903, {""}, 1023},
      {5006, {"s"}, 1023},
      {5027, {""}, 1023},
      {5011, {""}, 1023},   // barcode camera: symbol seen
      {5012, {"s"}, 1023},  // barcode camera: the code read
      {9501, {"", "", "", "", "", ""}, 1023},  // title, instruction, content, three command links
      {9002, {""}, 259},
      // Import pane
      {5001, {"sss"}, 1023},
      {5090, {"ss"}, 1023},  // search results: the text, the item count
      {5091, {"s"}, 1023},
      {5092, {"d", "d"}, 1023},  // one item, several items
      {5002, {"dd"}, 1023},
      {5004, {"ss"}, 1023},
      {5005, {"s"}, 1023},
      {5010, {"", ""}, 1023},
      {5013, {"s"}, 1023},
      {5014, {"d"}, 1023},
      {5015, {"d"}, 1023},
      {5016, {"s"}, 1023},
      {5017, {"s"}, 1023},
      {5023, {"s"}, 1023},
      {5019, {"s"}, 1023},
      {5022, Repeat(4, ""), 1023},
      {5024, {"ssss", "s", "s", "s"}, 1023},
      {6001, Repeat(6, ""), 1023},
      {3023, {"d"}, 1023},
      {3024, {""}, 1023},
      {3905, {""}, 1023},
  };
  return rules;
}

TEST(ResourceCheck, LibraryLoads) { ASSERT_NE(Library(), nullptr) << plat::LastLoaderError(); }

TEST(ResourceCheck, StringsHaveTheirPartsAndPlaceholders) {
  for (const StringRule& rule : StringRules()) {
    SCOPED_TRACE(rule.id);
    const std::u16string text = plat::LoadResString(Library(), rule.id);
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), rule.maxLength);
    std::vector<std::u16string> parts = rule.parts.size() == 1 ? std::vector{text} : SplitParts(text);
    if (rule.id == 509) {
      // The file dialog's filter: every "|" becomes a NUL, the last one ends the list.
      ASSERT_EQ(parts.back(), u"");
      parts.pop_back();
    }
    ASSERT_EQ(parts.size(), rule.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_FALSE(parts[i].empty()) << "part " << i;
      EXPECT_EQ(Placeholders(parts[i]), rule.parts[i]) << "part " << i;
    }
  }
}

TEST(ResourceCheck, DownloadStatusTextsArePresent) {
  for (UINT id = 1551; id <= 1565; ++id) EXPECT_FALSE(plat::LoadResString(Library(), id).empty()) << id;
}

// Every command id in the menu, depth first.
void CollectIds(const std::vector<plat::MenuItem>& items, std::set<UINT>* ids) {
  for (const plat::MenuItem& item : items) {
    if (item.id) ids->insert(item.id);
    CollectIds(item.children, ids);
  }
}

const plat::MenuItem& PopupAt(const std::vector<plat::MenuItem>& items, std::size_t position) {
  static const plat::MenuItem none;
  return position < items.size() && items[position].popup ? items[position] : none;
}

plat::MenuDescription LoadMenu(const char16_t* name) {
  plat::MenuDescription menu;
  EXPECT_TRUE(plat::LoadMenuDescription(Library(), name, &menu));
  return menu;
}

const plat::MenuItem* FindItem(const std::vector<plat::MenuItem>& items, UINT id) {
  for (const plat::MenuItem& item : items) {
    if (item.id == id) return &item;
    if (const plat::MenuItem* found = FindItem(item.children, id)) return found;
  }
  return nullptr;
}

bool HasCategoryIconPlaceholder(const std::vector<plat::MenuItem>& items) {
  return std::any_of(items.begin(), items.end(), [](const plat::MenuItem& item) {
    return (item.popup && item.children.size() == 1 && item.children[0].id == 40026) ||
           HasCategoryIconPlaceholder(item.children);
  });
}

TEST(ResourceCheck, MenuBarsCarryTheFrameCommands) {
  const std::set<UINT> common = {
      40001, 40002, 40003, 40004, 40016, 40017, 40018, 40020, 40021, 40022, 40023, 40024, 40025, 40027,
      40029, 40030, 40031, 40035, 40036, 40037, 40114, 40116, 40117, 40118, 40119, 40120, 40121, 40122,
      40123, 40124, 40125, 40126, 40127, 40128, 40137, 40138, 40163, 40201, 40202, 40226, 40237, 40238,
      40239, 40249, 57600, 57607, 57642, 57643, 57644, 57664, 57665, 59408, 59409, 59410, 59411};
  for (UINT bar : {128u, 129u}) {
    SCOPED_TRACE(bar);
    const plat::MenuDescription menu = LoadMenu(MAKEINTRESOURCEW(bar));
    std::set<UINT> ids;
    CollectIds(menu.items, &ids);
    for (UINT id : common) EXPECT_TRUE(ids.count(id)) << id;
    // The drop-down menus of the main toolbar's buttons.
    EXPECT_TRUE(PopupAt(menu.items, 0).popup);
    EXPECT_TRUE(PopupAt(menu.items, 2).popup);
    const plat::MenuItem& import = PopupAt(PopupAt(menu.items, 3).children, 2);
    ASSERT_TRUE(import.popup);
    EXPECT_TRUE(FindItem(import.children, 40027));
    EXPECT_TRUE(HasCategoryIconPlaceholder(menu.items));
  }
  std::set<UINT> library;
  CollectIds(LoadMenu(MAKEINTRESOURCEW(129)).items, &library);
  EXPECT_TRUE(library.count(40242) && library.count(40243));
}

// Within one menu every mnemonic letter leads to one entry only: a shared
// letter makes Alt+letter stop at the first entry instead of choosing.
void ExpectDistinctMnemonics(const std::vector<plat::MenuItem>& items, const std::u16string& path) {
  std::map<char16_t, std::u16string> taken;
  for (const plat::MenuItem& item : items) {
    const std::u16string text = item.text.substr(0, item.text.find(u'\t'));
    for (std::size_t at = text.find(u'&'); at != std::u16string::npos && at + 1 < text.size();
         at = text.find(u'&', at + 2)) {
      if (text[at + 1] == u'&') continue;
      const char16_t letter = static_cast<char16_t>(std::towlower(text[at + 1]));
      const auto [place, fresh] = taken.emplace(letter, text);
      EXPECT_TRUE(fresh) << plat::Utf16ToUtf8(path) << ": " << plat::Utf16ToUtf8(place->second) << " and "
                         << plat::Utf16ToUtf8(text);
      break;
    }
    if (item.popup) ExpectDistinctMnemonics(item.children, path + u" > " + text);
  }
}

TEST(ResourceCheck, LibraryMenusGiveEachEntryItsOwnMnemonic) {
  ExpectDistinctMnemonics(PopupAt(LoadMenu(MAKEINTRESOURCEW(128)).items, 0).children, u"home edition > Library");
  ExpectDistinctMnemonics(PopupAt(LoadMenu(MAKEINTRESOURCEW(129)).items, 0).children, u"library edition > Library");
}

TEST(ResourceCheck, SearchMenuHoldsTheFourEnginesInOrder) {
  const plat::MenuDescription menu = LoadMenu(u"MENU_SEARCH");
  const plat::MenuItem& engines = PopupAt(menu.items, 0);
  ASSERT_EQ(engines.children.size(), 4u);
  for (UINT i = 0; i < 4; ++i) EXPECT_EQ(engines.children[i].id, 40130 + i);
}

TEST(ResourceCheck, SortMenuHoldsEverySortCommandInOrder) {
  const plat::MenuDescription menu = LoadMenu(u"MENU_ITEMSORT");
  const plat::MenuItem& sort = PopupAt(menu.items, 0);
  ASSERT_EQ(sort.children.size(), 32u);
  for (UINT i = 0; i < 32; ++i) {
    EXPECT_EQ(sort.children[i].id, 30500 + i);
    EXPECT_FALSE(sort.children[i].text.empty());
  }
}

TEST(ResourceCheck, PictureMenusHaveTheirCommandsAndFormats) {
  const plat::MenuDescription replaceMenu = LoadMenu(u"MENU_REPLACEIMAGE");
  const plat::MenuItem& replace = PopupAt(replaceMenu.items, 0);
  ASSERT_EQ(replace.children.size(), 2u);
  EXPECT_EQ(replace.children[0].id, 40090u);
  EXPECT_EQ(Placeholders(replace.children[0].text), "s");
  EXPECT_EQ(replace.children[1].id, 40091u);

  const plat::MenuDescription importMenu = LoadMenu(u"MENU_IMPORTIMAGE");
  const plat::MenuItem& import = PopupAt(importMenu.items, 0);
  struct Source {
    std::size_t position;
    UINT first;
  };
  for (const Source source : {Source{0, 40094}, Source{1, 40106}}) {
    const plat::MenuItem& popup = PopupAt(import.children, source.position);
    ASSERT_EQ(popup.children.size(), 6u);
    for (UINT i = 0; i < 6; ++i) {
      EXPECT_EQ(popup.children[i].id, source.first + i);
      EXPECT_EQ(Placeholders(popup.children[i].text), i == 5 ? "d" : "");
    }
  }
}

TEST(ResourceCheck, ImportPaneMenusHoldTheirCommandsByPosition) {
  EXPECT_TRUE(plat::LoadResString(Library(), 5002).ends_with(u", ")) << "the media groups follow";
  const plat::MenuDescription optionsMenu = LoadMenu(u"MENU_AMAZONIMPORTOPTIONS");
  const plat::MenuItem& options = PopupAt(optionsMenu.items, 0);
  ASSERT_GE(options.children.size(), 6u);
  for (UINT i = 0; i < 5; ++i) EXPECT_EQ(options.children[i + 1].id, 30102 + i);
  EXPECT_EQ(options.children.back().id, 40227u) << "the Ctrl-only item is last";

  const plat::MenuDescription sitesMenu = LoadMenu(u"MENU_IMPORTSITES");
  const plat::MenuItem& sites = PopupAt(sitesMenu.items, 0);
  ASSERT_GE(sites.children.size(), 8u);
  for (UINT i = 0; i < 6; ++i) EXPECT_EQ(sites.children[i].id, 30121 + i);
  EXPECT_TRUE(sites.children[6].popup);
  const plat::MenuItem& secondary = PopupAt(sites.children, 7);
  ASSERT_EQ(secondary.children.size(), 8u);
  EXPECT_EQ(secondary.children[7].id, 40159u);
  std::set<UINT> ids;
  CollectIds(sites.children, &ids);
  EXPECT_TRUE(ids.contains(40162));

  std::set<UINT> recommendations;
  CollectIds(LoadMenu(u"MENU_RECOMMENDATION").items, &recommendations);
  EXPECT_EQ(recommendations.size(), 53u);
  EXPECT_EQ(*recommendations.begin(), 40166u);
  EXPECT_EQ(*recommendations.rbegin(), 40225u);
}

TEST(ResourceCheck, AcceleratorsSendCommandsOfTheMainMenu) {
  std::vector<ACCEL> table;
  ASSERT_TRUE(plat::LoadAcceleratorTable(Library(), MAKEINTRESOURCEW(129), &table));
  ASSERT_FALSE(table.empty());
  std::set<UINT> ids;
  CollectIds(LoadMenu(MAKEINTRESOURCEW(129)).items, &ids);
  for (const ACCEL& accel : table) {
    EXPECT_TRUE(ids.count(accel.cmd)) << accel.cmd;
    EXPECT_FALSE(plat::AcceleratorKeyText(accel).empty()) << accel.cmd;
  }
}

struct PictureRule {
  const char16_t* name;
  int left, right, top, bottom, frames;
};

TEST(ResourceCheck, SkinPicturesDecodeAndFitTheirFrames) {
  const PictureRule rules[] = {
      {u"EDITBKGND.PNG", 3, 3, 3, 3, 2},        {u"TOOLBARBKGND.PNG", 1, 1, 1, 2, 1},
      {u"CLOSEBOX.PNG", 0, 0, 0, 0, 4},         {u"MAXIMIZEBOX.PNG", 0, 0, 0, 0, 4},
      {u"MINIMIZEBOX.PNG", 0, 0, 0, 0, 4},      {u"RESTOREBOX.PNG", 0, 0, 0, 0, 4},
      {u"PANEBKGND.PNG", 0, 0, 3, 1, 1},        {u"TOOLBARSUBBKGND.PNG", 1, 1, 1, 1, 2},
      {u"NAVIGATIONBAR.PNG", 0, 0, 0, 0, 8},    {u"SCTOOLBARBKGND.PNG", 2, 2, 2, 2, 2},
      {u"STAR16.PNG", 0, 0, 0, 0, 3},           {u"ITEMEXTRA-BKGND.PNG", 4, 43, 40, 3, 1},
      {u"SEARCHDROP.PNG", 0, 0, 0, 0, 4},       {u"SEARCHDELETE.PNG", 0, 0, 0, 0, 4},
      {u"WINDOWCAPTION2.PNG", 5, 5, 5, 0, 1},   {u"PANEBUTTONS.PNG", 0, 0, 0, 0, 5},
      {u"PANEZOOMBTNS.PNG", 0, 0, 0, 0, 4},     {u"PROGRESS-SET.PNG", 0, 0, 0, 0, 2},
      {u"PROGRESS-CIRCLE.PNG", 0, 0, 0, 0, 18}, {u"TREEGRADIENT.PNG", 0, 0, 0, 0, 1},
      {u"TREEGRADIENT2.PNG", 0, 0, 4, 0, 1},    {u"MENUCHECKMARKS.PNG", 0, 0, 0, 0, 4},
      {u"MENUICONS16.PNG", 0, 0, 0, 0, 36},  // one 16 x 16 icon per menu command of the skin
  };
  for (const PictureRule& rule : rules) {
    SCOPED_TRACE(plat::Utf16ToUtf8(rule.name));
    HRSRC found = FindResourceW(Library(), rule.name, u"PNG");
    ASSERT_NE(found, nullptr);
    const QImage image = QImage::fromData(
        static_cast<const uchar*>(LockResource(LoadResource(Library(), found))),
        static_cast<int>(SizeofResource(Library(), found)), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.height() % rule.frames, 0);
    const int frameHeight = image.height() / rule.frames;
    EXPECT_LT(rule.left + rule.right, image.width());
    EXPECT_LT(rule.top + rule.bottom, frameHeight);
  }
  const QImage icons = QImage::fromData(
      static_cast<const uchar*>(LockResource(LoadResource(Library(), FindResourceW(Library(), u"MENUICONS16.PNG", u"PNG")))),
      static_cast<int>(SizeofResource(Library(), FindResourceW(Library(), u"MENUICONS16.PNG", u"PNG"))));
  EXPECT_EQ(icons.size(), QSize(16, 16 * 36));
}

TEST(ResourceCheck, SplashBitmapsCarryOpacity) {
  for (UINT id : {128u, 129u}) {
    SCOPED_TRACE(id);
    plat::BitmapData bitmap;
    ASSERT_TRUE(plat::LoadBitmapData(Library(), MAKEINTRESOURCEW(id), &bitmap));
    EXPECT_GT(bitmap.width, 0);
    const auto opaque = std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
    const auto clear = std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; });
    const auto partial = static_cast<std::ptrdiff_t>(bitmap.pixels.size()) - opaque - clear;
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    EXPECT_GT(partial, 0);
  }
}

// A picture strip as its users cut it: square tiles of one size, across
// for a bitmap, down for a PNG picture.
std::vector<QImage> StripTiles(const char16_t* name, bool png, int size) {
  QImage strip;
  if (png) {
    HRSRC found = FindResourceW(Library(), name, u"PNG");
    if (!found) return {};
    strip = QImage::fromData(static_cast<const uchar*>(LockResource(LoadResource(Library(), found))),
                             static_cast<int>(SizeofResource(Library(), found)), "PNG")
                .convertToFormat(QImage::Format_ARGB32);
  } else {
    plat::BitmapData bitmap;
    if (!plat::LoadBitmapData(Library(), name, &bitmap)) return {};
    strip = QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                   bitmap.width * 4, QImage::Format_ARGB32)
                .copy();
  }
  if ((png ? strip.width() : strip.height()) != size) return {};
  std::vector<QImage> tiles;
  for (int at = 0; at + size <= (png ? strip.height() : strip.width()); at += size)
    tiles.push_back(png ? strip.copy(0, at, size, size) : strip.copy(at, 0, size, size));
  return tiles;
}

// The opaque pixels of a tile: its shape, whatever its colours.
QByteArray Shape(const QImage& tile) {
  QByteArray shape;
  for (int y = 0; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x) shape.append(qAlpha(tile.pixel(x, y)) >= 128 ? '1' : '0');
  return shape;
}

// Every strip of toolbars, menus, tree and panes holds as many tiles of its
// size as its users cut, each a picture with opaque pixels. The stand-in
// strips were squares of one shape in many colours; real icons differ in
// shape, at least as many ways as the strip has kinds of picture.
TEST(ResourceCheck, PictureStripsHoldIconsAtTheirSizes) {
  const struct {
    const char16_t* name;
    bool png;
    int size, count, shapes;
  } strips[] = {
      {u"TOOLBARSET32", false, 16, 13, 13},       {u"TOOLBARDISABLEDSET32", false, 16, 13, 13},
      {u"TOOLBARSUB1", false, 16, 4, 4},          {u"TOOLBARSUB1L", false, 32, 4, 4},
      {u"TOOLBARSUB2", false, 16, 4, 4},          {u"SEARCHICONS", false, 16, 4, 4},
      // fixed nodes, flags, status groups, category folders
      {u"TREEICONSET", false, 16, 48, 20},        {u"TREEICONSET-MEDIUM", false, 32, 48, 8},
      // flags, custom and no status, sites, category folders
      {u"MENUICONS16.PNG", true, 16, 36, 6},      {u"PANEBUTTONS.PNG", true, 16, 5, 5},
  };
  for (const auto& strip : strips) {
    SCOPED_TRACE(QString::fromUtf16(strip.name).toStdString());
    const std::vector<QImage> tiles = StripTiles(strip.name, strip.png, strip.size);
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(strip.count));
    std::set<QByteArray> shapes;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const QByteArray shape = Shape(tiles[i]);
      EXPECT_TRUE(shape.contains('1')) << "tile " << i << " is empty";
      shapes.insert(shape);
    }
    EXPECT_GE(shapes.size(), static_cast<std::size_t>(strip.shapes));
  }
}

// The disabled toolbar pictures are the normal ones in grey.
TEST(ResourceCheck, DisabledToolbarPicturesAreGreyCopies) {
  const std::vector<QImage> normal = StripTiles(u"TOOLBARSET32", false, 16);
  const std::vector<QImage> disabled = StripTiles(u"TOOLBARDISABLEDSET32", false, 16);
  ASSERT_EQ(normal.size(), disabled.size());
  for (std::size_t i = 0; i < normal.size(); ++i) {
    EXPECT_EQ(Shape(normal[i]), Shape(disabled[i])) << i;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const QRgb p = disabled[i].pixel(x, y);
        if (qAlpha(p)) {
          EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << i;
        }
      }
    }
  }
}

// The scanner's beep: a short PCM wave.
TEST(ResourceCheck, BarcodeBeepIsAShortWave) {
  HRSRC found = FindResourceW(Library(), u"BARCODEBEEP.WAV", u"WAVE");
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(Library(), found)));
  const DWORD size = SizeofResource(Library(), found);
  ASSERT_GT(size, 44u);
  EXPECT_EQ(std::string_view(data, 4), "RIFF");
  EXPECT_EQ(std::string_view(data + 8, 8), "WAVEfmt ");
  std::uint32_t byteRate = 0;
  std::memcpy(&byteRate, data + 28, 4);
  ASSERT_GT(byteRate, 0u);
  EXPECT_LT(size - 44, byteRate) << "shorter than a second";
}

}  // namespace
