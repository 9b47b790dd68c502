// The tag cloud's page and links as pure functions: entry classes, the page
// from the resource texts (escaping, literal template fill, related block,
// quick-tagging list), the links read back, and the Ctrl selection rule.
#include <gtest/gtest.h>

#include "shell/ComponentState.h"
#include "QuorCom.h"
#include "shell/TagPage.h"

namespace kestruneui {
namespace {

// The total leaves entry 0 out: 40 + 30 + 10 + 5 = 85. Against the thresholds, 40 and 30 lie above
// 21 and get size3, 10 sits exactly on the lower one and still gets size2, and 5 falls below it to
// size1.
TEST(TagPage, EntryClassesFollowTheCountAgainstTheTotal) {
  // Total of entries 1 and up: 85; thresholds 21 and 10.
  const int counts[] = {100, 40, 30, 10, 5};
  const char* classes[] = {"size3", "size3", "size3", "size2", "size1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TagEntryClass(i, counts[i], 85, {}, -1), QString::fromLatin1(classes[i])) << i;
  // Entry 3 is both selected and under the drag. The classes are compared as one string, so their
  // order counts: size first, then current, then dragover, with single spaces between.
  EXPECT_EQ(TagEntryClass(3, 10, 85, {0, 3}, 3), QStringLiteral("size2 current dragover"));
  EXPECT_EQ(TagEntryClass(4, 0, 3, {}, -1), QStringLiteral("size3")) << "below 4 every entry is the largest";
}

// Texts that show every argument where it lands.
TagPageTexts Texts() {
  // The page text carries a plain 100% and a second %s on purpose: a printf-style fill would trip
  // over them, while the expected pages below keep both unchanged. The brackets differ by text, so
  // the output tells which template produced each piece.
  return {QStringLiteral("<style>td { width: 100%; }</style>%s|%s<!--Related-->"),
          QStringLiteral("[%s,%d,%s,%d]"),
          QStringLiteral("{%s}"),
          QStringLiteral("<%d:%s>"),
          QStringLiteral("(%s,%d,%s,%s,%d)"),
          QStringLiteral("Q%sQ"),
          QStringLiteral("nameless")};
}

TEST(TagPage, CloudEscapesNamesAndFillsTheTemplateLiterally) {
  // The name holds the characters that HTML needs escaped, plus %s and %d. If names were filled in
  // before the remaining arguments were placed, those two would swallow the index or the count.
  const QString odd = QStringLiteral("<b>\"&'%s%d");
  const QString escaped = QStringLiteral("&lt;b&gt;&quot;&amp;&#39;%s%d");
  TagPageState state;
  state.entries = {{QStringLiteral("All"), 100}, {QStringLiteral("Untagged"), 40}, {odd, 30}, {QString(), 10}, {QStringLiteral("z"), 5}};
  state.selected = {2};
  state.dropIndex = 4;
  state.related = {odd, QStringLiteral("r")};
  // The counts are those of the first test, so the sizes repeat. Entry 2 gains current, entry 4
  // dragover, and the empty name of entry 3 becomes the nameless text. Related links are numbered
  // from 0 on their own, apart from the entries.
  EXPECT_EQ(BuildTagPage(Texts(), state),
            QStringLiteral("<style>td { width: 100%; }</style>"
                           "[size3,0,All,100][size3,1,Untagged,40][size3 current,2,") +
                escaped + QStringLiteral(",30][size2,3,nameless,10][size1 dragover,4,z,5]|%s{<0:") + escaped +
                QStringLiteral("><1:r>}"));

  state.related.clear();
  EXPECT_TRUE(BuildTagPage(Texts(), state).endsWith(QStringLiteral("|%s<!--Related-->")))
      << "no related tags leave the mark";
}

TEST(TagPage, QuickTaggingListsTheTagsWithTheirMarks) {
  TagPageState state;
  state.entries = {{QStringLiteral("All"), 3}, {QStringLiteral("Untagged"), 1}, {QStringLiteral("a&b"), 2}};
  state.related = {QStringLiteral("not shown")};
  // The marks run parallel to the entries, so the first one is a placeholder for entry 0, which
  // the list leaves out. The related tag set above must not show either: the mark stays in the
  // page.
  state.quick = std::vector<QuickMark>{{}, {false, false}, {true, true}};
  EXPECT_EQ(BuildTagPage(Texts(), state),
            QStringLiteral("<style>td { width: 100%; }</style>Q(,1,,Untagged,1)(bold,2,checked,a&amp;b,2)Q|%s<!--Related-->"));
}

TEST(TagPage, LinksReadBack) {
  struct Case {
    const char* href;
    TagLink::Kind kind;
    int index;
  };
  // One # leads to an entry, two to a related tag, and nothing behind the prefix means no link.
  // The number is read from the leading digits: #12ab gives 12, #x gives 0, and a value too large
  // for int stops at 2147483647.
  const Case cases[] = {{"#5", TagLink::Entry, 5},  {"#x", TagLink::Entry, 0},      {"##3", TagLink::Related, 3},
                        {"##", TagLink::None, 0},   {"#", TagLink::None, 0},       {"", TagLink::None, 0},
                        {"5", TagLink::None, 0},    {"#12ab", TagLink::Entry, 12}, {"##x", TagLink::Related, 0},
                        {"#99999999999", TagLink::Entry, 2147483647}};
  for (const Case& c : cases) {
    const TagLink link = ParseTagHref(QString::fromLatin1(c.href));
    EXPECT_EQ(link.kind, c.kind) << c.href;
    EXPECT_EQ(link.index, c.index) << c.href;
  }
  EXPECT_EQ(DropIndexOfHref(QStringLiteral("#3")), 3);
  // Entry 0 takes no drop, and since unreadable digits count as 0, #x is turned down with it.
  for (const char* none : {"#0", "#x", "##3", "#", ""}) EXPECT_EQ(DropIndexOfHref(QString::fromLatin1(none)), std::nullopt) << none;
  EXPECT_EQ(QuickCheckOfHref(QStringLiteral("#q-1")), 1);
  EXPECT_EQ(QuickCheckOfHref(QStringLiteral("#q-12")), 12);
  for (const char* none : {"#q-", "#q-x", "#q-0", "#12", "#cancel"})
    EXPECT_EQ(QuickCheckOfHref(QString::fromLatin1(none)), std::nullopt) << none;
}

TEST(TagPage, CtrlTogglesTagsOnTopOfASelection) {
  struct Case {
    std::vector<int> current;
    int index;
    bool ctrl;
    std::vector<int> next;
  };
  // Indexes 0 and 1 never share a selection with tags, and the result is never empty: {2, 3} with
  // 3 toggled leaves {2}, but {3} with 3 toggled stays {3}.
  const Case cases[] = {
      {{2}, 3, true, {2, 3}},    // adds a second tag
      {{2, 3}, 3, true, {2}},    // removes it again
      {{3}, 3, true, {3}},       // the only selected tag stays
      {{2, 3}, 0, true, {0}},    // all items: always alone
      {{2, 3}, 1, true, {1}},    // untagged: always alone
      {{0}, 3, true, {3}},       // on top of all items: alone
      {{2, 3}, 4, false, {4}},   // without Ctrl: alone
      {{}, 4, true, {4}},
  };
  for (const Case& c : cases) EXPECT_EQ(NextTagSelection(c.current, c.index, c.ctrl), c.next) << c.index;
}

// The texts of the resource library keep the links and ids the view reads.
TEST(TagPage, ResourceTextsHoldTheLinksTheViewReads) {
  // The texts below come from this library, so the test stops here if it does not load.
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  TakeResourceInstance();
  const TagPageTexts texts = LoadTagPageTexts(ResourceInstance());
  // The fill replaces the first %s and leaves later ones as they are, so a second one in the page
  // text would end up visible to the user.
  EXPECT_EQ(texts.page.count(QStringLiteral("%s")), 1);
  EXPECT_TRUE(texts.page.contains(QStringLiteral("<!--Related-->")));
  EXPECT_TRUE(texts.page.contains(QStringLiteral("100%")));
  TagPageState state;
  state.entries = {{QStringLiteral("All items"), 3}, {QStringLiteral("Untagged"), 1}, {QStringLiteral("blue"), 2}, {QString(), 1}};
  state.related = {QStringLiteral("green")};
  const QString cloud = BuildTagPage(texts, state);
  for (const char* part : {"href=\"#0\"", "href=\"#2\"", ">blue<", "(no name)", "href=\"##0\"", ">green<", "class=\"size3\""})
    EXPECT_TRUE(cloud.contains(QString::fromLatin1(part))) << part;
  EXPECT_FALSE(cloud.contains(QStringLiteral("%s")));
  // Four marks for four entries. Entries 1 and 2 differ in their second flag.
  state.quick = std::vector<QuickMark>{{}, {true, true}, {true, false}, {}};
  const QString quick = BuildTagPage(texts, state);
  for (const char* part : {"href=\"#q-1\"", "href=\"#q-2\"", "check:checked", "href=\"#cancel\"", "row bold"})
    EXPECT_TRUE(quick.contains(QString::fromLatin1(part))) << part;
  // The quick list uses #q- links instead of entry links, so a click on a row cannot be read as
  // choosing an entry.
  EXPECT_FALSE(quick.contains(QStringLiteral("href=\"#0\"")));
}

}  // namespace
}  // namespace kestruneui
