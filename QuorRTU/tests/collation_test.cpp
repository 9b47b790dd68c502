// Sort names of persons and titles.
#include "IStringCollation.h"
#include "rtu_fixture.h"

namespace {

struct Case {
  const char16_t* text;
  int flags;
  const char16_t* sorted;  // null: not converted (E_FAIL)
};

void Check(IStringCollation* collation, bool person, const Case& c) {
  plat::BstrHolder sorted;
  const HRESULT hr = person ? collation->GetPersonSortName(c.text, sorted.out(), c.flags)
                            : collation->GetTitleSortName(c.text, sorted.out(), c.flags);
  const std::string trace = (c.text ? Utf8(c.text) : "null") + " flags " + std::to_string(c.flags);
  if (c.sorted) {
    EXPECT_EQ(hr, S_OK) << trace;
    EXPECT_EQ(sorted.view(), std::u16string_view(c.sorted)) << trace;
  } else {
    EXPECT_EQ(hr, E_FAIL) << trace;
    EXPECT_EQ(sorted.get(), nullptr) << trace;
  }
}

class Collation : public testing::Test {
protected:
  ScopedLocale locale{"en_US"};
  Created<IStringCollation> collation{u"IStringCollation"};
  void SetUp() override { ASSERT_NE(collation.get(), nullptr); }
};

TEST_F(Collation, MovesLeadingArticlesBehind) {
  const Case cases[] = {
      {u"The Long Road", 2, u"Long Road, The"},
      {u"the long road", 2, u"Long road, The"},
      {u"An Apple", 2, u"Apple, An"},
      {u"A Day", 3, u"Day, A"},
      {u"A", 2, nullptr},
      {u"The", 2, nullptr},
      {u"The ", 2, nullptr},
      {u"Road, The", 2, nullptr},
      {u"Theory", 2, nullptr},
      {u"The Long Road", 1, nullptr},
      {u"Die Reise", 2, nullptr},
      {nullptr, 2, nullptr},
  };
  for (const Case& c : cases) Check(collation.get(), false, c);
}

TEST_F(Collation, InvertsPersonNames) {
  const Case cases[] = {
      {u"John Smith", 1, u"Smith, John"},
      {u"JOHN SMITH", 1, u"Smith, John"},
      {u"john smith", 1, u"Smith, John"},
      {u"JoHn SmItH", 1, u"SmItH, JoHn"},
      {u"Mary-Ann Cole", 1, u"Cole, Mary-Ann"},
      {u"Karl van Holt", 1, u"Holt, Karl van"},
      {u"John Smith Jr.", 1, u"Smith, John Jr."},
      {u"J.R. Holt", 1, u"Holt, J.R."},
      {u"Tom of Ely", 1, u"Ely, Tom of"},
      {u"Red_Sky_Band", 1, u"Red Sky Band"},
      {u"JOHN  SMITH", 1, u"smith, John "},
      {u"The Long Road", 1, u"Road, The Long"},
      {u"The Long Road", 3, u"Long Road, The"},
      {u"Northern Band", 1, nullptr},
      {u"Band of Gold", 1, nullptr},
      {u"Seven Seas", 1, nullptr},
      {u"Smith, John", 1, nullptr},
      {u"Sky & Sea", 1, nullptr},
      {u"Mix 2000", 1, nullptr},
      {u"Madonna", 1, nullptr},
      {u"John Smith", 2, nullptr},
      {u"J", 1, nullptr},
  };
  for (const Case& c : cases) Check(collation.get(), true, c);
}

TEST_F(Collation, WorksLineByLine) {
  const Case cases[] = {
      {u"John Smith\r\nAnna Berg", 1, u"Smith, John\r\nBerg, Anna"},
      {u"John Smith\r\n\r\nAnna Berg", 1, u"Smith, John\r\nBerg, Anna"},
      {u"John Smith\nSeven Seas", 1, u"Smith, John\nSeven Seas"},
      {u"Madonna\r\nSeven Seas", 1, nullptr},
      {u"\r\n\r\n", 1, nullptr},
      {u"", 1, nullptr},
      {u"The Wall\nA Day", 3, u"Wall, The\nDay, A"},
  };
  for (const Case& c : cases) Check(collation.get(), true, c);
}

TEST(CollationGerman, KnowsGermanArticlesOnlyForGermanUsers) {
  {
    ScopedLocale locale("de_DE");
    Created<IStringCollation> german(u"IStringCollation");
    ASSERT_NE(german.get(), nullptr);
    Check(german.get(), false, {u"Die Reise", 2, u"Reise, Die"});
    Check(german.get(), false, {u"Eine Nacht", 2, u"Nacht, Eine"});
    Check(german.get(), false, {u"The Wall", 2, u"Wall, The"});
  }
  ScopedLocale locale("en_GB");
  Created<IStringCollation> english(u"IStringCollation");
  ASSERT_NE(english.get(), nullptr);
  Check(english.get(), false, {u"Die Reise", 2, nullptr});
  Check(english.get(), false, {u"Eine Nacht", 2, nullptr});
}

}  // namespace
