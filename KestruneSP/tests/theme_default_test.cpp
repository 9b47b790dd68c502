// The component as the program creates it, with the default theme installed
// beside the program.
#include <gtest/gtest.h>

#include <cctype>

#include "../PictureCodec.h"
#include "IKestruneTheme.h"
#include "platform/bstr.h"
#include "sp_environment.h"
#include "theme_fixture.h"

namespace {

using sptest::RootPtr;

// A failed creation is only recorded here and the pointer comes back null, so callers assert on it
// before the first use.
RootPtr<IKestruneTheme> CreateTheme() {
  IKestruneTheme* theme = nullptr;
  EXPECT_EQ(QuorCreate(u"KestruneSP", u"IKestruneTheme", &theme), S_OK);
  return RootPtr<IKestruneTheme>(theme);
}

// Consumes the array: SafeArrayGetElement hands out a copy of the string, which is freed once it
// is in the vector, and the array itself is destroyed at the end. An upper bound of -1 gives an
// empty vector.
std::vector<std::u16string> TakeTexts(SAFEARRAY* array) {
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  std::vector<std::u16string> texts;
  for (LONG i = 0; i <= upper; ++i) {
    BSTR text = nullptr;
    SafeArrayGetElement(array, &i, &text);
    texts.emplace_back(plat::BstrView(text));
    SysFreeString(text);
  }
  SafeArrayDestroy(array);
  return texts;
}

// An attribute such as ` onclick=` anywhere in the page, in any letter case.
bool HasEventHandler(std::string page) {
  // The page came in by value, so folding it to lower case leaves the caller's text as it was.
  for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // In ` onclick =` the match stands on "on", `end` runs over "click" and then over the space, and
  // the '=' found there makes it a handler. The "on" in "button" is passed over because a 't'
  // stands before it.
  for (std::size_t at = page.find("on"); at != std::string::npos; at = page.find("on", at + 2)) {
    // Testing for position 0 first keeps `at - 1` inside the string.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(page[at - 1]))) continue;
    std::size_t end = at + 2;
    while (end < page.size() && std::isalpha(static_cast<unsigned char>(page[end]))) ++end;
    while (end < page.size() && std::isspace(static_cast<unsigned char>(page[end]))) ++end;
    // `end > at + 2` asks for something between "on" and the '=', so a plain `on=` does not count.
    if (end > at + 2 && end < page.size() && page[end] == '=') return true;
  }
  return false;
}

// The result code does not tell whether an object was made: a wrong interface name also gives S_OK
// and leaves the caller's pointer as it was. The 1 put in beforehand shows that nothing was
// written, and it is why CreateTheme starts from null and its users test the pointer.
TEST(KestruneSPFactory, AnswersOnlyItsInterfaces) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(QuorCreateInstance(u"KestruneSP", u"IKestruneThemes", &object), S_OK);  // the factory's own answer is not passed on
  EXPECT_EQ(object, reinterpret_cast<void*>(1));
  auto theme = CreateTheme();
  ASSERT_TRUE(theme);
}

class DefaultTheme : public ::testing::Test {
protected:
  // Loading comes before selecting, because a theme is chosen from the loaded list. A fatal
  // failure here makes GoogleTest skip the test body, so the tests can rely on a selected theme.
  void SetUp() override {
    ASSERT_TRUE(m_theme);
    ASSERT_EQ(m_theme->LoadThemes(), S_OK);
    ASSERT_EQ(m_theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0), S_OK);
  }
  // GoogleTest builds a new fixture for each test, so selections and cached icons do not carry
  // over from one test to the next.
  RootPtr<IKestruneTheme> m_theme = CreateTheme();
};

TEST_F(DefaultTheme, EveryTemplateSlotHoldsASafeTemplate) {
  SAFEARRAY *texts = nullptr, *numbers = nullptr, *groups = nullptr;
  ASSERT_EQ(m_theme->GetTemplateInfo(0, 0, &texts, &numbers, &groups), S_OK);
  SafeArrayDestroy(numbers);
  const auto names = TakeTexts(texts);
  EXPECT_FALSE(TakeTexts(groups).empty());
  // These positions of the text array hold template file names. Positions 7 and 8 name pictures
  // and get only a size check further down.
  for (const std::size_t slot : {2u, 3u, 4u, 5u, 6u, 9u, 10u}) {
    void* data = nullptr;
    int size = 0;
    ASSERT_EQ(m_theme->GetThemeData(THEMEDATA_MEMBER, names[slot].c_str(), &data, &size), S_OK);
    ASSERT_GT(size, 0) << plat::Utf16ToUtf8(names[slot]);
    // The member comes as bytes with a length, so the string is built from both and does not count
    // on a closing zero.
    const std::string page(static_cast<const char*>(data), static_cast<std::size_t>(size));
    EXPECT_NE(page.find("<!--Define:ItemBlockBegin-->"), std::string::npos);
    EXPECT_NE(page.find("<!--Define:ItemBlockEnd-->"), std::string::npos);
    EXPECT_FALSE(HasEventHandler(page)) << plat::Utf16ToUtf8(names[slot]);
    EXPECT_EQ(page.find("javascript:"), std::string::npos);
    EXPECT_EQ(page.find("JavaScript:"), std::string::npos);
  }
  for (const std::size_t picture : {7u, 8u}) {
    void* data = nullptr;
    int size = 0;
    m_theme->GetThemeData(THEMEDATA_MEMBER, names[picture].c_str(), &data, &size);
    EXPECT_GT(size, 0);
  }
}

