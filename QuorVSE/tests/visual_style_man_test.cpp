/*
 * Drives the style manager through its interface and looks at the result in QApplication's style
 * or in grabbed pictures of widgets. The application's style is shared by the whole process, so
 * SetUp notes its name before a test can change it and TearDown puts it back. Expected pictures
 * come from the same widget drawn without the skin, or from a separate painter loaded with the
 * same background.
 */
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>

#include "IFramePainter.h"
#include "IVisualStyleMan.h"
#include "platform/module.h"
#include "platform/ui/commands.h"

namespace {

// The skin of the real resource library, as the main frame passes it.
constexpr UINT kFirstCommand = 40001;
constexpr int kCommandCount = 36;

class VisualStyleManTest : public ::testing::Test {
protected:
  void SetUp() override {
    module = LoadLibraryW(u"KestruneRes");
    ASSERT_NE(module, nullptr) << plat::LastLoaderError();
    QuorCreate(u"QuorVSE", u"IVisualStyleMan", &manager);
    ASSERT_NE(manager, nullptr);
    for (int i = 0; i < kCommandCount; ++i) commandIds[i] = kFirstCommand + static_cast<UINT>(i);
    withIcon = menu.addAction("Open");
    plat::BindCommand(withIcon, kFirstCommand, &owner);
    plain = menu.addAction("Plain");
    systemStyle = QApplication::style()->name();
  }
  void TearDown() override {
    // The manager goes first, because its release takes an installed skin off; the noted style is
    // then set whatever the test left behind.
    if (manager) manager->Release();
    QApplication::setStyle(systemStyle);
  }

  HRESULT SetSkin(const char16_t* background, int count) {
    return manager->SetMenuSkin(module, background, u"MENUCHECKMARKS.PNG", u"MENUICONS16.PNG", commandIds, count);
  }

  QImage Render() {
    menu.popup(QPoint(0, 0));
    QImage picture = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    menu.hide();
    return picture;
  }

  static bool Skinned() { return QApplication::style()->inherits("QuorVSE::CMenuSkinStyle"); }

  // The background part painted at the menu's size by a painter of our own.
  QImage ReferenceBackground(QSize size) const {
    IFramePainter* painter = nullptr;
    QuorCreate(u"QuorRTG", u"IFramePainter", &painter);
    const FRAMEINFO info{6, 2, 2, 2, 2, 2, 0};
    EXPECT_EQ(painter->LoadFromResource(u"B", module, u"sctoolbarbkgnd.png", &info), S_OK) << "names ignore case";
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    // Places the part does not cover stay fully transparent, so the caller can tell them by their
    // alpha and skip them.
    reference.fill(Qt::transparent);
    QPainter dc(&reference);
    const FRAMESTATE state{1, 0};
    EXPECT_EQ(painter->Paint(u"B", &dc, 0, 0, size.width(), size.height(), &state), S_OK);
    dc.end();
    painter->Release();
    return reference;
  }

  QImage Region(const QImage& picture, QAction* action, int width) const {
    const QRect r = menu.actionGeometry(action);
    return picture.copy(r.left(), r.top(), width, r.height());
  }

