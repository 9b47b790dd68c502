// The page-resource provider called directly: resource types by extension,
// the query cut, refused names and the plain page mode.
#include <gtest/gtest.h>

#include "IKestruneResUtil.h"
#include "ds_environment.h"
#include "platform/taskmem.h"

namespace dstest {
namespace {

struct Resource {
  HRESULT result = E_FAIL;
  std::string bytes;
};

// Copies the provider's buffer into a string and frees it, so callers own nothing. A failed call
// that leaves the pointer null gives empty bytes, and freeing null does nothing.
Resource GetResource(IKestruneResUtil* provider, const char16_t* path) {
  Resource resource;
  BYTE* data = nullptr;
  int size = 0;
  resource.result = provider->GetResource(path, &data, &size);
  if (data) resource.bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  CoTaskMemFree(data);
  return resource;
}

TEST(PageResources, ResourcesByPath) {
  const auto provider = CreateObject<IKestruneResUtil>(u"KestruneSP", u"IKestruneResUtil");
  ASSERT_TRUE(provider);
  const Resource css = GetResource(provider.get(), u"start.css");
  ASSERT_EQ(css.result, S_OK);
  EXPECT_EQ(GetResource(provider.get(), u"start.css?v=2").bytes, css.bytes);
  // Skips the first byte of the PNG signature, which is not a letter.
  EXPECT_EQ(GetResource(provider.get(), u"star16.png").bytes.substr(1, 3), "PNG");
  // Cutting "?start.css" at the question mark leaves no name. Both kinds of slash are refused, so
  // a path cannot reach another folder.
  for (const char16_t* missing : {u"?start.css", u"missing.js", u"../html/start.css", u"html\\start.css", u"start.gif"})
    EXPECT_EQ(GetResource(provider.get(), missing).result, E_FAIL);
  EXPECT_EQ(GetResource(provider.get(), nullptr).result, E_FAIL);
}

TEST(PageResources, PlainModeLeavesTheVariables) {
  const auto provider = CreateObject<IKestruneResUtil>(u"KestruneSP", u"IKestruneResUtil");
  char* page = nullptr;
  ASSERT_EQ(provider->GetPage(u"index-l.html", RESPAGE_PLAIN, &page), S_OK);
  // The variable's quoted name is still in the page, so nothing was put in its place.
  EXPECT_NE(std::string(page).find("\"_AllMedia_\""), std::string::npos);
  CoTaskMemFree(page);
  // Cleared so that the last check shows the failing call left the pointer null.
  page = nullptr;
  EXPECT_EQ(provider->GetPage(u"missing.html", RESPAGE_STARTPAGE, &page), E_FAIL);
  EXPECT_EQ(page, nullptr);
}

}  // namespace
}  // namespace dstest
