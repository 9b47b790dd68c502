// Creating objects by module and interface name, and the root operations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorCom.h"
#include "fixture_iface.h"
#include "platform/diag.h"
#include "platform/module.h"

namespace {

// The sink is a plain function and its context is passed as null, so this pointer is its only way
// to the running test's vector. It is null between tests, and Capture then drops the line.
std::vector<std::u16string>* capturedLines = nullptr;
void Capture(void*, const char16_t* line) {
  if (capturedLines) capturedLines->emplace_back(line);
}

class ObjectModel : public ::testing::Test {
protected:
  void SetUp() override {
    // The pointer is set before the sink is installed, and TearDown takes the sink away before
    // clearing it, so a line written at either edge of a test never reaches a destroyed vector.
    capturedLines = &lines;
    QuorSetDebugSink(&Capture, nullptr);
  }
  void TearDown() override {
    QuorSetDebugSink(nullptr, nullptr);
    capturedLines = nullptr;
  }
  std::vector<std::u16string> lines;
};

TEST_F(ObjectModel, CreatesANewObjectWithOneReferenceEachTime) {
  ITestThing* a = nullptr;
  ITestThing* b = nullptr;
  ASSERT_EQ(QuorCreate(u"QuorTestFactory", u"ITestThing", &a), S_OK);
  ASSERT_EQ(QuorCreate(u"QuorTestFactory", u"ITestThing", &b), S_OK);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  int value = 0, count = 0;
  a->GetValue(&value);
  a->GetRefCount(&count);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(count, 1);

  // The earlier QuorCreate calls have loaded the module, so its handle is found by name and serves
  // dlsym directly. The exported function counts the fixture objects still alive.
  auto live = reinterpret_cast<int (*)()>(dlsym(GetModuleHandleW(u"QuorTestFactory"), "FixtureLiveObjects"));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live(), 2);
  // AddRef and Release answer the count after the change: 1 to 2, back to 1, then 0. At 0 the
  // object is gone, so live() drops from 2 to 1 and a must not be used again.
  EXPECT_EQ(a->AddRef(), 2u);
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(live(), 1);
  b->Release();
  EXPECT_EQ(live(), 0);
  // Successful creation writes no debug text.
  EXPECT_TRUE(lines.empty());
}

TEST_F(ObjectModel, FactoryOrderAndInterfaceNamesAreExact) {
  struct Case {
    const char16_t* interfaceName;
    bool created;
    int value;
  };
  // Lower case, a trailing space and an empty name are each refused, so names are matched whole,
  // without folding or trimming. The values 42 and 7 tell which factory row made the object.
  const Case cases[] = {
      {u"ITestThing", true, 42}, {u"ITestOther", true, 7},    {u"itestthing", false, 0},
      {u"ITestThing ", false, 0}, {u"", false, 0},             {u"IUnknownThing", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.interfaceName));
    ITestThing* p = nullptr;
    // A refused name still answers S_OK: callers test the pointer.
    EXPECT_EQ(QuorCreate(u"QuorTestFactory", c.interfaceName, &p), S_OK);
    EXPECT_EQ(p != nullptr, c.created);
    if (p) {
      int value = 0;
      p->GetValue(&value);
      EXPECT_EQ(value, c.value);
      p->Release();
    }
  }
}

TEST_F(ObjectModel, QueryInterfaceAlwaysRefuses) {
  ITestThing* p = nullptr;
  QuorCreate(u"QuorTestFactory", u"ITestThing", &p);
  ASSERT_NE(p, nullptr);
  // A made-up address shows that a refusal leaves the caller's pointer as it was. Even the name
  // the object was created under is refused.
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(p->QueryInterface(u"ITestThing", &out), E_NOINTERFACE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  p->Release();
}

TEST_F(ObjectModel, FactoryExportsAnswerDirectly) {
  // This load takes its own reference on the module, given back by FreeLibrary at the end of the
  // test.
  HMODULE module = LoadLibraryW(u"QuorTestFactory");
  ASSERT_NE(module, nullptr);
  auto factory = reinterpret_cast<QuorGetClassObjectProc>(GetProcAddress(module, "QuorGetClassObject"));
  auto canUnload = reinterpret_cast<QuorCanUnloadNowProc>(GetProcAddress(module, "QuorCanUnloadNow"));
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(canUnload, nullptr);
  void* out = reinterpret_cast<void*>(0x99);
  EXPECT_EQ(factory(u"ITESTTHING", &out), E_NOINTERFACE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x99));
  // Starting at 5 proves that the call writes its answer. S_OK only says that the question was
  // answered; the 0 is the refusal to unload.
  int answer = 5;
  EXPECT_EQ(canUnload(&answer), S_OK);
  EXPECT_EQ(answer, 0);
  // Only the entry points are visible outside the component.
  EXPECT_EQ(dlsym(module, "_ZN7fixture11liveObjectsE"), nullptr);
  FreeLibrary(module);
}