  HMODULE module = nullptr;
  IVisualStyleMan* manager = nullptr;
  UINT commandIds[kCommandCount];
  QWidget owner;
  QMenu menu;
  QAction* withIcon = nullptr;
  QAction* plain = nullptr;
  QString systemStyle;
};

TEST_F(VisualStyleManTest, SkinsMenusWhileInstalled) {
  ASSERT_EQ(SetSkin(u"SCTOOLBARBKGND.PNG", kCommandCount), S_OK);
  ASSERT_EQ(manager->Install(), S_OK);
  ASSERT_TRUE(Skinned());
  const QImage skinned = Render();

  // Where the skin is opaque, the menu shows exactly the skin.
  const QImage reference = ReferenceBackground(skinned.size());
  const QRect side = menu.actionGeometry(plain);
  int compared = 0;
  for (const QPoint p : {QPoint(1, 1), QPoint(side.right() - 3, side.center().y()), QPoint(skinned.width() / 2, 1)}) {
    // Where the skin lets the panel show through, the menu's pixel is a blend and need not equal
    // the reference. The count checked below makes sure that not all three points were skipped.
    if (qAlpha(reference.pixel(p)) != 255) continue;
    EXPECT_EQ(skinned.pixel(p), reference.pixel(p)) << p.x() << "," << p.y();
    ++compared;
  }
  EXPECT_GT(compared, 0);

  ASSERT_EQ(manager->Uninstall(), S_OK);
  EXPECT_FALSE(Skinned());
  EXPECT_EQ(QApplication::style()->name(), systemStyle);
  EXPECT_NE(Render(), skinned) << "menus shown later are drawn by the system";
}

TEST_F(VisualStyleManTest, IconsOnlyForTheSkinsCommands) {
  // Here the skin is set and then changed while the style is installed, so each Render must pick
  // up the latest call.
  ASSERT_EQ(manager->Install(), S_OK);
  const int iconColumn = 19;  // the indent and the 16-pixel icon, left of the text

  ASSERT_EQ(SetSkin(u"SCTOOLBARBKGND.PNG", kCommandCount), S_OK);
  plat::BindCommand(withIcon, 999, &owner);  // a command the skin has no icon for
  const QImage unmapped = Region(Render(), withIcon, iconColumn);

  plat::BindCommand(withIcon, kFirstCommand, &owner);
  EXPECT_NE(Region(Render(), withIcon, iconColumn), unmapped) << "the command's icon";

  ASSERT_EQ(SetSkin(u"SCTOOLBARBKGND.PNG", 0), S_OK);
  EXPECT_EQ(Region(Render(), withIcon, iconColumn), unmapped) << "no icons without commands";
}

TEST_F(VisualStyleManTest, OtherWidgetsKeepTheSystemsDrawing) {
  QPushButton button("Button");
  button.resize(80, 24);
  // The same button is grabbed before and after the install, so the new style reaches a widget
  // that already exists and must still leave its pixels as they were.
  const QImage system = button.grab().toImage();
  ASSERT_EQ(SetSkin(u"SCTOOLBARBKGND.PNG", kCommandCount), S_OK);
  ASSERT_EQ(manager->Install(), S_OK);
  EXPECT_EQ(button.grab().toImage(), system);
}

TEST_F(VisualStyleManTest, MissingBackgroundLeavesTheSystemsPanel) {
  const QImage system = Render();
  // A background that cannot be found does not fail the call: it still returns S_OK, and the
  // panel's corner must look as it did before the install.
  ASSERT_EQ(SetSkin(u"NO-SUCH-PART.PNG", 0), S_OK);
  ASSERT_EQ(manager->Install(), S_OK);
  const QImage skinned = Render();
  EXPECT_EQ(skinned.pixel(1, 1), system.pixel(1, 1));
}

TEST_F(VisualStyleManTest, InstallOnceAndLeaveOtherStylesAlone) {
  EXPECT_EQ(manager->Uninstall(), S_OK) << "nothing installed yet";
  ASSERT_EQ(manager->Install(), S_OK);
  QStyle* const skin = QApplication::style();
  ASSERT_EQ(manager->Install(), S_OK);
  EXPECT_EQ(QApplication::style(), skin);

  // QApplication deletes the style it replaces, so `skin` must not be used from here on. Uninstall
  // must then find its own style gone and not put the former one over the new one.
  QApplication::setStyle("Windows");
  EXPECT_EQ(manager->Uninstall(), S_OK);
  EXPECT_EQ(QApplication::style()->name().toLower(), "windows") << "a style set since is kept";
}

TEST_F(VisualStyleManTest, ReleasingTheManagerUninstalls) {
  ASSERT_EQ(manager->Install(), S_OK);
  ASSERT_TRUE(Skinned());
  manager->Release();
  // Cleared so that TearDown does not release the same reference a second time.
  manager = nullptr;
  EXPECT_FALSE(Skinned());
}

}  // namespace
