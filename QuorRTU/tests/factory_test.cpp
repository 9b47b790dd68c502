// The component's factory and the life of its objects.
#include "IResUtil.h"
#include "IStringUtil.h"
#include "platform/module.h"
#include "rtu_fixture.h"

namespace {

QuorGetClassObjectProc Factory() {
  IRoot* any = nullptr;
  QuorCreate(u"QuorRTU", u"IStringUtil", &any);  // loads the module
  if (any) any->Release();
  return reinterpret_cast<QuorGetClassObjectProc>(GetProcAddress(GetModuleHandleW(u"QuorRTU"), "QuorGetClassObject"));
}

TEST(Factory, OffersItsInterfaceNamesWithOneReference) {
  const QuorGetClassObjectProc factory = Factory();
  ASSERT_NE(factory, nullptr);
  for (const char16_t* name : {u"IResUtil", u"IStringCollation", u"IStringUtil", u"ITimeUtil", u"IZlib"}) {
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(factory(name, &first), S_OK) << Utf8(name);
    ASSERT_EQ(factory(name, &second), S_OK);
    EXPECT_NE(first, second) << Utf8(name);
    auto* a = static_cast<IRoot*>(first);
    EXPECT_EQ(a->AddRef(), 2u);
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(a->Release(), 0u);
    static_cast<IRoot*>(second)->Release();
  }
}

TEST(Factory, RefusesOtherNamesAndLeavesTheOutPointer) {
  const QuorGetClassObjectProc factory = Factory();
  ASSERT_NE(factory, nullptr);
  int marker = 0;
  for (const char16_t* name : {u"istringutil", u"IStringUtil ", u"", u"IUnknown"}) {
    void* object = &marker;
    EXPECT_EQ(factory(name, &object), E_NOINTERFACE) << Utf8(name);
    EXPECT_EQ(object, &marker);
  }
}

TEST(Factory, ObjectsRefuseInterfaceNavigation) {
  Created<IStringUtil> util(u"IStringUtil");
  ASSERT_NE(util.get(), nullptr);
  int marker = 0;
  void* object = &marker;
  EXPECT_EQ(util->QueryInterface(u"IStringUtil", &object), E_NOINTERFACE);
  EXPECT_EQ(object, &marker);
}

TEST(Factory, NeverAgreesToUnload) {
  Factory();
  auto canUnload = reinterpret_cast<QuorCanUnloadNowProc>(GetProcAddress(GetModuleHandleW(u"QuorRTU"), "QuorCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  int answer = 1;
  EXPECT_EQ(canUnload(&answer), S_OK);
  EXPECT_EQ(answer, 0);
}

}  // namespace
