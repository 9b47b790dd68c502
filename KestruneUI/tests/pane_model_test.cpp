// What the import pane draws, computed without a window.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "import/BottomPaneModel.h"
#include "QuorPtr.h"

namespace kestruneui {
namespace {

TEST(PaneModelTest, FadeStepsAndZoomSlider) {
  // Feeds each opacity back in until 255, so the loop ends only if the steps reach it. The last
  // step is shorter: 245 + 35 would be 280, and 255 is expected.
  std::vector<int> steps{0};
  while (steps.back() < 255) steps.push_back(NextFadeOpacity(steps.back()));
  EXPECT_EQ(steps, (std::vector<int>{0, 35, 70, 105, 140, 175, 210, 245, 255}));

  EXPECT_EQ(PaneMargin(50, 0), 9);
  EXPECT_EQ(PaneMargin(132, 1), 7);
  EXPECT_EQ(PaneMargin(100, 2), 2) << "at least 2";

  const int length = SliderLength(16);  // 130
  EXPECT_EQ(length, 130);
  EXPECT_EQ(ThumbPosition(length, kZoomMin), 0);
  EXPECT_EQ(ThumbPosition(length, kZoomMax), length - 16);
  struct Drag {
    int x;
    int zoom;
  };
  // The track runs from 100 to 246, which is the slider length 130 plus 16. Positions outside it
  // clamp: 0 gives 75 and 296 gives 200. Position 165, near the middle, gives 137, about halfway
  // between those two ends.
  const int a = 100, b = a + length + 16;
  for (const Drag drag : {Drag{0, 75}, Drag{a + 1, 75}, Drag{a + 2, 76}, Drag{a + 65, 137}, Drag{b - 2, 200},
                          Drag{b + 50, 200}})
    EXPECT_EQ(ZoomFromDrag(drag.x, a, b, length), drag.zoom) << drag.x;
}

// Supplies a painter on an in-memory image, so text can be measured without a window. The image is
// declared before the painter because the painter must be destroyed before the image it paints on.
class LinkAreaTest : public ::testing::Test {
protected:
  LinkAreaTest() : image(600, 40, QImage::Format_RGB32), painter(&image) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the metrics independent of the screen's resolution.
    font.setPixelSize(14);
    painter.setFont(font);
  }
  // Measures with the painter's own font, so the expected edges follow whichever font the system
  // resolves. The comparisons allow one pixel for rounding.
  int Width(const QString& text) const { return QFontMetrics(painter.font()).horizontalAdvance(text); }
  QImage image;
  QPainter painter;
};

TEST_F(LinkAreaTest, AreasFollowTheMeasuredText) {
  const RECT band{10, 5, 590, 35};
  std::vector<RECT> areas{RECT{1, 1, 2, 2}};
  CollectLinkRects(&painter, u"no link here", band, &areas, true);
  EXPECT_TRUE(areas.empty()) << "clear empties the list first";

  CollectLinkRects(&painter, u"Show <font color='#0054a6'>Films</font> by <font color='#0054a6'>Title</font>", band,
                   &areas, false);
  ASSERT_EQ(areas.size(), 2u);
  // The measure ends at the last word, so the space before a link is in its area.
  const int show = Width(QStringLiteral("Show"));
  const int films = Width(QStringLiteral("Show Films"));
  EXPECT_NEAR(areas[0].left, band.left + show, 1);
  EXPECT_NEAR(areas[0].right, band.left + films, 1);
  EXPECT_NEAR(areas[1].left, band.left + Width(QStringLiteral("Show Films by")), 1);
  EXPECT_NEAR(areas[1].right, band.left + Width(QStringLiteral("Show Films by Title")), 1);
  EXPECT_EQ(areas[0].top, band.top);
  EXPECT_GT(areas[0].bottom, areas[0].top);

  // One link appended; an unterminated one ends the search.
  CollectLinkRects(&painter, u"<font color='#0054a6'>a</font> <font color='#0054a6'>b", band, &areas, false);
  EXPECT_EQ(areas.size(), 3u);
  // This text begins with its link, so no measured width precedes it and the left edge is exactly
  // the band's.
  EXPECT_EQ(areas[2].left, band.left);
}

TEST(PaneModelTest, HoveredLinkIsUnderlinedAcrossTexts) {
  std::vector<std::u16string> texts{u"<font color='#0054a6'>a</font>",
                                    u"x <font color='#0054a6'>b</font> <font color='#0054a6'>c</font>",
                                    u"<font color='#0054a6'>d</font>"};
  // Links are numbered from 0 through all the texts: a is 0, b is 1 and c is 2, so index 2 falls
  // on the second link of the second text. The middle argument limits the search to the first two
  // texts, which leaves d, number 3, out of reach.
  HighlightLink(texts, 2, 2);
  EXPECT_EQ(texts[1], u"x <font color='#0054a6'>b</font> <font color='#0054a6'><u>c</u></font>");
  EXPECT_EQ(texts[0], u"<font color='#0054a6'>a</font>");
  HighlightLink(texts, 2, 3);  // beyond the counted texts
  EXPECT_EQ(texts[2], u"<font color='#0054a6'>d</font>");
}

TEST(PaneModelTest, SummaryCutsTheLastSeparator) {
  const MediaGroup groups[] = {{u"DVD", 3}, {u"Book", 2}, {u"CD", 1}};
  EXPECT_EQ(BrowseSummary(u"%d selected, %d lent: ", 2, 1, groups), u"2 selected, 1 lent: 3 DVD, 2 Book, 1 CD");
  // The cut takes the last two characters whatever they are. With no groups to list, "0|0" is
  // three characters long and loses "|0".
  EXPECT_EQ(BrowseSummary(u"%d|%d", 0, 0, {}), u"0");
  EXPECT_EQ(BrowseSummary(u"ab", 0, 0, {}), u"ab") << "a format without placeholders stands; two characters are not cut";
}

// Tasks in the given states; a ready task with `results` records.
struct TaskSpec {
  ImportTaskState state;
  const char16_t* keyword;
  int results = 0;
  int inLibrary = 0;
  int onSecondSite = 0;
};

class TaskRowTest : public ::testing::Test {
protected:
  void Add(const TaskSpec& spec) {
    auto task = std::make_unique<CImportTask>();
    task->state = spec.state;
    task->keyword = spec.keyword;
    task->searchType = u"Keywords";
    task->inLibrary = spec.inLibrary;
    task->onSecondSite = spec.onSecondSite;
    // With zero results the record set stays null, which is how these tests build a finished task
    // that found nothing.
    if (spec.results > 0) {
      task->results = quor::CreateObject<IKestruneRecordSet>(u"KestruneDL", u"IKestruneRecordSet");
      task->results->SetType(1);
      for (int i = 0; i < spec.results; ++i) {
        auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
        record->SetType(1);
        task->results->AppendRecord(record.get(), 1);
      }
    }
    tasks.push_back(std::move(task));
  }
  // The default of -1 stands for no shown task; other values are indexes into `tasks`.
  TaskRows Rows(int shown = -1) const { return BuildTaskRows(tasks, shown, texts); }

