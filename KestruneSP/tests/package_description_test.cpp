// "main.xml": package information and theme schemes.
#include <functional>

#include "package_fixture.h"

namespace {

using kestrunesp::CThemePackage;
using kestrunesp::THEMEDESC;
using sptest::ToBytes;

// The folder is static, so every call overwrites the same d.ktp and the file stays in place after
// the return; LoadingTwiceGivesTheSameSchemes relies on that when it loads again. Each package
// holds main.xml and one extra member x, and that test expects a member count of 1, so main.xml is
// not counted.
std::unique_ptr<CThemePackage> ReadDescription(const std::string& mainXml, HRESULT* hr = nullptr) {
  static sptest::PackageFolder folder;
  const auto path = folder.Write("d.ktp", kestrunesp::PackFiles({{"main.xml", ToBytes(mainXml)}, {"x", ToBytes("x")}}));
  return sptest::ReadPackage(path, hr);
}

// The attributes go in verbatim, so a case can vary the spelling of attribute names or leave out
// the name T.
std::string Theme(const std::string& inner, const std::string& attributes = "name=\"T\"") {
  return "<kestrunepackage><theme " + attributes + ">" + inner + "</theme></kestrunepackage>";
}

struct DescriptionCase {
  const char* name;
  std::string xml;
  std::function<void(const CThemePackage&)> check;
};

// Each check is run on a package that has already been loaded, also when that load failed.
const DescriptionCase kCases[] = {
    {"package information, text of every descendant",
     "<kestrunepackage><info><author>Ann <b>Lee</b></author><email>a@b.c</email><url>http://x</url>"
     "<name>Pack</name><description><![CDATA[One]]> two</description></info></kestrunepackage>",
     [](const CThemePackage& p) {
       // The text of the nested element is joined in document order: "Ann " plus "Lee".
       EXPECT_EQ(p.Author(), u"Ann Lee");
       EXPECT_EQ(p.Email(), u"a@b.c");
       EXPECT_EQ(p.Url(), u"http://x");
       EXPECT_EQ(p.Name(), u"Pack");
       // A CDATA section counts as ordinary text, and the blank after it is kept: "One" plus "
       // two".
       EXPECT_EQ(p.Description(), u"One two");
       EXPECT_EQ(p.SchemeCount(), 0u);
     }},
    {"element paths are case-sensitive",
     "<kestrunepackage><Info><name>Pack</name></Info><Theme name=\"x\"><virtualshelf/></Theme></kestrunepackage>",
     [](const CThemePackage& p) {
       // Info and Theme do not match info and theme, so both elements are treated as absent,
       // without an error in the other fields. Attribute names are looser, as the next case shows
       // with NAME and FILE.
       EXPECT_EQ(p.Name(), u"");
       EXPECT_EQ(p.SchemeCount(), 0u);
     }},
    {"templates: modes without regard to case, unknown and one-attribute details ignored, later wins",
     Theme("<templates><detail file=\"g.html\" mode=\"Gallery\"/><detail file=\"x.html\" mode=\"other\"/>"
           "<detail file=\"only.html\"/><detail FILE=\"d1.html\" MODE=\"detail\"/>"
           "<detail file=\"d2.html\" mode=\"DETAIL\"/><detail file=\"p.html\" mode=\"playvideo\"/></templates>"
           "<virtualshelf/>",
           "NAME=\"Scheme\" Screenshot=\"s.png\""),
     [](const CThemePackage& p) {
       ASSERT_EQ(p.SchemeCount(), 1u);
       const THEMEDESC& t = p.Scheme(0);
       EXPECT_EQ(t.name, u"Scheme");
       EXPECT_EQ(t.screenshot, u"s.png");
       // Gallery, DETAIL and playvideo each find their slot whatever their case. The detail slot
       // is filled twice, d1.html and then d2.html, and keeps the second; a mode that no element
       // names keeps an empty string.
       EXPECT_EQ(t.templates[kestrunesp::TEMPLATE_GALLERY], u"g.html");
       EXPECT_EQ(t.templates[kestrunesp::TEMPLATE_DETAIL], u"d2.html");
       EXPECT_EQ(t.templates[kestrunesp::TEMPLATE_PLAYVIDEO], u"p.html");
       EXPECT_EQ(t.templates[kestrunesp::TEMPLATE_DETAILMULTI], u"");
     }},
    {"cell numbers: trailing letters, blanks and signs, empty keeps 0",
     Theme("<virtualshelf background=\"bg.png\" uwidth=\"120px\" uheight=\"\" uhspace=\"  -7\" uvspace=\"+9x1\"/>"),
     [](const CThemePackage& p) {
       const THEMEDESC& t = p.Scheme(0);
       EXPECT_EQ(t.background, u"bg.png");
       // Reading stops at the first character that is no digit: "120px" gives 120 and "+9x1" gives
       // 9. Leading blanks and a sign are accepted, so "  -7" gives -7.
       EXPECT_EQ(t.baseCell.width, 120);
       EXPECT_EQ(t.baseCell.height, 0);
       EXPECT_EQ(t.baseCell.hspace, -7);
       EXPECT_EQ(t.baseCell.vspace, 9);
       // After loading, the working cell equals the base cell.
       EXPECT_EQ(t.cell.width, 120);
     }},
    {"params: rendering and level label with colour, names without regard to case",
     Theme("<virtualshelf/><virtualshelf><param name=\"rendering\" image=\"r.png\"/>"
           "<param NAME=\"LevelLabel\" image=\"l.png\" textcolor=\"#102030\"/><param name=\"other\" image=\"o\"/>"
           "</virtualshelf>"),
     [](const CThemePackage& p) {
       // The first shelf is empty and the params stand in the second, so the reader has to look
       // through both shelves.
       const THEMEDESC& t = p.Scheme(0);
       EXPECT_EQ(t.rendering, u"r.png");
       EXPECT_EQ(t.levelLabel, u"l.png");
       // RGB puts red in the lowest byte, so #102030 must become 0x302010; a plain hex conversion
       // of the text would swap red and blue.
       EXPECT_EQ(t.labelColour, RGB(0x10, 0x20, 0x30));
     }},
    {"no level label: colour 0 and no picture",
     Theme("<virtualshelf><param name=\"Rendering\" image=\"r.png\"/></virtualshelf>"),
     [](const CThemePackage& p) {
       EXPECT_EQ(p.Scheme(0).labelColour, 0u);
       EXPECT_EQ(p.Scheme(0).levelLabel, u"");
     }},
    {"groups start from the defaults, from every virtual shelf",
     Theme("<virtualshelf><group name=\"Book\" image=\"b.png\" content=\"c.png\" autosize=\"TRUE\" olx=\"3\" oly=\"4\" "
           "olwidth=\"50\" olheight=\"60\"/><group name=\"Disc\" oly=\"5\"/></virtualshelf>"
           "<virtualshelf><group name=\"Game\" autosize=\"yes\"/></virtualshelf>"),
     [](const CThemePackage& p) {
       const THEMEDESC& t = p.Scheme(0);
       // Two groups of the first shelf and one of the second land in one list, in document order.
       ASSERT_EQ(t.groups.size(), 3u);
       EXPECT_EQ(t.groups[0].name, u"Book");
       EXPECT_EQ(t.groups[0].image, u"b.png");
       EXPECT_EQ(t.groups[0].content, u"c.png");
       EXPECT_TRUE(t.groups[0].autosize);
       // The rectangle is held twice, as baseWindow and window, and loading fills both; one field
       // of each is checked here.
       EXPECT_EQ(t.groups[0].baseWindow.width, 50);
       EXPECT_EQ(t.groups[0].window.height, 60);
       // Book set olx to 3, Disc sets only oly. A left edge of 0 shows that no value is carried
       // over from the group before.
       EXPECT_EQ(t.groups[1].window.left, 0);
       EXPECT_EQ(t.groups[1].window.top, 5);
       EXPECT_FALSE(t.groups[1].autosize);
       EXPECT_EQ(t.groups[2].name, u"Game");
       // "TRUE" switches autosize on, "yes" does not.
       EXPECT_FALSE(t.groups[2].autosize);
     }},
    {"a theme without a virtual shelf stops the reading",
     "<kestrunepackage><theme name=\"A\"><virtualshelf/></theme><theme name=\"B\"/>"
     "<theme name=\"C\"><virtualshelf/></theme></kestrunepackage>",
     [](const CThemePackage& p) {
       // B has no shelf and ends the loop, so C is never reached although it is complete. A, read
       // before the stop, is kept.
       ASSERT_EQ(p.SchemeCount(), 1u);
       EXPECT_EQ(p.Scheme(0).name, u"A");
     }},
    {"description that does not parse",
     "<kestrunepackage><info><name>Pack</name></info><theme name=\"A\"><virtualshelf/></theme>",
     [](const CThemePackage& p) {
       // The root element is not closed. Nothing is taken over, not even the info block that is
       // complete in itself.
       EXPECT_EQ(p.Name(), u"");
       EXPECT_EQ(p.SchemeCount(), 0u);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DescriptionCase. It gives failures a readable name, since the test names carry just the index.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, ReadsTheSchemes) {
  auto package = ReadDescription(GetParam().xml);
  GetParam().check(*package);
}

// GoogleTest allows only letters, digits and underscores in parameter names, so the case names
// with their blanks and colons cannot be used.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DescriptionTest, ThemeWithoutShelfAnswersFail) {
  HRESULT hr = S_OK;
  ReadDescription(Theme(""), &hr);
  // hr starts as S_OK, so E_FAIL can only have come from the load.
  EXPECT_EQ(hr, E_FAIL);
}

TEST(DescriptionTest, LoadingTwiceGivesTheSameSchemes) {
  auto package = ReadDescription(Theme("<virtualshelf><group name=\"G\"/></virtualshelf>"));
  package->Load(true);
  // The second load must replace what the first one read; appending would give two schemes or two
  // groups.
  ASSERT_EQ(package->SchemeCount(), 1u);
  EXPECT_EQ(package->Scheme(0).groups.size(), 1u);
  EXPECT_EQ(package->MemberCount(), 1u);
}

}  // namespace
