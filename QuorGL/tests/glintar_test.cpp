// The barcode decoder, loaded as a component, reading symbols drawn by the
// symbol painter.
#include <gtest/gtest.h>

#include <string>

#include "IGlintar.h"
#include "platform/text.h"
#include "symbol_painter.h"

namespace {

using symbols::Scene;

constexpr int kUntouched = -7;  // the caller's row value, kept when no row had contrast

struct Outcome {
  HRESULT hr;
  int kind;
  std::string text;
  int row;
};

class GlintarTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(QuorCreate(u"QuorGL", u"IGlintar", &decoder_), S_OK); }
  void TearDown() override { decoder_->Release(); }

  Outcome Decode(const Scene& scene) {
    const std::vector<BYTE> pixels = symbols::Paint(scene);
    // Left uninitialised because Decode zeroes it for each frame it accepts. A frame refused with
    // E_INVALIDARG leaves it unwritten, so this helper is only for valid frames.
    char16_t text[260];
    // Decode never answers -1, so a 0 in the outcome proves that it was written.
    int kind = -1;
    int row = kUntouched;
    const HRESULT hr =
        decoder_->Decode(scene.width, scene.height, scene.bitsPerPixel, pixels.data(), text, 260, &kind, &row);
    return {hr, kind, plat::Utf16ToUtf8(text), row};
  }

  IGlintar* decoder_ = nullptr;
};

Scene OneSymbol(std::vector<int> elements, double module = 2, int bitsPerPixel = 24) {
  Scene scene;
  scene.bitsPerPixel = bitsPerPixel;
  // A symbol is 95 modules wide, so at module 2 it covers columns 150 to 340. In a 640-pixel row
  // contrast is measured from column 211 to 421, and the symbol must reach into that window to be
  // tried at all.
  scene.symbols.push_back({std::move(elements), 150, module});
  return scene;
}

Scene Ean(std::string_view code) { return OneSymbol(symbols::Ean13Elements(code)); }

// The object itself is made in the fixture; names compare case-sensitively.
TEST(GlintarFactory, RefusesOtherNames) {
  for (const char16_t* name : {u"iglintar", u"IWebCam"}) {
    void* object = nullptr;
    QuorCreateInstance(u"QuorGL", name, &object);
    EXPECT_EQ(object, nullptr);
  }
}

// Every first digit's parity row, and each kind of code, drawn with a
// fractional module width, offset, blur and noise into a 32-bit frame.
TEST_F(GlintarTest, ReadsEveryKindOfCode) {
  struct Case {
    std::string code;  // the 13 digits drawn
    int kind;
    std::string text;
  };
  // The ISBN-10 check character is worked out anew, not copied: for 030640615 the weighted sum is
  // 145, and 145 % 11 = 2; for 080442957 it is 230, which leaves 10 and gives X.
  std::vector<Case> cases = {
      {"0036000291452", GLINTARCODE_UPCA, "036000291452"},
      {"9780306406157", GLINTARCODE_ISBN10, "0306406152"},
      {"9780804429573", GLINTARCODE_ISBN10, "080442957X"},
      {"9791234567896", GLINTARCODE_EAN13, "9791234567896"},
      {"4006381333932", GLINTARCODE_EAN13, "4006381333932"},  // wrong check digit, still returned
  };
  // First digit 0 is covered by the UPC-A case above: its six left-hand digits are all set A, so
  // it is reported as UPC-A with 12 digits. These codes needn't have a valid check digit, as the
  // decoder doesn't test it.
  for (char first = '1'; first <= '9'; ++first) {
    const std::string code = first + std::string("123456789012");
    cases.push_back({code, GLINTARCODE_EAN13, code});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Scene scene = OneSymbol(symbols::Ean13Elements(c.code), 2.5, 32);
    scene.symbols[0].left = 120.4;
    scene.blurRadius = 1;
    scene.noise = 12;
    const Outcome got = Decode(scene);
    EXPECT_EQ(got.hr, S_OK);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.text, c.text);
    // Row 50 is the first one scanned, so blur and noise did not cost a single retry.
    EXPECT_EQ(got.row, 50);
  }
}

