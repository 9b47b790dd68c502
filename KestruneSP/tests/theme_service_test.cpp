// The theme service over a temp data folder: listing, selection, theme data,
// zoom, the icon cache and item pictures.
#include "../PictureCodec.h"
#include "platform/bstr.h"
#include "platform/ui/imagelist.h"
#include "theme_fixture.h"

namespace {

using sptest::NewItem;
using sptest::ThemeServiceTest;

// Reads the strings in place, without a copy per element. The array must be unlocked before it is
// destroyed, since SafeArrayDestroy refuses a locked one, and it cannot be used afterwards.
std::vector<std::u16string> Texts(SAFEARRAY* array) {
  std::vector<std::u16string> texts;
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  BSTR* elements = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
  for (LONG i = 0; i <= upper; ++i) texts.emplace_back(plat::BstrView(elements[i]));
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
  return texts;
}

std::vector<int> Numbers(SAFEARRAY* array) {
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  std::int32_t* elements = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
  // The upper bound is inclusive, hence the + 1; with -1 both ends meet and the vector is empty.
  std::vector<int> numbers(elements, elements + upper + 1);
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
  return numbers;
}

// LoadThemes succeeds when it finds a package file, even if none ends up in the list, and fails
// for a folder that does not exist. Callers therefore need the count as well as the result.
TEST(ThemeServiceFolder, NoPackagesMeansNothingToSelect) {
  sptest::PackageFolder folder;
  folder.Write("only-main.ktp", kestrunesp::PackFiles({{"main.xml", sptest::ToBytes("<kestrunepackage/>")}}));
  CQuorObject<kestrunesp::CKestruneTheme> theme(folder.Path(""));
  EXPECT_EQ(theme.LoadThemes(), S_OK);  // found a file, but it is not listed
  int count = -1;
  theme.GetThemeCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(theme.SelectTheme(u"only-main.ktp", 0), E_FAIL);
  CQuorObject<kestrunesp::CKestruneTheme> empty(folder.Path("missing"));
  EXPECT_EQ(empty.LoadThemes(), E_FAIL);
  EXPECT_EQ(empty.SelectTheme(u"test.ktp", 0), E_FAIL);
}

TEST_F(ThemeServiceTest, ListsPackagesAndSchemes) {
  ASSERT_EQ(Theme()->LoadThemes(), S_OK);
  int count = 0;
  Theme()->GetThemeCount(&count);
  ASSERT_EQ(count, 1);
  SAFEARRAY* info = nullptr;
  ASSERT_EQ(Theme()->GetThemeInfo(0, &info), S_OK);
  const auto texts = Texts(info);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[1], u"test.ktp");
  EXPECT_EQ(texts[2], u"Ann");
  EXPECT_EQ(texts[5], u"Test");
  // With one package only index 0 is valid, so -1 and 1 test both sides of the range.
  for (const int bad : {-1, 1}) EXPECT_EQ(Theme()->GetThemeInfo(bad, &info), E_FAIL);
  Theme()->GetTemplateCount(0, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Theme()->GetTemplateCount(1, &count), E_FAIL);

  SAFEARRAY *names = nullptr, *numbers = nullptr, *groups = nullptr;
  // The second argument is the scheme index: 1 picks the second scheme in main.xml, whose name "B"
  // comes back as the first text.
  ASSERT_EQ(Theme()->GetTemplateInfo(0, 1, &names, &numbers, &groups), S_OK);
  const auto schemeTexts = Texts(names);
  ASSERT_EQ(schemeTexts.size(), 11u);
  EXPECT_EQ(schemeTexts[0], u"B");
  EXPECT_EQ(schemeTexts[2], u"d.html");
  EXPECT_EQ(schemeTexts[7], u"bg.png");
  EXPECT_EQ(schemeTexts[8], u"label.png");
  // The first four numbers are the working cell size and spacing, the next four the same values as
  // the package states them, equal here because no zoom has been set. The last is the label
  // colour: #010203 is kept with red in the lowest byte, which gives 0x030201.
  EXPECT_EQ(Numbers(numbers), (std::vector<int>{40, 60, 10, 20, 40, 60, 10, 20, 0x030201}));
  EXPECT_EQ(Texts(groups), (std::vector<std::u16string>{u"Book", u"Disc"}));
  EXPECT_EQ(Theme()->GetTemplateInfo(0, 2, &names, &numbers, &groups), E_FAIL);
}

