/*
 * Checks the skinned menu style by what it paints: the fixture's tests fill a real QMenu, have it
 * drawn and read pixels of the picture. The skin pictures have one solid colour per frame, so a
 * pixel tells which frame was chosen. SetUp loads them into a painter and hands it to the style
 * together with the icon map. Render shows and grabs the menu; item geometry is read after it,
 * once the menu has been laid out. One test without a menu checks the map from command ids to icon
 * positions.
 */
#include <QActionGroup>
#include <QMenu>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "IVisualStyleMan.h"
#include "MenuSkinStyle.h"
#include "QuorRTG/tests/frames.h"
#include "platform/ui/commands.h"

namespace QuorVSE {
namespace {

using kestrune::testing::SavePng;
using kestrune::testing::StackedFrames;

const QRgb kBackground = qRgb(0, 0, 255), kHighlight = qRgb(255, 0, 0);
const QRgb kCheck = qRgb(255, 0, 255), kRadio = qRgb(0, 255, 255);
const QRgb kIcon0 = qRgb(255, 255, 0), kIcon1 = qRgb(0, 255, 0);

TEST(CommandIcons, MapIdsToTheirPositions) {
  const UINT ids[] = {40016, 40017, 40016, 40100};
  const CommandIconMap icons = MapCommandIcons(ids, 4);
  EXPECT_EQ(icons, (CommandIconMap{{40016, 2}, {40017, 1}, {40100, 3}})) << "a repeated id keeps the later icon";
  // A count of zero or below, or a null array, gives an empty map rather than an error; the null
  // case passes 3 to show that the array is checked too.
  EXPECT_TRUE(MapCommandIcons(ids, 0).empty());
  EXPECT_TRUE(MapCommandIcons(ids, -1).empty());
  EXPECT_TRUE(MapCommandIcons(nullptr, 3).empty());
}

// A skin of solid colours painted through the real frame painter component.
class MenuSkinStyleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QuorCreate(u"QuorRTG", u"IFramePainter", &painter), S_OK);
    ASSERT_NE(painter, nullptr);
    const QDir dir(folder.path());
    // The sixth number matches the frames in each picture: 2 for the background, 4 for the marks,
    // 2 for the icons. A colour added to a picture means changing it too.
    const FRAMEINFO background{6, 2, 2, 2, 2, 2, 0}, marks{6, 0, 0, 0, 0, 4, 0}, icons{6, 0, 0, 0, 0, 2, 0};
    ASSERT_EQ(painter->LoadFromFile(u"MenuBkgnd", SavePng(dir, "bk", StackedFrames(12, 12, {kBackground, kHighlight})).c_str(),
                                    &background), S_OK);
    ASSERT_EQ(painter->LoadFromFile(u"MenuCheckmark",
                                    SavePng(dir, "ck", StackedFrames(16, 16, {kCheck, Qt::black, kRadio, Qt::black})).c_str(),
                                    &marks), S_OK);
    ASSERT_EQ(painter->LoadFromFile(u"MenuBitmaps", SavePng(dir, "ic", StackedFrames(16, 16, {kIcon0, kIcon1})).c_str(), &icons),
              S_OK);
    iconMap = {{40016, 0}, {40017, 1}};
    style = std::make_unique<CMenuSkinStyle>(QStyleFactory::create("Fusion"), painter, &iconMap);
    menu = std::make_unique<QMenu>();
    // A widget does not take ownership of a style set this way, so the fixture must keep the style
    // alive for as long as the menu uses it.
    menu->setStyle(style.get());
    QFont font = menu->font();
    font.setPixelSize(16);
    menu->setFont(font);
  }
  // Goes against the order of making: the menu draws with the style, and the style was given the
  // painter. It also runs when an assertion ended SetUp early, hence the check for a null painter.
  void TearDown() override {
    menu.reset();
    style.reset();
    if (painter) painter->Release();
  }

  QAction* Add(const QString& text, WORD id = 0) {
    QAction* action = menu->addAction(text);
    if (id) plat::BindCommand(action, id, &owner);
    return action;
  }

  // Shows the menu with `active` selected and takes its picture.
  QImage Render(QAction* active) {
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(active);
    // RGB32 pixels read back with alpha 255, so they compare equal to the `qRgb` constants.
    QImage picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    menu->hide();
    return picture;
  }

  // A point at the right end of an item, clear of text, icons and arrows.
  QPoint ItemSide(QAction* action) const {
    const QRect r = menu->actionGeometry(action);
    return {r.right() - 4, r.center().y()};
  }
  QPoint IconCentre(QAction* action) const {
    const QRect r = menu->actionGeometry(action);
    // For an item starting at x = 0 this is x = 11, in the middle of an icon covering columns 3 to
    // 18.
    return {r.left() + 3 + 8, r.center().y()};  // past the 3-pixel indent, mid-icon
  }

  QTemporaryDir folder;
  IFramePainter* painter = nullptr;
  CommandIconMap iconMap;
  std::unique_ptr<CMenuSkinStyle> style;
  std::unique_ptr<QMenu> menu;
  QWidget owner;
};

