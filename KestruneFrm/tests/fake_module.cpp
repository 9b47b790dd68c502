// A stand-in for one of the modules the frame loads, built once per module
// name (FAKE_MODULE). Its objects tell the debug output when they are made
// and released ("fake: make <interface>", "fake: release <interface>"), are
// never freed (published pointers stay valid for the process), and do
// nothing else. The interfaces named in the environment variable
// FAKE_MODULE_REFUSE ("IKestrunePipeServer,IStringUtil") are refused.
#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "IKestruneClient.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestrunePipeServer.h"
#include "IKestruneTheme.h"
#include "ISysInfo.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace {

// Writes one line of the form "fake: make IZlib", with a single space before the name. Tests cut
// the name out by that exact prefix, so a change to the wording or the spacing here must be made
// in their prefixes too.
void Log(const char* what, const std::u16string& name) {
  OutputDebugStringW((u"fake: " + plat::Utf8ToUtf16(what) + u" " + name).c_str());
}

// The IRoot part shared by the fakes. The counts are constants that never reach zero, so Release
// destroys nothing and logs a line on each call, which lets a test count releases. The macro must
// stand in a public section, because m_name is set from outside the class.
#define FAKE_ROOT                                                                    \
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; } \
  ULONG AddRef() override { return 2; }                                              \
  ULONG Release() override {                                                         \
    Log("release", m_name);                                                          \
    return 1;                                                                        \
  }                                                                                  \
  std::u16string m_name;

// Implements just the three methods of FAKE_ROOT. A pointer published under another interface's
// name is therefore good for those three calls and for comparing with null, not for that
// interface's own methods.
class FakeObject final : public IRoot {
public:
  FAKE_ROOT
};

class FakeInfo final : public IKestruneInfo {
public:
  FAKE_ROOT
  HRESULT GetBuffer(InfoBufferOption id, void** data, int* count) override {
    // An id asked for the first time gets an empty buffer, so the call succeeds with a count of 0.
    // The pointer leads into the stored string: a later resize of the same id can move it, while
    // adding other ids cannot, since map entries stay in place.
    std::u16string& buffer = m_buffers[static_cast<int>(id)];
    *data = buffer.data();
    *count = static_cast<int>(buffer.size());
    return S_OK;
  }
  // Wraps the id into the 512 cells, so every id gets a valid cell, but ids 512 apart share one:
  // 513 lands on cell 1. The cell is handed out by address, so what a caller writes is what the
  // next caller reads.
  HRESULT GetIntPtr(InfoIntOption id, int** cell) override {
    *cell = &m_cells[static_cast<std::size_t>(id) % m_cells.size()];
    return S_OK;
  }
  HRESULT GetSharedPtr(int, void***) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT ResizeBuffer(InfoBufferOption id, unsigned count) override {
    // Keeps the text that still fits and fills new places with null characters. Callers fetch the
    // pointer again afterwards with GetBuffer.
    m_buffers[static_cast<int>(id)].resize(count);
    return S_OK;
  }
  // Nothing is locked here, so tests over this store cannot show a missing or unbalanced Lock.
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }

private:
  // The braces start every cell at 0, the value a caller reads until something is stored.
  std::array<int, 512> m_cells{};
  std::map<int, std::u16string> m_buffers;
};

class FakeSysInfo final : public ISysInfo {
public:
  FAKE_ROOT
  HRESULT GetFont(int, HFONT*) override { return E_NOTIMPL; }
  // Every value reads as 0 with success, so arithmetic on these values has to cope with zero.
  HRESULT GetValue(int, int* out) override {
    *out = 0;
    return S_OK;
  }
};

