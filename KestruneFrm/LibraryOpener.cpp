/*
 * Tries a library on a separate probe layer before touching the published one, so a text that
 * fails on the probe leaves the open library alone. The scripted text, the dialog and a hand-off
 * all end in Open, which probes and then either sets up a new library or goes on to OpenPublished.
 * Connection text, login and flags travel through the shared info buffers and cells. Open reads
 * the login from there, so it must be stored before Open is called.
 */
#include "LibraryOpener.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QWidget>

#include "FrameTexts.h"
#include "KestruneRes/ResourceIds.h"
#include "LoginFile.h"
#include "platform/diag.h"
#include "platform/resource.h"

namespace kestrunefrm {
namespace {

constexpr int kDialogConnect = 1;
constexpr int kSetupBufferLength = 780;

}  // namespace

// Anything but OPEN_OK from the scripted open, a library just created included, goes on to the
// dialog loop.
int CLibraryOpener::ConnectionLoop(const std::u16string& scripted, const std::filesystem::path& loginFile) {
  if (!scripted.empty()) {
    const std::u16string login = ScriptedLogin(loginFile);
    // Stored even when empty, so that a login left in the buffer is not used with this text; an
    // open without a login is marked read-only.
    SetBuffer(InfoBufferOption::LoginCredentials, login);
    // A refused login of the file is told as the file's.
    if (!login.empty()) m_refusableFile = loginFile;
    const int code = Open(scripted, OPEN_CONNECT_FAILED);
    // Cleared before the loop, so a login refused after the dialog gets the general message and
    // not the file's.
    m_refusableFile.clear();
    if (code == OPEN_OK) return OPEN_OK;
  }
  for (;;) {
    const int answer = Connect();
    if (answer == OPEN_OK || answer == kConnectCancelled) return answer;
  }
}

// An empty result means "no login", whether no file was named or the file was refused, and the
// scripted open goes on without one. A malformed file shares the message for an unreadable one;
// only NotPrivate has its own.
std::u16string CLibraryOpener::ScriptedLogin(const std::filesystem::path& loginFile) {
  std::u16string login;
  if (loginFile.empty()) return login;
  const LoginFileStatus status = ReadLoginFile(loginFile, login);
  if (status == LoginFileStatus::Read) return login;
  const UINT id = status == LoginFileStatus::NotPrivate ? IDS_LOGINFILE_NOT_PRIVATE : IDS_LOGINFILE_UNREADABLE;
  std::u16string text;
  const std::u16string format = plat::LoadResString(m_context.resources, id);
  // If the text cannot be formatted, the raw resource text is shown, so the user is told in either
  // case.
  if (!plat::Format(text, format, loginFile.u16string().c_str())) text = format;
  MessageBoxW(m_context.window, text.c_str(), u"Kestrune Library", MB_OK | MB_ICONWARNING);
  return {};
}

int CLibraryOpener::Connect() {
  // The dialog writes the texts of the library and login it asks for; while
  // the open library stays, a refused open gives the texts of its session
  // back, so the user, rights and caption stay as they were.
  const std::u16string connection = Buffer(InfoBufferOption::LastConnectionString);
  const std::u16string login = Buffer(InfoBufferOption::LoginCredentials);
  const bool wasOpen = Int(InfoIntOption::LibraryOpen) == 1;
  int result = -1;
  if (!m_context.dialogs || FAILED(m_context.dialogs->DoModal(m_context.window, IDD_CONN, 0, &result))) result = -1;
  // A dialog that cannot be shown ends the loop as a cancel would.
  if (result == -1) return kConnectCancelled;
  if (result != kDialogConnect) return result;
  const int code = Open(Buffer(InfoBufferOption::LastConnectionString), OPEN_CONNECT_FAILED);
  // LibraryOpen is still 1 only when the failure came before the published layer was reopened.
  // Once that reopen has failed, the old session is gone and its texts are not put back.
  if (code != OPEN_OK && wasOpen && Int(InfoIntOption::LibraryOpen) == 1) {
    SetBuffer(InfoBufferOption::LastConnectionString, connection);
    SetBuffer(InfoBufferOption::LoginCredentials, login);
  }
  return code;
}

// Copies up to the first zero character and drops the quotes: srv"a" becomes O|srva.
int CLibraryOpener::OpenHandOff(std::u16string_view text) {
  std::u16string built = u"O|";
  for (char16_t c : text) {
    if (c == u'\0') break;
    if (c != u'"') built += c;
  }
  return Open(built, OPEN_OK);
}

// The probe overwrites `code`, which starts as the caller's value. The HRESULT tells whether the
// probe opened at all, and the code then tells what it found.
int CLibraryOpener::Open(const std::u16string& text, int code) {
  quor::RootPtr<IKestruneDataLayer> probe = m_context.makeProbe ? m_context.makeProbe() : nullptr;
  if (!probe) {
    ShowFailure(OPEN_CONNECT_FAILED);
    return OPEN_CONNECT_FAILED;
  }
  const int first = code;
  while (FAILED(probe->Open(text.c_str(), &code))) {
    // Only a server that does not answer can be tried again; other codes are shown and end the
    // open. When the user declines, TryAgain has already given the message, so ShowFailure is not
    // called a second time.
    if (code != OPEN_CONNECT_FAILED) {
      ShowFailure(code);
      return code;
    }
    if (!TryAgain(text)) return code;
    // The failed attempt changed the code, so the next one starts from the caller's value again.
    code = first;
  }
  // Closed here because CreateLibrary and OpenPublished open the same probe again with a longer
  // text.
  probe->Close();
  const std::u16string login = Buffer(InfoBufferOption::LoginCredentials);
  if (code == OPEN_NOT_INITIALISED) {
    // Setting up a library is offered only with a login; without one the user is just told that
    // there is no library.
    if (login.empty()) {
      MessageBoxW(m_context.window, plat::LoadResString(m_context.resources, IDS_OPEN_NO_LIBRARY).c_str(),
                  u"Kestrune Library", MB_OK | MB_ICONWARNING);
      return kOpenCreated;
    }
    return CreateLibrary(probe.get(), text);
  }
  code = OpenPublished(probe.get(), text, login);
  if (code != OPEN_OK) ShowFailure(code);
  return code;
}

// Asks for the setup text and opens the probe with it appended: "O|srv" and the answer "x" give
// "O|srv", TAB, "MA", TAB, "x". The published layer is not touched, so the new library still has
// to be opened afterwards.
int CLibraryOpener::CreateLibrary(IKestruneDataLayer* probe, const std::u16string& text) {
  std::vector<char16_t> setup(kSetupBufferLength, u'\0');
  int answer = -1;
  m_context.dialogs->DoModal(m_context.window, IDD_LIBINIT, reinterpret_cast<INT_PTR>(setup.data()), &answer);
  if (answer == 2 || answer == -1) return kOpenSetupCancelled;
  // The string below is read up to the first zero, so the last place is forced to zero in case the
  // dialog filled the whole buffer.
  setup.back() = u'\0';
  const std::u16string built = text + u"\tMA\t" + std::u16string(setup.data());
  HWND progress = nullptr;
  m_context.dialogs->CreateModeless(m_context.window, IDD_LIBINITPROCESS, 0, &progress);
  // The open below keeps this thread busy, so the window is painted now and does not wait for the
  // event loop.
  if (progress) {
    progress->show();
    progress->repaint();
  }
  int code = OPEN_CONNECT_FAILED;
  const bool created = SUCCEEDED(probe->Open(built.c_str(), &code)) && code == OPEN_CREATED;
  probe->Close();
  delete progress;
  // Only OPEN_CREATED counts as created. An OPEN_OK here means that no library was made, and it is
  // shown as a schema failure because OPEN_OK is no failure code.
  if (!created) ShowFailure(code == OPEN_OK ? OPEN_SCHEMA_FAILED : code);
  return kOpenCreated;
}

int CLibraryOpener::OpenPublished(IKestruneDataLayer* probe, const std::u16string& text, const std::u16string& login) {
  std::u16string full = text;
  // With the login "ann TAB new", the text "O|srv TAB bob TAB old" becomes "O|srv TAB ann TAB
  // new". A text without a TAB is kept whole, since substr then runs to its end.
  if (!login.empty()) {
    // A login given now replaces one the text may still carry from the last open.
    full = text.substr(0, text.find(u'\t')) + u"\t" + login;
    // The login is checked on the probe first, so a refused one leaves the
    // open library as it was.
    int code = OPEN_CONNECT_FAILED;
    const HRESULT hr = probe->Open(full.c_str(), &code);
    probe->Close();
    // A failed call may leave OPEN_OK in the code; it is turned into a failure so that the caller
    // does not take it for an open library.
    if (FAILED(hr) || code != OPEN_OK) return code == OPEN_OK ? OPEN_LOGIN_FAILED : code;
  }
  if (!m_context.layer) return OPEN_CONNECT_FAILED;
  // No return may come between this call and RestartServer, or the data server would stay stopped
  // after a failed open.
  if (m_context.hooks) m_context.hooks->StopWorkers();
  int code = OPEN_CONNECT_FAILED;
  const HRESULT hr = m_context.layer->Open(full.c_str(), &code);
  const bool opened = SUCCEEDED(hr) && code == OPEN_OK;
  // The data server answers pages from these options (the start page says
  // whether the library is read-only): they are set before it serves again.
  if (opened) {
    SetInt(InfoIntOption::ReadOnly, login.empty() ? 1 : 0);
    SetBuffer(InfoBufferOption::LastConnectionString, full);
  }
  SetInt(InfoIntOption::LibraryOpen, opened ? 1 : 0);  // a failed open closed the earlier library when it began
  if (m_context.hooks) m_context.hooks->RestartServer();
  if (!opened) {
    if (m_context.hooks) m_context.hooks->ClearViews();
    return code == OPEN_OK ? OPEN_CONNECT_FAILED : code;
  }
  if (m_context.hooks) m_context.hooks->AfterOpen();
  return OPEN_OK;
}

// Only the part before the first TAB is used for the name, which keeps the login out of the
// message.
bool CLibraryOpener::TryAgain(const std::u16string& text) {
  const std::u16string server = ServerName(std::u16string_view(text).substr(0, text.find(u'\t')));
  std::u16string message;
  const std::u16string format = plat::LoadResString(m_context.resources, IDS_SERVER_UNREACHABLE);
  if (!plat::Format(message, format, server.c_str())) message = format;
  return MessageBoxW(m_context.window, message.c_str(), plat::LoadResString(m_context.resources, IDS_OPEN_TITLE).c_str(),
                     MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

// m_refusableFile is set only during the scripted open, so the message naming the file cannot
// appear for a login typed in the dialog. Codes without a string of their own (id 0) are passed
// over silently.
void CLibraryOpener::ShowFailure(int code) {
  if (code == OPEN_LOGIN_FAILED && !m_refusableFile.empty()) {
    std::u16string text;
    const std::u16string format = plat::LoadResString(m_context.resources, IDS_LOGINFILE_REFUSED);
    if (!plat::Format(text, format, m_refusableFile.u16string().c_str())) text = format;
    MessageBoxW(m_context.window, text.c_str(), plat::LoadResString(m_context.resources, IDS_OPEN_TITLE).c_str(),
                MB_OK | MB_ICONWARNING);
    return;
  }
  const UINT id = FailureStringId(code);
  if (id == 0) return;
  MessageBoxW(m_context.window, plat::LoadResString(m_context.resources, id).c_str(),
              plat::LoadResString(m_context.resources, IDS_OPEN_TITLE).c_str(), MB_OK | MB_ICONWARNING);
}

// Returns a copy, so a text taken before the dialog outlives later changes to the buffer. A
// missing buffer and an empty one both give an empty string.
std::u16string CLibraryOpener::Buffer(InfoBufferOption id) {
  void* data = nullptr;
  int count = 0;
  if (!m_context.info || FAILED(m_context.info->GetBuffer(id, &data, &count)) || !data) return {};
  return std::u16string(static_cast<const char16_t*>(data), static_cast<std::size_t>(count));
}

// The buffer is fetched after the resize, as its address and length may have changed. The copy is
// held to the length reported, and a failure leaves without notice.
void CLibraryOpener::SetBuffer(InfoBufferOption id, const std::u16string& text) {
  if (!m_context.info || FAILED(m_context.info->ResizeBuffer(id, static_cast<unsigned>(text.size())))) return;
  void* data = nullptr;
  int count = 0;
  if (FAILED(m_context.info->GetBuffer(id, &data, &count)) || !data) return;
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(count)), static_cast<char16_t*>(data));
}

// Gives 0 when the cell cannot be reached, so without an info object a library counts as not open.
int CLibraryOpener::Int(InfoIntOption id) {
  int* cell = nullptr;
  return m_context.info && SUCCEEDED(m_context.info->GetIntPtr(id, &cell)) && cell ? *cell : 0;
}

void CLibraryOpener::SetInt(InfoIntOption id, int value) {
  int* cell = nullptr;
  if (m_context.info && SUCCEEDED(m_context.info->GetIntPtr(id, &cell)) && cell) *cell = value;
}

}  // namespace kestrunefrm
