// The platform's resource calls over a fixture library of odd cases.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resource.h"

namespace {

class ResourceCalls : public testing::Test {
protected:
  static void SetUpTestSuite() { module_ = LoadLibraryW(u"ResFixture"); }
  void SetUp() override { ASSERT_NE(module_, nullptr) << plat::LastLoaderError(); }
  static HMODULE module_;
};
HMODULE ResourceCalls::module_ = nullptr;

TEST_F(ResourceCalls, FindsByNameOrIdWithoutRegardToCase) {
  struct Case {
    const char16_t* name;
    const char16_t* type;
    bool found;
  };
  const Case cases[] = {
      {u"tag.html", RT_HTML, true},
      {u"TAG.HTML", u"#23", true},
      {u"Star.gif", u"#2110", true},
      {MAKEINTRESOURCEW(1), RT_ACCELERATOR, true},
      {u"#1", RT_BITMAP, true},
      {u"good", RT_MENU, true},
      {u"tag.html", RT_RCDATA, false},
      {u"#99", RT_BITMAP, false},
      {u"#70000", RT_BITMAP, false},
      {u"../tag.html", RT_HTML, false},
      {u"html/tag.html", RT_HTML, false},
      {u"html\\tag.html", RT_HTML, false},
      {u"..", RT_HTML, false},
      {u"", RT_HTML, false},
      {u"tag.html", u"../html", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindResourceW(module_, c.name, c.type) != nullptr, c.found)
        << (IS_INTRESOURCE(c.name) ? "numeric" : plat::Utf16ToUtf8(c.name));
  }
}

TEST_F(ResourceCalls, HandsOutTheBytesOfAResource) {
  HRSRC found = FindResourceW(module_, u"tag.html", RT_HTML);
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(module_, found);
  ASSERT_EQ(size, 11u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(module_, found)), "<p>tag</p>\n", size), 0);
}

TEST_F(ResourceCalls, AnswersNothingWithoutAResourceTable) {
  void* program = dlopen(nullptr, RTLD_NOW);
  EXPECT_EQ(FindResourceW(program, u"tag.html", RT_HTML), nullptr);
  EXPECT_EQ(FindResourceW(nullptr, u"tag.html", RT_HTML), nullptr);
  EXPECT_EQ(FindResourceW(module_, nullptr, RT_HTML), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(module_, nullptr), 0u);
  EXPECT_EQ(plat::LoadResString(program, 1), u"");
}

TEST_F(ResourceCalls, LoadsStringsIntoBuffersOfAnySize) {
  struct Case {
    UINT id;
    int bufferMax;
    int length;
    std::u16string_view text;
  };
  const Case cases[] = {
      {1, 64, 5, u"first"},
      {15, 64, 17, u"last of block one"},
      {16, 64, 18, u"first of block two"},
      {100, 64, 33, u"Tab\there, \"quoted\", and continued"},
      {1, 4, 3, u"fir"},
      {1, 1, 0, u""},
      {2, 64, 0, u""},
      {70000, 64, 0, u""},
  };
  for (const Case& c : cases) {
    char16_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(module_, c.id, buffer, c.bufferMax), c.length) << c.id;
    EXPECT_EQ(std::u16string_view(buffer), c.text) << c.id;
  }
  EXPECT_EQ(plat::LoadResString(module_, 100), u"Tab\there, \"quoted\", and continued");
}

TEST_F(ResourceCalls, BufferSizeZeroGivesAPointerIntoTheModule) {
  const char16_t* text = nullptr;
  EXPECT_EQ(LoadStringW(module_, 16, reinterpret_cast<char16_t*>(&text), 0), 18);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string_view(text, 18), u"first of block two");
  EXPECT_EQ(LoadStringW(module_, 3, reinterpret_cast<char16_t*>(&text), 0), 0);
  EXPECT_EQ(LoadStringW(module_, 1, nullptr, 10), 0);
}