TEST_F(MenuSkinStyleTest, HighlightRangeCoversFirstToSelectedItem) {
  struct Case {
    const char* what;
    std::uintptr_t menuData;
    const char* highlighted;  // per item: 'x' highlighted
  };
  // The third item is selected in both cases: with the range flag items 0 to 2 are highlighted,
  // without it item 2 alone.
  const Case cases[] = {{"range menu", MENUDATA_HIGHLIGHTRANGE, "xxx.."}, {"plain menu", 0, "..x.."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu->clear();
    plat::SetMenuData(menu.get(), c.menuData);
    std::vector<QAction*> items;
    for (const char* text : {"Undo one", "Undo two", "Undo three", "Undo four", "Undo five"}) items.push_back(Add(text));
    const QImage picture = Render(items[2]);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const QRgb want = c.highlighted[i] == 'x' ? kHighlight : kBackground;
      EXPECT_EQ(picture.pixel(ItemSide(items[i])), want) << "item " << i;
    }
  }
}

TEST_F(MenuSkinStyleTest, SeparatorsAndDisabledItemsAreNeverHighlighted) {
  QPalette palette = menu->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 200, 0));
  palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
  menu->setPalette(palette);
  QAction* first = Add("First");
  QAction* separator = menu->addSeparator();
  QAction* disabled = Add("Disabled");
  disabled->setEnabled(false);
  QAction* last = Add("Last");

  const QImage picture = Render(disabled);
  EXPECT_EQ(picture.pixel(ItemSide(disabled)), kBackground);
  EXPECT_EQ(picture.pixel(ItemSide(separator)), kBackground);
  const QRect line = menu->actionGeometry(separator);
  EXPECT_EQ(picture.pixel(line.left() + 40, line.top() + line.height() / 2), qRgb(210, 210, 210)) << "grey rule";

  auto greenPixels = [&](QAction* action) {
    int count = 0;
    const QRect r = menu->actionGeometry(action);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = picture.pixel(x, y);
        // The limits take in the disabled colour (0, 200, 0) and edge pixels close to it; black
        // text and the blue background have no green and add 0.
        count += qGreen(p) > 150 && qRed(p) < 60 && qBlue(p) < 60;
      }
    return count;
  };
  EXPECT_GT(greenPixels(disabled), 0) << "disabled text in the grey-text colour";
  EXPECT_EQ(greenPixels(first), 0);
  EXPECT_EQ(greenPixels(last), 0);
}

// The marks picture holds check, black, radio, black, so a checked item must show frame 0 and a
// checked item of an exclusive group frame 2. Id 999 is not in the icon map and must leave the
// place empty, just like an item without a command.
TEST_F(MenuSkinStyleTest, CommandIconsAndMarksAtTheLeft) {
  QAction* first = Add("Open", 40016);
  QAction* second = Add("Save", 40017);
  QAction* unmapped = Add("Close", 999);
  QAction* plain = Add("Plain");
  QAction* checked = Add("Checked");
  checked->setCheckable(true);
  checked->setChecked(true);
  auto* group = new QActionGroup(menu.get());
  QAction* radio = Add("Radio");
  radio->setCheckable(true);
  group->addAction(radio);
  radio->setChecked(true);

  const QImage picture = Render(nullptr);
  struct Probe {
    QAction* action;
    QRgb colour;
  };
  for (const Probe& p : {Probe{first, kIcon0}, Probe{second, kIcon1}, Probe{unmapped, kBackground},
                         Probe{plain, kBackground}, Probe{checked, kCheck}, Probe{radio, kRadio}})
    EXPECT_EQ(picture.pixel(IconCentre(p.action)), p.colour) << p.action->text().toStdString();
}

TEST_F(MenuSkinStyleTest, IconOnlyItemCentresItsIcon) {
  QAction* iconOnly = Add(" ", 40017);
  // Without a wider neighbour the item's centre could fall in the left icon column, and the two
  // probes below would contradict each other.
  Add("A longer neighbour to widen the menu");
  const QImage picture = Render(nullptr);
  const QRect r = menu->actionGeometry(iconOnly);
  EXPECT_EQ(picture.pixel(r.center()), kIcon1);
  EXPECT_EQ(picture.pixel(IconCentre(iconOnly)), kBackground);
}

// Key texts fit inside the menu, clear of its right edge and of the item text,
// in the longest item and in a short one.
TEST_F(MenuSkinStyleTest, KeyTextsFitWithRoomToSpare) {
  QAction* longest = Add("Connect to a library...\tCtrl+O");
  QAction* shortItem = Add("Print...\tCtrl+Shift+P");
  Add("Options...");
  const QImage picture = Render(nullptr);
  for (QAction* action : {longest, shortItem}) {
    SCOPED_TRACE(action->text().toStdString());
    const QRect r = menu->actionGeometry(action);
    std::vector<int> inked;  // columns holding text
    // Going column by column leaves `inked` in ascending order, so its last entry is the rightmost
    // ink. Nothing is selected in this picture, since a highlight would count as ink.
    for (int x = 0; x < picture.width(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (picture.pixel(x, y) != kBackground) {
          inked.push_back(x);
          break;
        }
    ASSERT_FALSE(inked.empty());
    EXPECT_LE(inked.back(), picture.width() - 1 - 8) << "key text at the menu's edge";
    int widestGap = 0;
    // The widest step between inked columns stands for the space before the key text: ink at 90
    // and next at 106 gives 16, which is 15 blank columns.
    for (std::size_t i = 1; i < inked.size(); ++i) widestGap = std::max(widestGap, inked[i] - inked[i - 1]);
    EXPECT_GE(widestGap, 16) << "item text and key text run together";
  }
}

}  // namespace
}  // namespace QuorVSE
