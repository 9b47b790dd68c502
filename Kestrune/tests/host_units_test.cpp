// The pure parts of the host: the hand-off record, the command line, the
// splash's premultiply, the crash box texts and the web engine's flags.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QLoggingCategory>

#include <cstring>

#include "CrashReport.h"
#include "HandOff.h"
#include "QtMessages.h"
#include "SplashWnd.h"
#include "WebEngineSetup.h"
#include "platform/diag.h"

namespace kestrune {
namespace {

// Gives the record as the socket carries it: SingleInstance::Send writes these same sizeof(record)
// bytes.
QByteArray Bytes(const HandOffRecord& record) {
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

// A text that is too long is not cut to fit. MakeHandOffRecord returns false but still leaves a
// valid record with an empty text, which the running instance takes as a request to raise its
// window.
TEST(HandOffRecordTest, FitsUpTo1023UnitsAndRefusesLongerTextsWhole) {
  const struct {
    std::size_t length;
    bool fits;
  } cases[] = {{0, true}, {1, true}, {1023, true}, {1024, false}, {1100, false}};
  for (const auto& c : cases) {
    HandOffRecord record;
    const std::u16string text(c.length, u'x');
    EXPECT_EQ(MakeHandOffRecord(text, &record), c.fits) << c.length;
    // The start value shows that reading a valid record replaces the text even when the new one is
    // empty.
    std::u16string received = u"untouched";
    ASSERT_TRUE(ReadHandOffRecord(Bytes(record), &received));
    EXPECT_EQ(received, c.fits ? text : u"") << c.length;
  }
}

TEST(HandOffRecordTest, MalformedRecordsAreDropped) {
  HandOffRecord good;
  MakeHandOffRecord(u"lib.kdb", &good);
  // The changed records are copies of a good one, so each is refused for a single reason. The list
  // then adds a cut record, one with an extra byte and one with no bytes.
  HandOffRecord wrongMarker = good;
  wrongMarker.dwData = 0xE102;
  HandOffRecord wrongSize = good;
  wrongSize.cbData = 2046;
  HandOffRecord noNul = good;
  // With no zero unit in the array, a reader looking for the end of the text would run past it.
  std::fill(std::begin(noNul.text), std::end(noNul.text), u'a');
  const QByteArray cases[] = {Bytes(wrongMarker), Bytes(wrongSize), Bytes(noNul), Bytes(good).left(2055),
                              Bytes(good) + "x", QByteArray()};
  for (const QByteArray& bytes : cases) {
    std::u16string text = u"untouched";
    EXPECT_FALSE(ReadHandOffRecord(bytes, &text)) << bytes.size();
    // A refused record must leave the caller's text as it was.
    EXPECT_EQ(text, u"untouched");
  }
}

// A blank, a tab or an empty argument calls for quotes. The empty one has to be written as "", or
// it would vanish between its neighbours when the line is split again.
TEST(CommandLineTest, ArgumentsJoinWithQuotesWhereNeeded) {
  const struct {
    QStringList arguments;
    std::u16string line;
  } cases[] = {
      {{}, u""},
      {{"lib.kdb"}, u"lib.kdb"},
      {{"/home/a/my library.kdb"}, u"\"/home/a/my library.kdb\""},
      {{"a", "", "b\tc"}, u"a \"\" \"b\tc\""},
      {{"Bücher.kdb"}, u"Bücher.kdb"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinCommandLine(c.arguments), c.line);
}

// The program's own flags never ask for the single-process mode; without the
// sandbox there are no zygotes; flags the user set are kept, after the
// program's own.
TEST(WebEngineFlagsTest, SoftwareDrawingAndUserFlagsLast) {
  // Blanks around the user's flags are trimmed before the join, so the third case has one blank
  // after --disable-gpu; the blank between the two user flags stays.
  const struct {
    QByteArray user;
    bool sandboxed;
    QByteArray flags;
  } cases[] = {
      {"", true, "--disable-gpu"},
      {"", false, "--disable-gpu --no-zygote"},
      {"  --enable-logging --v=1 ", true, "--disable-gpu --enable-logging --v=1"},
      {"--renderer-process-limit=2", false, "--disable-gpu --no-zygote --renderer-process-limit=2"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebEngineFlags(c.user, c.sandboxed), c.flags) << c.user.constData();
}

// Qt's messages take the debugger output's road (which the debug switch
// guards), with their category in front.
TEST(QtMessagesTest, GoToTheDebugOutput) {
  std::u16string got;
  // The sink puts a bar after each line, so the expected text also shows the order of the messages
  // and where each one ends.
  QuorSetDebugSink([](void* c, const char16_t* line) { *static_cast<std::u16string*>(c) += std::u16string(line) + u"|"; },
                   &got);
  RouteQtMessagesToDebugOutput();
  qWarning("plain warning");
  // qWarning uses Qt's default category, which gets no prefix; a named category is put in front
  // with a colon.
  QLoggingCategory category("qt.test.route");
  qCWarning(category, "from a category");
  // Both hooks are global and the sink writes to the local `got`, so they are removed before the
  // test returns.
  qInstallMessageHandler(nullptr);
  QuorSetDebugSink(nullptr, nullptr);
  EXPECT_EQ(got, u"plain warning|qt.test.route: from a category|");
}

TEST(SplashPremultiplyTest, ColourBytesAreScaledByOpacityWithTheFractionDropped) {
  // The table covers both ends of the opacity range. At opacity 1 a full colour byte gives 255 * 1
  // / 255 = 1, so no colour byte exceeds the opacity.
  const struct {
    std::uint32_t in;
    std::uint32_t out;
  } cases[] = {
      {0x80FF6400, 0x80803200},  // opacity 128: 255, 100, 0 -> 128, 50, 0
      {0x00FFFFFF, 0x00000000},  // fully transparent becomes black
      {0xFF123456, 0xFF123456},  // opaque stays
      {0x01FFFFFF, 0x01010101},
      {0xFE010203, 0xFE000102},  // 254/255 = 0, 508/255 = 1, 762/255 = 2: truncated, not rounded
  };
  for (const auto& c : cases) EXPECT_EQ(PremultiplyPixel(c.in), c.out) << std::hex << c.in;
}

// The outcome word picks the sentence. The three failures add the error number in brackets;
// success leaves it out.
TEST(CrashTextTest, ResultLinesFollowTheOutcome) {
  const std::u16string path = u"/home/u/.local/share/Kestrune/KestruneErrorInfo.dmp";
  const struct {
    const char* outcome;
    int error;
    std::u16string line;
  } cases[] = {
      {"written", 0, u"Successfully saved dump file to:\n" + path},
      {"write-failed", 28, u"Failed to save dump file to:\n" + path + u" (error 28)"},
      {"create-failed", 2, u"Failed to create dump file:\n" + path + u" (error 2)"},
      {"unavailable", 36, u"Could not write report:\n" + path + u" (error 36)"},
  };
  for (const auto& c : cases) EXPECT_EQ(CrashResultLine(c.outcome, c.error, path), c.line) << c.outcome;
}

// A path of 400 units makes both texts too long. They lose their ends, at 259 and 1,023 units, so
// the box still opens with its first sentence.
TEST(CrashTextTest, TextsAreCutToTheirBuffers) {
  const std::u16string longPath(400, u'p');
  const std::u16string line = CrashResultLine("written", 0, longPath);
  EXPECT_EQ(line.size(), 259u);
  const std::u16string text = CrashBoxText(line);
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.rfind(u"Kestrune has encountered a severe problem", 0), 0u);
  // A short result line is kept whole: the last four units are two newlines, the R and a closing
  // newline.
  EXPECT_EQ(CrashBoxText(u"R").substr(CrashBoxText(u"R").size() - 4), u"\n\nR\n");
}

}  // namespace
}  // namespace kestrune
