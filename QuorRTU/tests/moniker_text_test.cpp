// The texts of the progress record: status lines, sizes, rates, fractions.
#include <gtest/gtest.h>

#include "MonikerManText.h"

namespace quorrtu {
namespace {

struct StatusLineCase {
  TransferStage stage;
  std::u16string_view statusText;
  std::int64_t progress;
  std::int64_t maximum;
  int retry;
  std::u16string_view expected;
};

TEST(MonikerText, StatusLines) {
  const StatusLineCase cases[] = {
      {TransferStage::Connecting, u"127.0.0.1", 0, 0, 0, u"Connecting to: 127.0.0.1"},
      {TransferStage::Redirecting, u"http://h/b", 0, 0, 0, u"Redirecting to: http://h/b"},
      {TransferStage::SendingRequest, u"ignored", 0, 0, 0, u"Sending information to server ..."},
      {TransferStage::BeginDownload, u"", 0, 10, 0, u"Downloading ..."},
      {TransferStage::Downloading, u"http://h/a", 5, 10, 0, u"Downloading http://h/a (5 bytes / 10 bytes)"},
      {TransferStage::Downloading, u"http://h/a", 1500, 0, 0, u"Downloading http://h/a (1.46 kB)"},
      {TransferStage::EndDownload, u"http://h/a", 10, 10, 0, u"Completing http://h/a"},
      {TransferStage::Connecting, u"127.0.0.1", 0, 0, 2, u"Connecting to: 127.0.0.1 (retry 2)"},
      {TransferStage::EndDownload, u"http://www.example.com/a/very/long/path/to/the/file.xml", 0, 0, 0,
       u"Completing http://www.example.com/a/very/long/.../file.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusLine(c.stage, c.statusText, c.progress, c.maximum, c.retry), c.expected)
        << static_cast<int>(c.stage);
  }
}

TEST(MonikerText, CompactKeepsTheLastSegment) {
  const struct {
    std::u16string_view text;
    std::size_t length;
    std::u16string_view expected;
  } cases[] = {
      {u"short", 47, u"short"},
      {u"http://host/folder/name", 16, u"http://h.../name"},
      {u"abcdefghij", 8, u"...fghij"},
      {u"http://h/averyveryverylongname", 12, u"...ylongname"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompactText(c.text, c.length), c.expected);
}

TEST(MonikerText, ByteSizesHaveThreeDigits) {
  const struct {
    std::int64_t bytes;
    std::u16string_view expected;
  } cases[] = {
      {0, u"0 bytes"}, {1023, u"1,023 bytes"}, {1500, u"1.46 kB"},
      {12000, u"11.7 kB"}, {120000, u"117 kB"}, {1300000, u"1.24 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.expected) << c.bytes;
}

TEST(MonikerText, SpeedIsWholeKilobytesPerSecond) {
  const struct {
    std::int64_t bytes;
    std::int64_t elapsedMs;
    std::u16string_view expected;
  } cases[] = {
      {0, 100, u""}, {100, 0, u""}, {1023, 1000, u""}, {1024, 1000, u"1 KB/s"}, {10240, 500, u"20 KB/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeedText(c.bytes, c.elapsedMs), c.expected) << c.bytes;
}

TEST(MonikerText, FractionDone) {
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::Downloading, 5, 10), 0.5);
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::Downloading, 20, 10), 1.0);
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::Downloading, 7, 0), 1.0);
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::EndDownload, 7, 0), 1.0);
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::BeginDownload, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(FractionDone(TransferStage::Connecting, 0, 0), 0.0);
}

TEST(MonikerText, OverallText) { EXPECT_EQ(OverallText(1, 2), u"Overall progress (Task 1 of 2)."); }

TEST(MonikerText, AcceptLanguageFollowsTheLocale) {
  EXPECT_EQ(AcceptLanguage(QLocale(QLocale::English, QLocale::UnitedStates)), "en-US,en;q=0.9");
  EXPECT_EQ(AcceptLanguage(QLocale(QLocale::German, QLocale::Germany)), "de-DE,de;q=0.9");
  EXPECT_EQ(AcceptLanguage(QLocale::c()), "en");
}

}  // namespace
}  // namespace quorrtu
