// The recommended web-store categories.
#include <gtest/gtest.h>

#include "import/Recommendations.h"

namespace kestruneui {
namespace {

TEST(RecommendationTest, CommandsNameTheirNode) {
  const RecommendedCategory* books = FindRecommendedCategory(40168);
  ASSERT_NE(books, nullptr);
  EXPECT_EQ(std::u16string_view(books->browseNode), u"45");
  EXPECT_EQ(std::u16string_view(books->searchIndex), u"Books");
  EXPECT_EQ(books->site, 0);
  const RecommendedCategory* games = FindRecommendedCategory(40225);
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(std::u16string_view(games->browseNode), u"530490");
  EXPECT_EQ(std::u16string_view(games->searchIndex), u"VideoGames");
  EXPECT_EQ(games->site, 5);
}

// Checks both edges of the range, 40165 and 40226, and the gaps within it.
TEST(RecommendationTest, GapsAndOutsideTheRangeHaveNoRow) {
  for (int command : {0, 40165, 40169, 40170, 40171, 40188, 40189, 40190, 40191, 40226})
    EXPECT_EQ(FindRecommendedCategory(command), nullptr) << command;
  int rows = 0;
  // The range holds 60 commands and the list above names 7 gaps inside it, which leaves 53 rows.
  // Each comparison adds 0 or 1, so one more gap, or a gap that gains a row, changes the sum.
  for (int command = 40166; command <= 40225; ++command) rows += FindRecommendedCategory(command) != nullptr;
  EXPECT_EQ(rows, 53);
}

}  // namespace
}  // namespace kestruneui
