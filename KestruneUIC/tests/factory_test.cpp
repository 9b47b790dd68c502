// The component's factory: the three names, exactly as spelled.
#include <gtest/gtest.h>

#include "IKestruneItemListController.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "platform/module.h"

namespace {

// Each new object starts with one reference: AddRef makes it 2, and the two releases bring it to 1
// and then 0, after which it must not be used.
TEST(UicFactory, CreatesTheThreeControllersByTheirExactNames) {
  for (const char16_t* name : {u"IKestruneItemListController", u"IKestruneTagController", u"IKestruneTreeController"}) {
    IRoot* object = nullptr;
    ASSERT_EQ(QuorCreateInstance(u"KestruneUIC", name, reinterpret_cast<void**>(&object)), S_OK);
    ASSERT_NE(object, nullptr);
    // Even the object's own name is refused, so the null out pointer is acceptable here.
    EXPECT_EQ(object->QueryInterface(name, nullptr), E_NOINTERFACE);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
  }
  // Names are case-sensitive; only the pointer is checked, not the result code.
  IRoot* object = nullptr;
  QuorCreateInstance(u"KestruneUIC", u"ikestrunetagcontroller", reinterpret_cast<void**>(&object));
  EXPECT_EQ(object, nullptr);
}

TEST(UicFactory, ComponentStaysLoaded) {
  HMODULE module = LoadLibraryW(u"KestruneUIC");
  ASSERT_NE(module, nullptr);
  auto canUnload = reinterpret_cast<QuorCanUnloadNowProc>(GetProcAddress(module, "QuorCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int value = 1;
  EXPECT_EQ(canUnload(&value), S_OK);
  EXPECT_EQ(value, 0);
}

}  // namespace