class FakeTheme final : public IKestruneTheme {
public:
  FAKE_ROOT
  HRESULT LoadThemes() override { return S_OK; }
  HRESULT ReleaseImages() override { return S_OK; }
  HRESULT GetIconImageList(HIMAGELIST*) override { return E_NOTIMPL; }
  // The comma stores the zero first and then yields S_OK as the result. The same form is used
  // below wherever a count is reported as empty.
  HRESULT GetThemeCount(int* count) override { return *count = 0, S_OK; }
  HRESULT GetThemeInfo(int, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetTemplateCount(int, int* count) override { return *count = 0, S_OK; }
  HRESULT GetTemplateInfo(int, int, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetThemeData(int, const char16_t*, void**, int*) override { return E_NOTIMPL; }
  HRESULT SelectTheme(const char16_t*, int) override { return S_OK; }
  HRESULT GetCurrentTheme(const char16_t**, int*, int*) override { return E_NOTIMPL; }
  HRESULT PrepareShelfImages(int) override { return S_OK; }
  HRESULT GenerateItemIcon(IKestruneRecord*, int, int, int*) override { return E_NOTIMPL; }
  HRESULT RenderTemplate(IKestruneRecord**, int, TEMPLATEKIND, char**) override { return E_NOTIMPL; }
  HRESULT ReleaseItemIcons(const std::int64_t*, int) override { return S_OK; }
  HRESULT RenderItemPicture(IKestruneRecord*, int, void*, int, int, int, BYTE**, int*) override { return E_NOTIMPL; }
};

class FakeServer final : public IKestrunePipeServer {
public:
  FAKE_ROOT
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Start() override { return S_OK; }
  // Logged so that a test can check that the server is stopped, and in which order relative to the
  // item list.
  HRESULT Stop() override {
    Log("stop", m_name);
    return S_OK;
  }
};

class FakeList final : public IKestruneItemListController {
public:
  FAKE_ROOT
  HRESULT AttachLibrary() override { return S_OK; }
  HRESULT Load() override { return S_OK; }
  HRESULT LoadSelection() override { return S_OK; }
  HRESULT Search(int, const char16_t*) override { return S_OK; }
  // Logs like the pipe server's Stop, because shutdown has to end loading as well and the order of
  // the two is tested.
  HRESULT StopLoad() override {
    Log("stop", m_name);
    return S_OK;
  }
  HRESULT RestartIconGeneration() override { return S_OK; }
  HRESULT StopIconGeneration() override { return S_OK; }
  // Only the first output is written; the second keeps whatever the caller had in it.
  HRESULT GetBusyState(int* bits, int*) override { return *bits = 0, S_OK; }
  HRESULT GetItemCount(int* count) override { return *count = 0, S_OK; }
  // Fails without touching the output, in step with an item count of 0: no index is valid.
  HRESULT GetRecordAt(int, IKestruneRecord**) override { return E_FAIL; }
  HRESULT GetRecordById(std::int64_t, IKestruneRecord**) override { return E_FAIL; }
  HRESULT Sort() override { return S_OK; }
  HRESULT GetInfo(int, int*) override { return E_FAIL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT GetSelection(int, const std::int64_t** ids, int* count) override { return *ids = nullptr, *count = 0, S_OK; }
  HRESULT SetSelection(int, const std::int64_t*, int) override { return S_OK; }
  HRESULT GetColumns(int**, int**, int*) override { return E_FAIL; }
  // Sets the count alone and leaves both array pointers as they were, so a caller must go by the
  // count before it reads them.
  HRESULT GetGroupCounts(int, const char16_t* const**, const int**, int* count) override { return *count = 0, S_OK; }
  HRESULT Reset() override { return S_OK; }
  HRESULT CopySelection(int, std::int64_t**, int* count) override { return *count = 0, S_OK; }
};

class FakeClient final : public IKestruneClient {
public:
  FAKE_ROOT
  HRESULT Create() override { return S_OK; }
  // Succeeds with a null window, so callers must check the handle and not just the result.
  HRESULT GetWindow(HWND* window) override { return *window = nullptr, S_OK; }
  HRESULT PreTranslateMessage(MSG*) override { return S_FALSE; }
};

// Holds one object per type T, not per name: a second call with the same T returns the same object
// and replaces its name. What it stores, such as the texts and cells of FakeInfo, therefore
// carries over from one frame to the next in a process.
template <class T>
IRoot* Make(const std::u16string& name) {
  static T object;  // never freed: published pointers stay valid
  object.m_name = name;
  return &object;
}

// Reads the variable on every call, so a test can change the refusals between two frames. Both the
// list and the name are wrapped in commas to match whole names only: refusing
// IKestruneDataLayerInfo does not refuse IKestruneDataLayer. Blanks are not trimmed, so the list
// must be written without them.
bool Refused(const std::u16string& name) {
  const char* refused = std::getenv("FAKE_MODULE_REFUSE");
  if (!refused) return false;
  const std::u16string list = u"," + plat::Utf8ToUtf16(refused) + u",";
  return list.find(u"," + name + u",") != std::u16string::npos;
}

// The interfaces each module makes, as the real ones do.
IRoot* MakeObject(const std::u16string& module, const std::u16string& name) {
  // Module and interface must both match, so asking the wrong module for a known interface gives
  // null, like an unknown name.
  const auto is = [&](const char16_t* m, const char16_t* n) { return module == m && name == n; };
  if (is(u"KestruneCfg", u"IKestruneInfo")) return Make<FakeInfo>(name);
  if (is(u"QuorRTG", u"ISysInfo")) return Make<FakeSysInfo>(name);
  if (is(u"KestruneSP", u"IKestruneTheme")) return Make<FakeTheme>(name);
  if (is(u"KestruneDS", u"IKestrunePipeServer")) return Make<FakeServer>(name);
  if (is(u"KestruneUI", u"IKestruneClient")) {
    // The client publishes the control pool and the controllers as it is made.
    static FakeObject pool, tags, tree;
    // The names serve the release lines. None of these objects gets a "make" line, since that is
    // logged by the factory for the requested interface alone; creation lists in tests name just
    // the client.
    pool.m_name = u"IKestruneCtlPool";
    tags.m_name = u"IKestruneTagController";
    tree.m_name = u"IKestruneTreeController";
    // Stand-ins of no interface type: published under the names by hand.
    QuorRegisterReference(u"IKestruneCtlPool", &pool);
    QuorRegisterReference(u"IKestruneTagController", &tags);
    QuorRegisterReference(u"IKestruneTreeController", &tree);
    QuorRegisterReference(u"IKestruneItemListController", Make<FakeList>(u"IKestruneItemListController"));
    return Make<FakeClient>(name);
  }
  // Maps each interface that needs no behaviour of its own to the one module that makes it. IZlib,
  // for example, comes from QuorRTU and is refused by any other module.
  static const std::map<std::u16string, std::u16string> kPlain = {
      {u"IFramePainter", u"QuorRTG"},         {u"IWindowEnhancer", u"QuorRTG"},
      {u"IKestruneDlgPool", u"KestruneUI"},   {u"IKestruneDataLayer", u"KestruneDLPG"},
      {u"IKestruneSQL", u"KestruneDLPG"},     {u"IKestruneDataLayerHistory", u"KestruneDL"},
      {u"IKestruneDataLayerInfo", u"KestruneDL"}, {u"IVisualStyleMan", u"QuorVSE"},
      {u"IStringUtil", u"QuorRTU"},           {u"IZlib", u"QuorRTU"},
      {u"IKestruneFrameNav", u"KestruneCfg"}, {u"IKestruneExternalDispatch", u"KestruneSP"}};
  const auto plain = kPlain.find(name);
  if (plain == kPlain.end() || plain->second != module) return nullptr;
  // One object per name, kept in a map because its entries do not move when others are added;
  // pointers handed out earlier stay valid.
  static std::map<std::u16string, FakeObject> objects;
  FakeObject& object = objects[name];
  object.m_name = name;
  return &object;
}

}  // namespace

// Checks the refusal before making anything, so a refused client also publishes none of its
// controllers. A null name counts as empty. Refused and unknown names end alike: a "refuse" line,
// a null output and E_NOINTERFACE. The output pointer itself must not be null.
extern "C" QUOR_EXPORT HRESULT QuorGetClassObject(const char16_t* name, void** object) {
  const std::u16string interfaceName = name ? name : u"";
  IRoot* made = Refused(interfaceName) ? nullptr : MakeObject(FAKE_MODULE, interfaceName);
  Log(made ? "make" : "refuse", interfaceName);
  *object = made;
  return made ? S_OK : E_NOINTERFACE;
}

// Answers 0 for no: the objects are statics of this module, and unloading it would leave published
// pointers dangling.
extern "C" QUOR_EXPORT HRESULT QuorCanUnloadNow(int* canUnload) {
  if (canUnload) *canUnload = 0;
  return S_OK;
}
