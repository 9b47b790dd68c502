// The component's factory answers its names exactly.
#include "dl_fixture.h"
#include "platform/module.h"

namespace {

TEST(Factory, AnswersOnlyExactNames) {
  struct Case {
    const char16_t* name;
    HRESULT expected;
  };
  const Case cases[] = {
      {u"IKestruneRecord", S_OK},
      {u"IKestruneRecordSet", S_OK},
      {u"ikestruneRecord", E_NOINTERFACE},
      {u"IKestruneRecord ", E_NOINTERFACE},
      {u"IUnknownThing", E_NOINTERFACE},
  };
  dltest::NewRecord();  // loads the component
  // GetModuleHandleW finds a library only if it is already loaded, which is why a record is
  // created first. That record is gone by now, so the lookup relies on the component staying
  // loaded without it.
  const auto factory =
      reinterpret_cast<QuorGetClassObjectProc>(GetProcAddress(GetModuleHandleW(u"KestruneDL"), "QuorGetClassObject"));
  ASSERT_NE(factory, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    // The variable holds its own address, a non-null value no created object can have, so an
    // untouched output can be recognised after a refused name.
    void* sentinel = &sentinel;
    void* object = sentinel;
    EXPECT_EQ(factory(c.name, &object), c.expected);
    if (c.expected == S_OK) {
      ASSERT_NE(object, sentinel);
      // A successful call hands over a reference that the test has to give back.
      static_cast<IRoot*>(object)->Release();
    } else {
      EXPECT_EQ(object, sentinel);
    }
  }
}

TEST(Factory, ObjectsHaveNoOtherInterfaces) {
  auto record = dltest::NewRecord();
  void* other = nullptr;
  EXPECT_EQ(record->QueryInterface(u"IKestruneRecordSet", &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