// A failed selection is not without effect. Scheme 1 was selected, yet after the refused calls the
// scheme reads -1, and icon requests fail until a selection succeeds again.
TEST_F(ThemeServiceTest, SelectionByExactNameAndSchemeInRange) {
  LoadAndSelect(1);
  // Package names are compared with letter case.
  EXPECT_EQ(Theme()->SelectTheme(u"TEST.ktp", 0), E_FAIL);
  EXPECT_EQ(Theme()->SelectTheme(u"test.ktp", 2), E_FAIL);
  EXPECT_EQ(Theme()->SelectTheme(u"test.ktp", -1), E_FAIL);
  const char16_t* name = nullptr;
  // The -5 cannot be mistaken for an answer, so it shows that both values were really written.
  int package = -5, scheme = -5;
  Theme()->GetCurrentTheme(&name, &package, &scheme);
  EXPECT_EQ(std::u16string(name), u"test.ktp");
  EXPECT_EQ(package, 0);  // kept from the last selection that succeeded
  EXPECT_EQ(scheme, -1);
  auto item = NewItem(1, u"A");
  int index = 0;
  EXPECT_EQ(Theme()->GenerateItemIcon(item.get(), 0, 0, &index), E_FAIL);  // nothing selected now
}

TEST_F(ThemeServiceTest, MemberBytesOfTheCurrentPackage) {
  void* data = nullptr;
  int size = 0;
  EXPECT_EQ(Theme()->GetThemeData(THEMEDATA_MEMBER, u"d.html", &data, &size), E_FAIL);
  LoadAndSelect();
  ASSERT_EQ(Theme()->GetThemeData(THEMEDATA_MEMBER, u"d.html", &data, &size), S_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)).substr(0, 3), "<p>");
  // A name that is not offered, be it main.xml or one in the wrong letter case, still returns S_OK
  // but with a null pointer and size 0. Callers must look at the data, not only at the result.
  for (const char16_t* missing : {u"main.xml", u"D.html"}) {
    // Cleared each time, as the pointer would otherwise still hold the bytes of d.html and hide a
    // call that writes nothing.
    data = nullptr;
    size = 0;
    EXPECT_EQ(Theme()->GetThemeData(THEMEDATA_MEMBER, missing, &data, &size), S_OK);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(Theme()->GetThemeData(7, u"d.html", &data, &size), E_FAIL);
}

// One zoom with what it should give: the four working numbers, then the sizes of the rendering
// picture, the background and an item icon.
struct ZoomCase {
  int zoom;
  std::vector<int> working;
  QSize rendering, background, icon;
};

// Zoom 200 is the package's own size, so cells scale by zoom / 200: 150 turns 40, 60, 10, 20 into
// 30, 45, 7.5 rounded to 8, and 15. Zooms 4 and 401 are not applied and give the values of 200.
// The background follows another scale, 80 x 40 at 100 and 120 x 60 at 150, but keeps its 2:1
// shape.
TEST_F(ThemeServiceTest, ZoomRescalesWorkingValuesAndPictures) {
  LoadAndSelect();
  const ZoomCase cases[] = {
      {200, {40, 60, 10, 20}, {40, 60}, {100, 50}, {40, 60}},
      {100, {20, 30, 5, 10}, {20, 30}, {80, 40}, {20, 30}},
      {4, {40, 60, 10, 20}, {40, 60}, {100, 50}, {40, 60}},
      {401, {40, 60, 10, 20}, {40, 60}, {100, 50}, {40, 60}},
      {150, {30, 45, 8, 15}, {30, 45}, {120, 60}, {30, 45}},
  };
  // The order matters: the full size at zoom 4 right after the halved values of 100 shows that
  // scaling starts from the package's numbers and not from the last result.
  for (const ZoomCase& c : cases) {
    ASSERT_EQ(Theme()->PrepareShelfImages(c.zoom), S_OK);
    SAFEARRAY *names = nullptr, *numbers = nullptr, *groups = nullptr;
    Theme()->GetTemplateInfo(0, 0, &names, &numbers, &groups);
    SafeArrayDestroy(names);
    SafeArrayDestroy(groups);
    const auto values = Numbers(numbers);
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 4), c.working) << c.zoom;
    // The stated values must stay the same at whatever zoom, since the working ones are derived
    // from them.
    EXPECT_EQ(std::vector<int>(values.begin() + 4, values.begin() + 8), (std::vector<int>{40, 60, 10, 20}));
    void* picture = nullptr;
    // For the pictures the call yields a pointer to a QImage, which is read here and not freed,
    // and the size pointer may be null.
    Theme()->GetThemeData(THEMEDATA_RENDERING, nullptr, &picture, nullptr);
    EXPECT_EQ(static_cast<const QImage*>(picture)->size(), c.rendering) << c.zoom;
    Theme()->GetThemeData(THEMEDATA_BACKGROUND, nullptr, &picture, nullptr);
    EXPECT_EQ(static_cast<const QImage*>(picture)->size(), c.background) << c.zoom;
    auto item = NewItem(1, u"A");
    int index = -1;
    ASSERT_EQ(Theme()->GenerateItemIcon(item.get(), 0, 0, &index), S_OK);
    HIMAGELIST icons = nullptr;
    Theme()->GetIconImageList(&icons);
    EXPECT_EQ(icons->Image(index)->size(), c.icon) << c.zoom;
  }
}