TEST_F(GlintarTest, ReadsAtEveryModuleWidthAndPixelSize) {
  for (int bitsPerPixel : {24, 32}) {
    for (double module : {2.0, 2.5, 3.0}) {
      for (bool degraded : {false, true}) {
        SCOPED_TRACE(testing::Message() << bitsPerPixel << " bits, module " << module << ", degraded " << degraded);
        Scene scene = OneSymbol(symbols::UpcaElements("036000291452"), module, bitsPerPixel);
        if (degraded) {
          // A start between two pixels makes the edges fall on mixed pixels, which tests the
          // sub-pixel run lengths.
          scene.symbols[0].left = 97.7;
          scene.blurRadius = 1;
          scene.noise = 15;
        }
        const Outcome got = Decode(scene);
        EXPECT_EQ(got.hr, S_OK);
        EXPECT_EQ(got.kind, GLINTARCODE_UPCA);
        EXPECT_EQ(got.text, "036000291452");
      }
    }
  }
}

Scene Banded(int height, int top, int bottom) {
  Scene scene = Ean("4006381333931");
  scene.height = height;
  // Limits the bars to a band of rows, so that a test can decide which scanned row, if any, meets
  // them.
  scene.symbols[0].top = top;
  scene.symbols[0].bottom = bottom;
  return scene;
}

Scene TwoSideBySide() {
  Scene scene;
  // Covers columns 20 to 210 and the next symbol 330 to 520. Both stand whole in each row, so only
  // the right-to-left search explains which one is returned.
  scene.symbols.push_back({symbols::Ean13Elements("4006381333931"), 20, 2});
  scene.symbols.push_back({symbols::Ean13Elements("9791234567896"), 330, 2});
  return scene;
}

Scene UpsideDown() {
  Scene scene = Ean("4006381333931");
  // Right-hand digits read backwards have set B widths (3211 becomes 1123). Six set B parities
  // match no first digit, and the reversed set A digits on the other side aren't found, so the
  // text is too short.
  scene.upsideDown = true;
  return scene;
}

Scene Contrast(BYTE light, BYTE dark) {
  Scene scene = Ean("4006381333931");
  // Equal bytes keep their value in the grey conversion for the levels used here, so the contrast
  // is simply light minus dark: 200 - 73 = 127 falls short of the 128 needed, 201 - 73 just meets
  // it.
  scene.light = {light, light, light};
  scene.dark = {dark, dark, dark};
  return scene;
}

// The first left-hand digit made one module too wide matches no pattern.
Scene WithUnreadableDigit() {
  std::vector<int> elements = symbols::Ean13Elements("4006381333931");
  // Element 3 follows the three guard elements and starts the digit 0, whose pattern 3211 becomes
  // 4211. The digit is skipped, 12 characters remain where an EAN-13 needs 13, and the row fails.
  elements[3] += 1;
  return OneSymbol(elements);
}

// Bars on a coloured background: the blue byte weighs 77, green 150, red 28.
Scene OnBackground(symbols::Colour light) {
  Scene scene = Ean("4006381333931");
  // 255, 100, 0 turns into grey 77 + 59 = 136, but 0, 100, 255 only into 59 + 28 = 87, which can't
  // reach a contrast of 128 however dark the bars are.
  scene.light = light;
  return scene;
}