TEST_F(DefaultTheme, RendersPagesAndPicturesOfEveryGroup) {
  auto item = sptest::NewItem(42, u"<b>\"Moby\" Dick</b>");
  IKestruneRecord* records[] = {item.get()};
  char* html = nullptr;
  ASSERT_EQ(m_theme->RenderTemplate(records, 1, TEMPLATEKIND_DETAIL, &html), S_OK);
  const std::string page = sptest::TakeText(html);
  EXPECT_NE(page.find("&lt;b&gt;&#34;Moby&#34; Dick&lt;/b&gt;"), std::string::npos);
  // This holds only while the default detail template has no plain <b> tag of its own; adding one
  // would fail the test although the title is still escaped.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  for (const TEMPLATEKIND kind : {TEMPLATEKIND_IMPORTRESULT, TEMPLATEKIND_PLAYMUSIC, TEMPLATEKIND_PLAYVIDEO}) {
    ASSERT_EQ(m_theme->RenderTemplate(records, 1, kind, &html), S_OK) << kind;
    CoTaskMemFree(html);
  }
  // "Unknown" stands for a group name the theme need not know; it must still give a picture of the
  // requested width and an icon.
  for (const char16_t* group : {u"Book", u"Music", u"DVD", u"Video Games", u"Software", u"Unknown"}) {
    item->SetString(KFIELD_GROUP, group);
    BYTE* bytes = nullptr;
    int size = 0;
    ASSERT_EQ(m_theme->RenderItemPicture(item.get(), ITEMPICTURE_PNG, nullptr, 1, 120, 0, &bytes, &size), S_OK);
    const QImage picture = kestrunesp::DecodePicture({bytes, static_cast<std::size_t>(size)});
    CoTaskMemFree(bytes);
    EXPECT_EQ(picture.width(), 120) << plat::Utf16ToUtf8(group);
    int index = -1;
    EXPECT_EQ(m_theme->GenerateItemIcon(item.get(), 0, 0, &index), S_OK);
  }
}

// A cover is shown whole and in its own proportion in every picture style,
// also in the first one that items without a style take: a square disc cover
// never becomes a portrait book.
TEST_F(DefaultTheme, CoversKeepTheirProportionInEveryGroup) {
  auto item = sptest::NewItem(43, u"Harbours");
  for (const QSize cover : {QSize(300, 300), QSize(400, 200), QSize(200, 300)}) {
    // Solid blue lets the cover be found again in the finished picture by colour alone, whatever
    // frame is drawn round it.
    sptest::AttachPicture(item.get(), sptest::Solid(cover.width(), cover.height(), qRgba(0, 0, 255, 255)));
    for (const char16_t* group : {u"", u"Book", u"Music", u"DVD", u"Video Games", u"Software"}) {
      item->SetString(KFIELD_GROUP, group);
      BYTE* bytes = nullptr;
      int size = 0;
      ASSERT_EQ(m_theme->RenderItemPicture(item.get(), ITEMPICTURE_PNG, nullptr, 0, 0, 0, &bytes, &size), S_OK);
      const QImage picture = kestrunesp::DecodePicture({bytes, static_cast<std::size_t>(size)});
      CoTaskMemFree(bytes);
      // An empty QRect united with a pixel gives that pixel, so the rectangle grows into the
      // bounding box of the blue pixels. A frame with strong blue of its own would widen the box
      // and spoil the measurement.
      QRect blue;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
          const QRgb pixel = picture.pixel(x, y);
          if (qBlue(pixel) > 200 && qRed(pixel) < 40 && qGreen(pixel) < 40) blue |= QRect(x, y, 1, 1);
        }
      ASSERT_FALSE(blue.isEmpty()) << plat::Utf16ToUtf8(group);
      // The window's frame may hide an edge of a few pixels.
      const double shown = static_cast<double>(blue.width()) / blue.height();
      const double wanted = static_cast<double>(cover.width()) / cover.height();
      // The tolerance is relative: a 400 x 200 cover has the ratio 2.0 and passes from 1.8 to 2.2,
      // a 200 x 300 one has 0.667 and passes from about 0.6 to 0.733.
      EXPECT_NEAR(shown, wanted, 0.1 * wanted)
          << plat::Utf16ToUtf8(group) << " " << cover.width() << "x" << cover.height() << " shown as " << blue.width()
          << "x" << blue.height();
    }
  }
}

}  // namespace
