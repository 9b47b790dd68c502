// The frame's arithmetic and texts: layout values and band layout, the frame
// rectangle, the caption buttons' states, the product name and the caption
// of an open library.
#include <gtest/gtest.h>

#include "FrameGeometry.h"
#include "FrameTexts.h"

namespace kestrunefrm {
namespace {

// The cases show which inputs decide the caption height K. Without composition it is the larger of
// E and the system caption: 36 against 16 gives 36, against 40 gives 40. With composition the
// system caption of 22 is taken although E is 36, and the left margin drops to 0. The band B is E
// + 2 throughout.
TEST(FrameLayout, ValuesFollowTheTextHeight) {
  struct Case {
    int h, systemCaption;
    bool composition;
    int E, K, B, p, m;
  };
  const Case cases[] = {{16, 16, false, 36, 36, 38, 5, 8},
                        {16, 40, false, 36, 40, 38, 5, 8},
                        {16, 22, true, 36, 22, 38, 5, 0},
                        {13, 13, false, 29, 29, 31, 4, 6}};
  for (const Case& c : cases) {
    const FrameMetrics m = ComputeMetrics(c.h, c.systemCaption, c.composition);
    EXPECT_EQ(m.extendedCaption, c.E) << c.h;
    EXPECT_EQ(m.caption, c.K) << c.h;
    EXPECT_EQ(m.band, c.B) << c.h;
    EXPECT_EQ(m.padding, c.p) << c.h;
    EXPECT_EQ(m.leftMargin, c.m) << c.h;
  }
}

TEST(FrameLayout, BandLayout) {
  // These are the values of the first case above: band 38, padding 5, left margin 8.
  const FrameMetrics metrics = ComputeMetrics(16, 16, false);
  const BandLayout band = LayoutBand(metrics, 1000, 18);
  // The first button starts at the left margin, and the second follows without a gap at 8 + 30 =
  // 38.
  EXPECT_EQ(band.back, QRect(8, 4, 30, 29));
  EXPECT_EQ(band.forward, QRect(38, 4, 30, 29));
  // 250 + h + 16 + 2p = 292 wide, at W - m - 292; (B - 2p - L) / 2 = 5 down.
  EXPECT_EQ(band.search, QRect(700, 5, 292, 28));
  // W - 2m - 4p - 60 - 16 - h - 250 wide, after the buttons and the padding.
  EXPECT_EQ(band.location, QRect(73, 5, 622, 28));
}

TEST(FrameLayout, FrameRectAndButtons) {
  const QRect r = FrameRect(QRect(100, 50, 800, 600), 4, 4);
  // A QRect made from two points includes both, hence the extra - 1: the corners (103, 53) and
  // (897, 647) give a rectangle 795 wide and 595 high.
  EXPECT_EQ(r, QRect(QPoint(103, 53), QPoint(100 + 800 - 2 - 1, 50 + 600 - 2 - 1)));
  const QRect frame(0, 0, 1000, 700);
  // The three buttons touch, counted from 16 pixels inside the right edge: close covers 941 to
  // 984, maximise 916 to 941 and minimise 889 to 916. A changed width therefore shifts the buttons
  // to its left.
  EXPECT_EQ(CaptionButtonRect(kCloseButton, frame, 16), QRect(1000 - 16 - 43, 1, 43, 18));
  EXPECT_EQ(CaptionButtonRect(kMaximizeButton, frame, 16), QRect(1000 - 16 - 68, 1, 25, 18));
  EXPECT_EQ(CaptionButtonRect(kMinimizeButton, frame, 16), QRect(1000 - 16 - 95, 1, 27, 18));
}

TEST(FrameLayout, CaptionButtonStates) {
  const QRect frame(0, 0, 1000, 700);
  const QPoint overClose = CaptionButtonRect(kCloseButton, frame, 16).center();
  const QPoint overMinimize = CaptionButtonRect(kMinimizeButton, frame, 16).center();
  ButtonStates states{};
  // The result tells whether any state changed, not whether the pointer is over a button. All
  // states start at 0 and this point is outside the buttons, so nothing changes.
  EXPECT_FALSE(TrackCaptionButtons(states, frame, 16, QPoint(300, 10), false));
  EXPECT_EQ(HitFromStates(states), kHitNone);
  EXPECT_TRUE(TrackCaptionButtons(states, frame, 16, overClose, false));
  // The order in the array is close, maximise, minimise, as the hits checked below confirm.
  EXPECT_EQ(states, (ButtonStates{kButtonHot, 0, 0}));
  // The same point again changes nothing, so the call returns false.
  EXPECT_FALSE(TrackCaptionButtons(states, frame, 16, overClose, false));
  EXPECT_TRUE(TrackCaptionButtons(states, frame, 16, overClose, true));
  EXPECT_EQ(states, (ButtonStates{kButtonPressed, 0, 0}));
  EXPECT_EQ(HitFromStates(states), kHitClose);
  // Moving on must also clear the pressed state of the close button, so that at most one button is
  // marked.
  EXPECT_TRUE(TrackCaptionButtons(states, frame, 16, overMinimize, false));
  EXPECT_EQ(states, (ButtonStates{0, 0, kButtonHot}));
  EXPECT_EQ(HitFromStates(states), kHitMinimize);
  // With two states set, the earlier place wins: maximise comes before minimise.
  EXPECT_EQ(HitFromStates(ButtonStates{0, 1, 1}), kHitMaximize);
}

TEST(FrameTexts, ProductName) {
  struct Case {
    const char16_t* list;
    int edition;
    const char16_t* name;
  };
  // The edition counts the non-empty parts from 1, so "|Home|||Library|" with 2 gives "Library". A
  // number past the last part gives an empty name, and so does a list without any separator, even
  // for edition 1.
  const Case cases[] = {{u"Home|Library", 2, u"Library"},   {u"Home||Library", 2, u"Library"},
                        {u"Home|Library", 1, u"Home"},      {u"|Home|||Library|", 2, u"Library"},
                        {u"Home", 1, u""},                  {u"", 2, u""},
                        {u"Home|Library", 3, u""}};
  for (const Case& c : cases) EXPECT_EQ(ProductName(c.list, c.edition), c.name) << c.edition;
}

TEST(FrameTexts, LibraryCaption) {
  struct Case {
    const char16_t* connection;
    const char16_t* login;
    bool readOnly;
    const char16_t* caption;
  };
  // The user is the part of the login before the tab; with no user the " @ " is left out too. The
  // host may be quoted, with \' standing for a quote, or bare up to the next space. A missing host
  // leaves its place empty but keeps the " - ". The library name comes from the argument, not from
  // dbname.
  const Case cases[] = {
      {u"host='db.example' port='5432' dbname='lib'", u"", true, u"db.example - Lib (read-only)"},
      {u"host='my server' dbname='lib'", u"anna\tpw", false, u"anna @ my server - Lib"},
      {u"host='it\\'s' dbname='lib'", u"", false, u"it's - Lib"},
      {u"host=/run/pg dbname=lib", u"", false, u"/run/pg - Lib"},
      {u"dbname='lib'", u"anna\tpw", false, u"anna @  - Lib"},
      {u"dbname='lib'", u"", false, u" - Lib"},
      {u"", u"\tpw", true, u" - Lib (read-only)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LibraryCaption(c.connection, c.login, u"Lib", c.readOnly, u" (read-only)"), c.caption);
  }
}

}  // namespace
}  // namespace kestrunefrm
