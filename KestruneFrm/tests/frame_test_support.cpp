/*
 * Gives the frame's tests a private environment and scripted partners in place of a user, a dialog
 * pool and a data layer. UsePrivateFolders has to run before the options store is made, since it
 * redirects the folders through the environment. The text and cell helpers then read and write
 * that store through its interface. Message boxes, layer opens and dialogs are answered from
 * values the test sets beforehand, and each request is recorded for checking afterwards.
 */
#include "frame_test_support.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "platform/diag.h"
#include "platform/resource.h"

namespace kestrunefrm::test {

void UsePrivateFolders() {
  // Set once per process and never deleted, so the folder outlives every test and later calls
  // change nothing.
  static QTemporaryDir* root = nullptr;
  if (root) return;
  root = new QTemporaryDir;
  const QByteArray path = root->path().toLocal8Bit();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, path.constData(), 1);
  QuorLoadResource(u"KestruneRes");
}

HMODULE Resources() {
  HMODULE module = nullptr;
  QuorGetResource(&module);
  return module;
}

std::u16string ResString(unsigned id) { return plat::LoadResString(Resources(), id); }

namespace {
int RecordBox(void* context, HWND, const char16_t* text, const char16_t*, UINT) {
  auto* recorder = static_cast<MessageBoxRecorder*>(context);
  recorder->texts.push_back(text ? text : u"");
  return recorder->answer;
}
}  // namespace

// There is one hook, and the destructor clears it without restoring an earlier one, so recorders
// must not be nested.
MessageBoxRecorder::MessageBoxRecorder() { QuorSetMessageBoxHook(RecordBox, this); }
MessageBoxRecorder::~MessageBoxRecorder() { QuorSetMessageBoxHook(nullptr, nullptr); }

std::u16string BufferText(IKestruneInfo* info, InfoBufferOption id) {
  void* data = nullptr;
  int count = 0;
  if (FAILED(info->GetBuffer(id, &data, &count)) || !data) return {};
  return std::u16string(static_cast<const char16_t*>(data), static_cast<std::size_t>(count));
}

void SetBufferText(IKestruneInfo* info, InfoBufferOption id, const std::u16string& text) {
  // Resizes before asking for the pointer, because resizing may move the buffer. The size is
  // exactly that of the text, with no terminator added.
  info->ResizeBuffer(id, static_cast<unsigned>(text.size()));
  void* data = nullptr;
  int count = 0;
  info->GetBuffer(id, &data, &count);
  if (data) std::copy(text.begin(), text.end(), static_cast<char16_t*>(data));
}

// The reference leads into the store itself, so assigning to it changes the option.
int& IntCell(IKestruneInfo* info, InfoIntOption id) {
  int* cell = nullptr;
  info->GetIntPtr(id, &cell);
  return *cell;
}

namespace {

class ScriptedLayer : public IKestruneDataLayer, public CQuorObjectRoot {
public:
  explicit ScriptedLayer(LayerScript* script) : m_script(script) {}
  virtual ~ScriptedLayer() = default;
  HRESULT Open(const char16_t* connection, int* result) override {
    // Recorded before the answer is known, so failed opens are in the log too.
    m_script->opens.push_back(connection);
    *result = m_script->answer(connection);
    // The code is already in *result here, so a caller can read the reason even when the call
    // fails. A failed open keeps the earlier connection text.
    if (*result != OPEN_OK && *result != OPEN_NOT_INITIALISED && *result != OPEN_CREATED) return E_FAIL;
    // Keeps the part before the first tab: "a\tb" is stored as "a". Without a tab, find gives npos
    // and the whole text is kept.
    m_connection = std::u16string(connection).substr(0, std::u16string(connection).find(u'\t'));
    return S_OK;
  }
  HRESULT Close() override { return S_OK; }
  HRESULT GetConnectionString(const char16_t** connection) override {
    *connection = m_connection.c_str();
    return S_OK;
  }
  HRESULT SetUserData(std::uint64_t) override { return S_OK; }
  HRESULT GetUserData(std::uint64_t*) override { return S_OK; }
  HRESULT AcquireDataWorker(IKestruneDataWorker**) override { return E_FAIL; }
  HRESULT ReleaseDataWorker(IKestruneDataWorker**) override { return E_FAIL; }
  HRESULT CheckIntegrity(int*) override { return E_NOTIMPL; }
  HRESULT GetConnectionState(int* state) override {
    *state = LIBRARY_CONNECTED;
    return S_OK;
  }
  HRESULT Reconnect() override { return S_FALSE; }

private:
  LayerScript* m_script;
  std::u16string m_connection;
};

}  // namespace

// The layer keeps the raw script pointer, so the script must outlive it.
quor::RootPtr<IKestruneDataLayer> MakeScriptedLayer(LayerScript* script) {
  auto* layer = new CQuorObject<ScriptedLayer>(script);
  layer->AddRef();
  return quor::RootPtr<IKestruneDataLayer>(layer);
}

HRESULT ScriptedDialogs::DoModal(HWND, UINT dialogId, INT_PTR param, int* result) {
  shown.push_back(dialogId);
  if (dialogId == IDD_LIBINIT && param) std::copy(setup.begin(), setup.end(), reinterpret_cast<char16_t*>(param));
  // Runs before the answer is taken, so the callback can still add one to the queue.
  if (dialogId == IDD_CONN && connect) connect();
  *result = answers.empty() ? -1 : answers.front();
  if (!answers.empty()) answers.erase(answers.begin());
  return S_OK;
}

HRESULT ScriptedDialogs::CreateModeless(HWND, UINT dialogId, INT_PTR, HWND* out) {
  if (dialogId != IDD_LIBINITPROCESS) return E_NOTIMPL;
  ++progressWindows;
  *out = new QWidget;
  return S_OK;
}

}  // namespace kestrunefrm::test
