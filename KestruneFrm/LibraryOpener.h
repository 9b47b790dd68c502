#pragma once
// Opening a library: the connection loop of the start, the connect command,
// the open procedure shared with the hand-off of a second start, and the
// failure messages.
#include <filesystem>
#include <functional>
#include <string>

#include "IKestruneDataLayer.h"
#include "IKestruneDlgPool.h"
#include "IKestruneInfo.h"
#include "QuorPtr.h"

namespace kestrunefrm {

// What the frame does around an open of its published layer.
class LibraryOpenHooks {
public:
  // Stops the list loader, the icon worker and the data server before the
  // published layer is opened anew.
  virtual void StopWorkers() = 0;
  // Starts the data server again after the reopen, whatever its outcome.
  virtual void RestartServer() = 0;
  // Reloads every view and sets the caption after a successful open.
  virtual void AfterOpen() = 0;
  // Empties the views after the published layer was lost.
  virtual void ClearViews() = 0;

protected:
  ~LibraryOpenHooks() = default;
};

struct LibraryOpenContext {
  HWND window = nullptr;  // owner of the dialogs and messages
  HMODULE resources = nullptr;
  IKestruneInfo* info = nullptr;
  IKestruneDlgPool* dialogs = nullptr;
  IKestruneDataLayer* layer = nullptr;  // the published layer
  // A new layer of the server store, separate from the published one.
  std::function<quor::RootPtr<IKestruneDataLayer>()> makeProbe;
  LibraryOpenHooks* hooks = nullptr;
};

// The frame's own answers besides the store's LibraryOpenResult codes.
constexpr int kOpenSetupCancelled = 11;
constexpr int kOpenCreated = OPEN_CREATED;
constexpr int kConnectCancelled = 2;

class CLibraryOpener {
public:
  explicit CLibraryOpener(LibraryOpenContext context) : m_context(std::move(context)) {}

  // Runs the connect command until a library is open (0) or the user cancels
  // (2). `scripted`, when not empty, is opened without the dialog in the
  // first round, with the login of `loginFile` (see LoginFile.h) when one is
  // named and may be read, else without a login (read-only); a login file
  // that is refused is reported to the user.
  int ConnectionLoop(const std::u16string& scripted, const std::filesystem::path& loginFile = {});
  // The connection dialog, then the open procedure: 0 opened, 2 cancelled
  // (also when the dialog cannot be shown), otherwise the failure's code.
  int Connect();
  // The open procedure with a connection text and an initial code. A server
  // that does not answer is said so, with the choice to try again.
  int Open(const std::u16string& text, int code);
  // The hand-off of a second start: "O|" and the text without double quotes.
  int OpenHandOff(std::u16string_view text);

private:
  std::u16string ScriptedLogin(const std::filesystem::path& loginFile);
  int CreateLibrary(IKestruneDataLayer* probe, const std::u16string& text);
  int OpenPublished(IKestruneDataLayer* probe, const std::u16string& text, const std::u16string& login);
  void ShowFailure(int code);
  // The server of the connection text does not answer: says so and answers
  // whether the user wants to try again (else another library is chosen).
  bool TryAgain(const std::u16string& text);
  std::u16string Buffer(InfoBufferOption id);
  void SetBuffer(InfoBufferOption id, const std::u16string& text);
  int Int(InfoIntOption id);
  void SetInt(InfoIntOption id, int value);

  LibraryOpenContext m_context;
  // The login file whose login the open under way tries, while it does.
  std::filesystem::path m_refusableFile;
};

}  // namespace kestrunefrm