TEST_F(GlintarTest, ResultsRowsAndFailures) {
  struct Case {
    const char* name;
    Scene scene;
    HRESULT hr;
    int kind;
    std::string text;
    int row;
  };
  // Rows run 50, 62, 74 and so on while below height - 50: for 240 the last is 182, for 480 it is
  // 422. A failure reports the last row that had enough contrast and runs, hence 422 when each row
  // was tried in vain, and the untouched value when none got that far.
  const Case cases[] = {
      {"height 100 scans no row", Banded(100, 0, 100), E_FAIL, 0, "", kUntouched},
      {"height 101 scans row 50", Banded(101, 0, 101), S_OK, GLINTARCODE_EAN13, "4006381333931", 50},
      {"height 240 scans up to row 182", Banded(240, 176, 190), S_OK, GLINTARCODE_EAN13, "4006381333931", 182},
      {"height 240 never scans row 194", Banded(240, 186, 200), E_FAIL, 0, "", kUntouched},
      {"height 480 scans up to row 422", Banded(480, 416, 430), S_OK, GLINTARCODE_EAN13, "4006381333931", 422},
      {"right-hand symbol decides", TwoSideBySide(), S_OK, GLINTARCODE_EAN13, "9791234567896", 50},
      {"upside down reads as all set B", UpsideDown(), E_FAIL, 0, "", 422},
      {"contrast 127 skips every row", Contrast(200, 73), E_FAIL, 0, "", kUntouched},
      {"contrast 128 reads", Contrast(201, 73), S_OK, GLINTARCODE_EAN13, "4006381333931", 50},
      {"unreadable digit", WithUnreadableDigit(), E_FAIL, 0, "", 422},
      {"blue-heavy background", OnBackground({255, 100, 0}), S_OK, GLINTARCODE_EAN13, "4006381333931", 50},
      {"red-heavy background", OnBackground({0, 100, 255}), E_FAIL, 0, "", kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = Decode(c.scene);
    EXPECT_EQ(got.hr, c.hr);
    EXPECT_EQ(got.kind, c.kind);
    // After a failure the buffer may hold the digits of the last row tried, so the text is
    // compared only on success.
    if (c.hr == S_OK) {
      EXPECT_EQ(got.text, c.text);
    }
    EXPECT_EQ(got.row, c.row);
  }
}

TEST_F(GlintarTest, TextStaysWithinTheCallersBufferAndIsTerminated) {
  const Scene scene = Ean("4006381333931");
  const std::vector<BYTE> pixels = symbols::Paint(scene);
  struct Case {
    int textChars;
    std::string text;
  };
  // One place goes to the terminator: 5 leaves room for "4006", and 1 for nothing. Cutting the
  // text short is no failure, and the kind is still reported.
  const Case cases[] = {{1, ""}, {5, "4006"}, {13, "400638133393"}, {14, "4006381333931"}, {20, "4006381333931"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textChars);
    // Longer than the largest textChars, so there are marks behind the stated end in each case and
    // a write past it would show.
    std::u16string buffer(24, u'#');
    int kind = -1, row = kUntouched;
    EXPECT_EQ(decoder_->Decode(scene.width, scene.height, 24, pixels.data(), buffer.data(), c.textChars, &kind, &row),
              S_OK);
    EXPECT_EQ(kind, GLINTARCODE_EAN13);
    EXPECT_EQ(plat::Utf16ToUtf8(buffer.c_str()), c.text);
    EXPECT_EQ(buffer.substr(c.textChars), std::u16string(24 - c.textChars, u'#'));
  }
}

TEST_F(GlintarTest, OneDecoderReadsFramesOfChangingSize) {
  // Going from large to small and back shows that the grey buffer and row width follow each frame.
  // At height 120 only rows 50 and 62 are scanned.
  Scene small = Ean("9791234567896");
  small.width = 400;
  small.height = 120;
  small.symbols[0].left = 60;
  EXPECT_EQ(Decode(Ean("4006381333931")).text, "4006381333931");
  EXPECT_EQ(Decode(small).text, "9791234567896");
  EXPECT_EQ(Decode(Ean("4006381333931")).text, "4006381333931");
}

TEST_F(GlintarTest, RefusesFramesItCannotRead) {
  const std::vector<BYTE> pixels(640 * 480 * 4, 0);
  struct Case {
    int width, height, bitsPerPixel;
    const BYTE* pixels;
  };
  // Each case spoils one argument and keeps the others valid, so the refusal can only come from
  // that one.
  const Case cases[] = {{640, 480, 24, nullptr}, {640, 480, 16, pixels.data()}, {0, 480, 24, pixels.data()},
                        {640, -1, 24, pixels.data()}};
  for (const Case& c : cases) {
    char16_t text[16];
    int kind = 0, row = 0;
    EXPECT_EQ(decoder_->Decode(c.width, c.height, c.bitsPerPixel, c.pixels, text, 16, &kind, &row), E_INVALIDARG);
  }
}

}  // namespace