// The last number passed to GenerateItemIcon chooses the mode: 1 only looks for a current icon and
// fails if there is none, 0 makes one when needed. Indexes given out earlier must stay valid for
// the items that use them, so a stale icon is redrawn in its slot and not appended.
TEST_F(ThemeServiceTest, IconsKeepTheirIndexAcrossStaleness) {
  LoadAndSelect();
  HIMAGELIST icons = nullptr;
  Theme()->GetIconImageList(&icons);
  EXPECT_EQ(icons->Count(), 1);  // the rendering picture at index 0
  auto a = NewItem(1, u"A");
  auto b = NewItem(2, u"B");
  int index = -1;
  EXPECT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 1, &index), E_FAIL);
  ASSERT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 0, &index), S_OK);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(Theme()->GenerateItemIcon(b.get(), 0, 0, &index), S_OK);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 1, &index), S_OK);
  EXPECT_EQ(index, 1);

  const std::int64_t onlyB[] = {2};
  // Only the ids listed become stale: A is still found by a look-up, B is not.
  Theme()->ReleaseItemIcons(onlyB, 1);
  EXPECT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 1, &index), S_OK);
  EXPECT_EQ(Theme()->GenerateItemIcon(b.get(), 0, 1, &index), E_FAIL);

  // A null list with count 0 makes the icons of both items stale.
  Theme()->ReleaseItemIcons(nullptr, 0);
  a->SetInt(KFIELD_STATUS, 2);  // the new picture carries a ribbon
  // Copied before the redraw, because slot 1 is about to receive the new picture.
  const QImage before = *icons->Image(1);
  ASSERT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 0, &index), S_OK);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(Theme()->GenerateItemIcon(b.get(), 0, 0, &index), S_OK);
  EXPECT_EQ(index, 2);
  // Still three pictures, the rendering one and two icons: remaking them added no slot.
  EXPECT_EQ(icons->Count(), 3);
  EXPECT_NE(*icons->Image(1), before);

  ASSERT_EQ(Theme()->PrepareShelfImages(100), S_OK);  // a new zoom starts the cache again
  // The list fetched at the start is still the one in use after the zoom; it was emptied down to
  // the rendering picture, so item indexes from before no longer hold.
  EXPECT_EQ(icons->Count(), 1);
  EXPECT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 1, &index), E_FAIL);
}

