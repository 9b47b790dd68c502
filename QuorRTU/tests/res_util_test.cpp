// Copying resources out of a loaded module.
#include <cstring>

#include "IResUtil.h"
#include "platform/resource.h"
#include "rtu_fixture.h"

namespace {

TEST(ResUtil, CopiesResourcesByNameOrId) {
  Created<IResUtil> res(u"IResUtil");
  ASSERT_NE(res.get(), nullptr);
  HMODULE fixture = LoadLibraryW(u"ResFixture");
  HMODULE library = LoadLibraryW(u"KestruneRes");
  ASSERT_NE(fixture, nullptr);
  ASSERT_NE(library, nullptr);

  TaskMem<BYTE> data;
  UINT size = 0;
  ASSERT_EQ(res->LoadResourceData(fixture, u"tag.html", RT_HTML, data.out(), &size), S_OK);
  ASSERT_EQ(size, 11u);
  EXPECT_EQ(std::memcmp(data.p, "<p>tag</p>\n", size), 0);

  ASSERT_EQ(res->LoadResourceData(fixture, u"STAR.GIF", u"#2110", data.out(), &size), S_OK);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(res->LoadResourceData(library, u"star16.png", u"PNG", data.out(), &size), S_OK);
  EXPECT_EQ(std::memcmp(data.p, "\x89PNG", 4), 0);
  FreeLibrary(fixture);
  FreeLibrary(library);
}

TEST(ResUtil, RefusesMissingArgumentsAndResources) {
  Created<IResUtil> res(u"IResUtil");
  ASSERT_NE(res.get(), nullptr);
  HMODULE fixture = LoadLibraryW(u"ResFixture");
  ASSERT_NE(fixture, nullptr);
  struct Case {
    HMODULE module;
    const char16_t* name;
    const char16_t* type;
  };
  const Case cases[] = {
      {nullptr, u"tag.html", RT_HTML},
      {fixture, nullptr, RT_HTML},
      {fixture, u"tag.html", nullptr},
      {fixture, u"none.html", RT_HTML},
      {fixture, u"../tag.html", RT_HTML},
  };
  for (const Case& c : cases) {
    BYTE* data = reinterpret_cast<BYTE*>(1);
    UINT size = 99;
    EXPECT_EQ(res->LoadResourceData(c.module, c.name, c.type, &data, &size), E_FAIL);
    EXPECT_EQ(data, reinterpret_cast<BYTE*>(1));
    EXPECT_EQ(size, 99u);
  }
  FreeLibrary(fixture);
}

}  // namespace