TEST_F(ResourceCalls, ReadsMenusWithPopupsAndMarks) {
  plat::MenuDescription menu;
  ASSERT_TRUE(plat::LoadMenuDescription(module_, u"GOOD", &menu));
  ASSERT_EQ(menu.items.size(), 1u);
  const plat::MenuItem& file = menu.items[0];
  EXPECT_TRUE(file.popup);
  EXPECT_EQ(file.text, u"&File");
  ASSERT_EQ(file.children.size(), 4u);
  EXPECT_EQ(file.children[0].text, u"&Open\tCtrl+O");
  EXPECT_EQ(file.children[0].id, 100u);
  EXPECT_TRUE(file.children[1].separator);
  ASSERT_EQ(file.children[2].children.size(), 1u);
  EXPECT_EQ(file.children[2].children[0].id, 101u);
  EXPECT_TRUE(file.children[2].children[0].checked);
  const plat::MenuItem& round = file.children[3];
  EXPECT_TRUE(round.radio && round.checked && round.grayed);
}

TEST_F(ResourceCalls, RefusesMalformedMenus) {
  for (const char16_t* name : {u"UNCLOSED", u"STRAYEND", u"BADID", u"BADFLAG", u"BADQUOTE", u"MISSING"}) {
    plat::MenuDescription menu;
    menu.items.resize(1);
    EXPECT_FALSE(plat::LoadMenuDescription(module_, name, &menu)) << plat::Utf16ToUtf8(name);
    EXPECT_EQ(menu.items.size(), 1u);
  }
}

TEST_F(ResourceCalls, ReadsAcceleratorsAndWritesTheirKeys) {
  std::vector<ACCEL> table;
  ASSERT_TRUE(plat::LoadAcceleratorTable(module_, MAKEINTRESOURCEW(1), &table));
  struct Expected {
    BYTE fVirt;
    WORD key;
    WORD cmd;
    std::u16string_view text;
  };
  const Expected expected[] = {
      {FVIRTKEY | FCONTROL | FSHIFT, 'N', 1, u"Ctrl+Shift+N"},
      {FVIRTKEY, 0x74, 2, u"F5"},
      {FVIRTKEY | FALT, 0x25, 3, u"Alt+Left"},
      {FVIRTKEY, 0x2E, 4, u"Del"},
  };
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].fVirt, expected[i].fVirt) << i;
    EXPECT_EQ(table[i].key, expected[i].key) << i;
    EXPECT_EQ(table[i].cmd, expected[i].cmd) << i;
    EXPECT_EQ(plat::AcceleratorKeyText(table[i]), expected[i].text) << i;
  }
  EXPECT_FALSE(plat::LoadAcceleratorTable(module_, MAKEINTRESOURCEW(2), &table));
  EXPECT_FALSE(plat::LoadAcceleratorTable(module_, MAKEINTRESOURCEW(3), &table));
  EXPECT_EQ(plat::AcceleratorKeyText(ACCEL{FVIRTKEY, 0xFF, 1}), u"");
}

TEST_F(ResourceCalls, ReadsBitmapsTopDownWithTheirOpacity) {
  plat::BitmapData bitmap;
  ASSERT_TRUE(plat::LoadBitmapData(module_, MAKEINTRESOURCEW(1), &bitmap));
  EXPECT_EQ(bitmap.width, 2);
  EXPECT_EQ(bitmap.height, 2);
  EXPECT_EQ(bitmap.pixels, (std::vector<std::uint32_t>{0xFF00FF00, 0x00FFFFFF, 0xFF0000FF, 0x80FF0000}));

  ASSERT_TRUE(plat::LoadBitmapData(module_, u"#2", &bitmap));
  EXPECT_EQ(bitmap.height, 1);
  EXPECT_EQ(bitmap.pixels, (std::vector<std::uint32_t>{0x04030201, 0x08070605}));

  EXPECT_FALSE(plat::LoadBitmapData(module_, MAKEINTRESOURCEW(3), &bitmap));  // 24 bits per pixel
  EXPECT_FALSE(plat::LoadBitmapData(module_, MAKEINTRESOURCEW(9), &bitmap));
}

}  // namespace
