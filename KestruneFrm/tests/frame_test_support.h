#pragma once
// Shared set-up of the frame's tests: private folders for the options store,
// the resource library, recorded message boxes, and stand-ins for the dialog
// pool and the server store's layers.
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDlgPool.h"
#include "IKestruneInfo.h"
#include "QuorPtr.h"

namespace kestrunefrm::test {

// Points HOME and the XDG folders at a new temp folder and loads the
// resource library once; call before the options store is made.
void UsePrivateFolders();
HMODULE Resources();
std::u16string ResString(unsigned id);

// Message boxes shown while it lives.
class MessageBoxRecorder {
public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  std::vector<std::u16string> texts;
  int answer = 1;  // IDOK
};

// Reads and writes the options store's texts.
std::u16string BufferText(IKestruneInfo* info, InfoBufferOption id);
void SetBufferText(IKestruneInfo* info, InfoBufferOption id, const std::u16string& text);
int& IntCell(IKestruneInfo* info, InfoIntOption id);

// A layer whose opens answer from a script and are recorded in a shared log.
struct LayerScript {
  // (text) -> LibraryOpenResult code; the open fails unless the code is 0, 10 or 12.
  std::function<int(const std::u16string&)> answer;
  std::vector<std::u16string> opens;
};
quor::RootPtr<IKestruneDataLayer> MakeScriptedLayer(LayerScript* script);

// A dialog pool answering DoModal from a queue; IDD_LIBINIT writes `setup`.
class ScriptedDialogs final : public IKestruneDlgPool {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT DoModal(HWND parent, UINT dialogId, INT_PTR param, int* result) override;
  HRESULT CreateModeless(HWND parent, UINT dialogId, INT_PTR unused, HWND* out) override;

  std::vector<int> answers;  // consumed front first; -1 when empty
  std::u16string setup;      // what IDD_LIBINIT writes into its buffer
  std::function<void()> connect;  // what IDD_CONN does before it answers, as its OK writes the texts
  std::vector<UINT> shown;
  int progressWindows = 0;
};

}  // namespace kestrunefrm::test