  // The fourth text has a single placeholder, and it receives the search type, not the keyword.
  // The first finished text takes the opening font tag, keyword, type and closing tag, in that
  // order.
  TaskRowTexts texts{u"Searching %s", u"Film pages of %s", u"Pictures of %s", u"%s",
                     {u"%s%s (%s)%s", u"%s: nothing found", u"%s: in the library"}};
  std::vector<std::unique_ptr<CImportTask>> tasks;
};

TEST_F(TaskRowTest, SevenRunningTasksFillSixRows) {
  Add({IMPORTTASK_RESULTPAGES, u"lead", 0, 0, 1});
  for (int i = 0; i < 6; ++i) Add({IMPORTTASK_NEW, u"next"});
  const TaskRows rows = Rows();
  EXPECT_EQ(rows.running, 7);
  // The count covers all seven tasks while the indexes stop at six. The first is the lead, so the
  // further lines repeat the search type five times.
  EXPECT_EQ(rows.runningIndexes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(rows.leadIndex, 0);
  EXPECT_TRUE(rows.LeadDownloading());
  EXPECT_EQ(rows.leadLine, u"*Searching lead") << "moved on to the secondary site";
  EXPECT_EQ(rows.furtherLines, u"\r\nKeywordsKeywordsKeywordsKeywordsKeywords");
  EXPECT_EQ(rows.finished, 0);
}

TEST_F(TaskRowTest, FinishedRowsResultsFirstNewestFirst) {
  Add({IMPORTTASK_READY, u"old hit", 2});
  Add({IMPORTTASK_READY, u"empty"});
  Add({IMPORTTASK_CLOSED, u"gone", 1});
  Add({IMPORTTASK_READY, u"owned", 0, 1});
  Add({IMPORTTASK_READY, u"new hit", 1});
  Add({IMPORTTASK_NEW, u"waiting"});
  const TaskRows rows = Rows(0);
  EXPECT_EQ(rows.finished, 4);
  // Tasks 4 and 0 have results and come first, newest first; 3 and 1 have none and follow in the
  // same manner. The closed task 2 and the waiting task 5 are left out. Task 0 is the shown one
  // and lands in row 1.
  EXPECT_EQ(rows.finishedIndexes, (std::vector<int>{4, 0, 3, 1}));
  EXPECT_EQ(rows.finishedTexts, (std::vector<std::u16string>{
                                    u"<font color='#0054a6'>new hit (Keywords)</font>",
                                    u"<font color='#0054a6'>old hit (Keywords)</font>", u"owned: in the library",
                                    u"empty: nothing found"}));
  EXPECT_EQ(rows.markedRow, 1) << "the shown task's row";
  EXPECT_EQ(rows.leadLine, u"") << "a new task has no lead text yet";
  EXPECT_FALSE(rows.LeadDownloading());
  EXPECT_EQ(Rows().markedRow, -1) << "no shown task marks nothing";
}

TEST_F(TaskRowTest, FinishedCountsBeyondSixRows) {
  // Odd indexes get one result and even ones none. The four with results take rows first, leaving
  // two of the six rows for 6 and 4; tasks 2 and 0 are counted but not listed.
  for (int i = 0; i < 8; ++i) Add({IMPORTTASK_READY, u"k", i % 2});
  const TaskRows rows = Rows();
  EXPECT_EQ(rows.finished, 8);
  EXPECT_EQ(rows.finishedIndexes, (std::vector<int>{7, 5, 3, 1, 6, 4}));
}

}  // namespace
}  // namespace kestruneui