TEST_F(ObjectModel, MissingModuleOrFactoryAnswersNoInterfaceWithItsDebugText) {
  struct Case {
    const char16_t* module;
    std::u16string debugText;
  };
  const Case cases[] = {
      {u"QuorTestMissing",
       u"Warning: QuorCreateInstance failed on _ModuleMan.LoadLibrary(QuorTestMissing), Error: 126"},
      {u"QuorTestNoFactory", u"Warning: Unable to locate instance creator (factory method) in the DLL."},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of exactly one line below belongs to this call
    // alone.
    lines.clear();
    void* p = nullptr;
    EXPECT_EQ(QuorCreateInstance(c.module, u"ITestThing", &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.debugText);
  }
}

TEST_F(ObjectModel, FullPathIsFoundOnlyWhenAlreadyLoaded) {
  const std::u16string path = plat::Utf8ToUtf16(KESTRUNE_OUTPUT_DIR "/QuorTestPreloaded.so");
  void* p = nullptr;
  // Not loaded yet: ".so" is appended once more and the load fails.
  EXPECT_EQ(QuorCreateInstance(path.c_str(), u"ITestThing", &p), E_NOINTERFACE);
  // Loading through dlopen goes past the component loader. The same path that failed above now
  // succeeds, because the module is found among those already in the process.
  void* handle = dlopen(KESTRUNE_OUTPUT_DIR "/QuorTestPreloaded.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(QuorCreateInstance(path.c_str(), u"ITestThing", &p), S_OK);
  ASSERT_NE(p, nullptr);
  static_cast<ITestThing*>(p)->Release();
  // Found, not loaded, so it never entered the module registry.
  EXPECT_EQ(QuorUnloadModule(path.c_str()), E_FAIL);
  // Comes after the object's Release, since the object's code lives in the module.
  dlclose(handle);
}

TEST_F(ObjectModel, UnloadModuleAsksTheModule) {
  ITestThing* p = nullptr;
  // Every component refuses to be unloaded.
  QuorCreate(u"QuorTestFactory", u"ITestThing", &p);
  ASSERT_NE(p, nullptr);
  // Released before the unload is tried: if a module went away first, the object's functions would
  // go with it.
  p->Release();
  EXPECT_EQ(QuorUnloadModule(u"QuorTestFactory"), E_FAIL);
  // The module is still loaded, so the E_FAIL above was a refusal. The next call gives the same
  // code for a name that was never loaded, so callers can't tell the two apart.
  EXPECT_NE(GetModuleHandleW(u"QuorTestFactory"), nullptr);
  EXPECT_EQ(QuorUnloadModule(u"NeverLoaded"), E_FAIL);

  // A module that agrees is freed and taken out of the registry.
  p = nullptr;
  QuorCreate(u"QuorTestUnloadable", u"ITestThing", &p);
  ASSERT_NE(p, nullptr);
  p->Release();
  EXPECT_EQ(QuorUnloadModule(u"QuorTestUnloadable"), S_OK);
  EXPECT_EQ(QuorUnloadModule(u"QuorTestUnloadable"), E_FAIL);
  // It can be loaded again by name.
  p = nullptr;
  QuorCreate(u"QuorTestUnloadable", u"ITestThing", &p);
  ASSERT_NE(p, nullptr);
  p->Release();
}

TEST_F(ObjectModel, ResourceModuleLifecycle) {
  // A non-null start shows that QuorGetResource overwrites the pointer with null, and still
  // answers S_OK, when no resource module is loaded.
  HMODULE module = reinterpret_cast<HMODULE>(0x1);
  EXPECT_EQ(QuorGetResource(&module), S_OK);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(QuorUnloadResource(), E_FAIL);
  // Resource modules are named here with their ".so" ending, while QuorCreate takes the name
  // without it.
  EXPECT_EQ(QuorLoadResource(u"QuorTestMissing.so"), E_FAIL);
  EXPECT_EQ(QuorLoadResource(u"QuorTestNoFactory.so"), S_OK);
  EXPECT_EQ(QuorGetResource(&module), S_OK);
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(QuorUnloadResource(), S_OK);
  EXPECT_EQ(QuorGetResource(&module), S_OK);
  EXPECT_EQ(module, nullptr);
}

}  // namespace