// A list reloaded after another desk renamed an item brings the new title:
// the icon that shows the old one is made again, in its own slot.
TEST_F(ThemeServiceTest, IconWithAnOldTitleIsMadeAgain) {
  LoadAndSelect();
  HIMAGELIST icons = nullptr;
  Theme()->GetIconImageList(&icons);
  auto a = NewItem(1, u"Old title");
  int index = -1;
  ASSERT_EQ(Theme()->GenerateItemIcon(a.get(), 0, 0, &index), S_OK);
  const QImage before = *icons->Image(index);
  auto renamed = NewItem(1, u"New title");
  // The id is the same, so this failure shows that a look-up compares the title too.
  EXPECT_EQ(Theme()->GenerateItemIcon(renamed.get(), 0, 1, &index), E_FAIL);
  ASSERT_EQ(Theme()->GenerateItemIcon(renamed.get(), 0, 0, &index), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_NE(*icons->Image(1), before);
  EXPECT_EQ(Theme()->GenerateItemIcon(renamed.get(), 0, 1, &index), S_OK);
}

// The item list shows titles in their sort form, the article behind: an
// icon made from the stored title is found by the list's record all the same
// (before, such items stayed empty placeholders for good), and a title that
// is no form of it still asks for a new icon.
TEST_F(ThemeServiceTest, ListRecordsWithSortFormTitlesFindTheirIcons) {
  LoadAndSelect();
  // In the first pair the article "A" moves behind a comma and the title counts as the same. The
  // fourth has lost its article and the fifth also some of its words, so both must miss.
  struct Case {
    const char16_t* stored;
    const char16_t* listed;
    HRESULT found;
  } cases[] = {{u"A Sea of Quiet Harbours", u"Sea of Quiet Harbours, A", S_OK},
               {u"The Lighthouse at Kerrow", u"Lighthouse at Kerrow, The", S_OK},
               {u"Emma", u"Emma", S_OK},
               {u"The Lighthouse at Kerrow", u"Lighthouse at Kerrow", E_FAIL},
               {u"The Lighthouse at Kerrow", u"Kerrow, The", E_FAIL}};
  std::int64_t id = 100;
  for (const Case& c : cases) {
    // A fresh id for each pair keeps an icon made for an earlier one from answering the look-up.
    auto stored = NewItem(++id, c.stored);
    int made = -1;
    ASSERT_EQ(Theme()->GenerateItemIcon(stored.get(), 0, 0, &made), S_OK);
    auto listed = NewItem(id, c.listed);
    int found = -1;
    EXPECT_EQ(Theme()->GenerateItemIcon(listed.get(), 0, 1, &found), c.found) << QString::fromUtf16(c.listed).toStdString();
    if (c.found == S_OK) {
      EXPECT_EQ(found, made);
    }
  }
}

// Gives a null image when rendering fails, so a test can check for failure and for size on the
// same value. The encoded bytes belong to the caller and are freed after decoding.
QImage RenderPicture(IKestruneTheme* theme, IKestruneRecord* item, int crop, int width, int format = ITEMPICTURE_PNG) {
  BYTE* bytes = nullptr;
  int size = 0;
  if (FAILED(theme->RenderItemPicture(item, format, nullptr, crop, width, 0, &bytes, &size))) return {};
  const QImage picture = kestrunesp::DecodePicture({bytes, static_cast<std::size_t>(size)});
  CoTaskMemFree(bytes);
  return picture;
}

TEST_F(ThemeServiceTest, ItemPictureSizesAndRoundTrip) {
  auto item = NewItem(1, u"A");
  EXPECT_TRUE(RenderPicture(Theme(), item.get(), 0, 0).isNull());  // nothing selected
  LoadAndSelect();
  // Picture form: the frame doubled (80 x 120) with the window doubled.
  EXPECT_EQ(RenderPicture(Theme(), item.get(), 0, 0).size(), QSize(80, 120));
  // The width is an upper limit, not a target: 120 leaves the 80 pixel picture as it is, while 40
  // halves it to 40 x 60. Zero sets no limit.
  EXPECT_EQ(RenderPicture(Theme(), item.get(), 0, 120).size(), QSize(80, 120));
  EXPECT_EQ(RenderPicture(Theme(), item.get(), 0, 40).size(), QSize(40, 60));
  EXPECT_EQ(RenderPicture(Theme(), item.get(), 0, 0, ITEMPICTURE_BMP).size(), QSize(80, 120));
  BYTE* bytes = nullptr;
  int size = 0;
  // A format number other than the two picture formats used above is refused.
  EXPECT_EQ(Theme()->RenderItemPicture(item.get(), 2, nullptr, 0, 0, 0, &bytes, &size), E_FAIL);

  // A wide picture in the autosizing group leaves transparent rows on top, which the crop removes.
  sptest::AttachPicture(item.get(), sptest::Solid(120, 20, qRgba(0, 255, 0, 255)));
  item->SetString(KFIELD_GROUP, u"book");
  const QImage whole = RenderPicture(Theme(), item.get(), 0, 0);
  const QImage cropped = RenderPicture(Theme(), item.get(), 1, 0);
  ASSERT_EQ(whole.size(), QSize(80, 120));
  // The shortened frame stands at the bottom of the 80 x 120 picture, in its last 30 rows. Row 2
  // is therefore empty, and row 100 is where the green window begins.
  EXPECT_EQ(qAlpha(whole.pixel(40, 2)), 0);
  EXPECT_GT(qGreen(whole.pixel(40, 100)), 240);
  EXPECT_EQ(qRed(whole.pixel(40, 100)), 0);
  // The bands are the frame's 5 pixel borders doubled, 10 rows above and 10 below, so 10 + 10 + 10
  // = 30.
  EXPECT_EQ(cropped.size(), QSize(80, 30));  // the window (10) shortened to 60 / 6 = 10 rows, plus the bands
  // The same item in the group that does not autosize fills the window.
  item->SetString(KFIELD_GROUP, u"Disc");
  // Without autosize the frame keeps its full height, so cropping finds no empty rows to remove.
  EXPECT_EQ(RenderPicture(Theme(), item.get(), 1, 0).size(), QSize(80, 120));
}

}  // namespace
