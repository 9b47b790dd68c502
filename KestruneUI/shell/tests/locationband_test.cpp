// The location band: its button table from the selection, and the real band
// under a recording frame window with a counting navigation history: history
// recorded on every update unless suppressed, the frame told after each
// update, the root button's organise menu.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "IKestruneCtlPool.h"
#include "IKestruneFrameNav.h"
#include "QuorPublished.h"
#include "shell/LocationBand.h"
#include "platform/ui/commands.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

using B = LocationButton;
// Each expected table below starts with this button: its caption is three spaces, and its third
// member stays false even in the case where the last path button gets true.
const B kRoot{ID_LOCATION_ROOT, QStringLiteral("   "), false};

// Feeds plain state values to LocationButtons and compares whole tables, so no widget, tree or
// store takes part.
TEST(LocationTable, ButtonsFollowModePathAndTags) {
  const std::vector<QString> path{QStringLiteral("Library"), QStringLiteral("Films"), QStringLiteral("Noir")};
  // The first id lies above the range of a signed int, so the cast stores it as a negative number;
  // the expected tables hold the same bits as the unsigned value 0xA0000001.
  const std::vector<int> ids{static_cast<int>(0xA0000001u), 5, 9};
  struct Case {
    LocationState state;
    std::vector<B> expected;
  };
  // In mode 0 a path button has true as its third member unless it is the last, which takes the
  // state's flag: Noir gets false in the first case and true in the second. Mode 2 ignores the
  // path and joins the tags with a plus sign under id 0. Mode 3 yields the root alone although
  // path, ids and tags are all filled.
  const Case cases[] = {
      {{0, path, ids, false, {}},
       {kRoot, {0xA0000001u, "Library", true}, {5, "Films", true}, {9, "Noir", false}}},
      {{0, path, ids, true, {}},
       {kRoot, {0xA0000001u, "Library", true}, {5, "Films", true}, {9, "Noir", true}}},
      {{1, {QStringLiteral("Lent out")}, {0x40000001}, false, {}}, {kRoot, {0x40000001u, "Lent out", false}}},
      {{2, {}, {}, false, {QStringLiteral("noir"), QStringLiteral("classic")}}, {kRoot, {0, "noir+classic", true}}},
      {{0, path, {5, 9}, false, {}}, {kRoot}},  // counts differ: a failed query
      {{0, {}, {}, false, {}}, {kRoot}},
      {{2, {}, {}, false, {}}, {kRoot}},
      {{3, path, ids, false, {QStringLiteral("x")}}, {kRoot}},
  };
  for (const Case& c : cases) EXPECT_EQ(LocationButtons(c.state), c.expected) << "mode " << c.state.organizeMode;
}

// Lives as a member of the fixture, so the reference calls return a constant and never delete it.
// RecordLocation is the one navigation call that succeeds.
class CountingNav final : public IKestruneFrameNav {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT RecordLocation() override {
    ++recorded;
    return S_OK;
  }
  HRESULT Move(int) override { return E_NOTIMPL; }
  HRESULT GetHistory(int*, int*, const int**, const int**) override { return E_NOTIMPL; }
  HRESULT Clear() override { return E_NOTIMPL; }
  int recorded = 0;
};

// Claims every message as handled with result 0 and keeps just what the tests count.
class Frame final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message == WM_FRAME_UPDATENAVBUTTONS) ++navUpdates;
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    result = 0;
    return true;
  }
  int navUpdates = 0;
  std::vector<UINT> commands;
};

class LocationBand : public ::testing::Test {
protected:
  // The navigation object is published before the band exists, so the band can find it from its
  // first update on.
  LocationBand() {
    QuorLoadResource(u"KestruneRes");
    quor::Publish<IKestruneFrameNav>(&nav);
    frame.resize(600, 80);
    band = MakeLocationBand(&frame);
    band->setGeometry(0, 0, 400, 30);
    frame.show();
  }
  // The band is a child of the frame, so deleting it here, before the frame member dies, takes it
  // off the frame's list of children. The hooks go first because they may hold references to
  // locals of a finished test.
  ~LocationBand() override {
    plat::SetModalHooks({});
    delete band;
    quor::Unpublish<IKestruneFrameNav>();
  }
  CountingNav nav;
  Frame frame;
  QWidget* band = nullptr;
};

TEST_F(LocationBand, RecordsHistoryOnEveryUpdateUnlessSuppressed) {
  QWidget* published = nullptr;
  ASSERT_EQ(QuorGetReference(u"AeroLocationBand", reinterpret_cast<void**>(&published)), S_OK);
  EXPECT_EQ(published, band);
  // Building and showing the band may already have caused updates, so both counters start again
  // from zero.
  nav.recorded = frame.navUpdates = 0;
  SendMessageW(band, UWM_LOCATION_UPDATE, 0, 0);
  // The width really changes, from 400 to 380; Qt sends no resize event for an unchanged size.
  band->resize(380, 30);  // a resize updates and records too
  EXPECT_EQ(nav.recorded, 2);
  EXPECT_EQ(frame.navUpdates, 2);

  // Suppression covers the history alone: the next update leaves the recorded count at 2 but
  // raises the frame's count to 3.
  SendMessageW(band, UWM_LOCATION_SUPPRESSHISTORY, 1, 0);
  SendMessageW(band, UWM_LOCATION_UPDATE, 0, 0);
  EXPECT_EQ(nav.recorded, 2);
  EXPECT_EQ(frame.navUpdates, 3);
  SendMessageW(band, UWM_LOCATION_SUPPRESSHISTORY, 0, 0);
  SendMessageW(band, UWM_LOCATION_UPDATE, 0, 0);
  EXPECT_EQ(nav.recorded, 3);
}

TEST_F(LocationBand, RootButtonOffersTheOrganizeModesToTheFrame) {
  SendMessageW(band, UWM_LOCATION_UPDATE, 0, 0);
  auto* toolbar = band->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  ASSERT_EQ(toolbar->actions().size(), 1);  // no tree controller: the root alone
  QWidget* root = toolbar->widgetForAction(toolbar->actions().first());
  ASSERT_NE(root, nullptr);
  std::vector<UINT> offered;
  plat::ModalHooks hooks;
  // Stands in for the popup menu: it notes the commands offered and returns one as if it had been
  // chosen, so the click never waits for input.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    for (QAction* action : menu->actions()) offered.push_back(plat::CommandId(action));
    return 40017;
  };
  plat::SetModalHooks(hooks);
  QTest::mouseClick(root, Qt::LeftButton);
  EXPECT_EQ(offered, (std::vector<UINT>{40016, 40017, 40018}));
  EXPECT_EQ(frame.commands, (std::vector<UINT>{40017}));
}

}  // namespace
}  // namespace kestruneui
