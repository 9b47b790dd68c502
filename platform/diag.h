#pragma once
// Diagnostics ("debugger output") and message boxes asked for by components
// without a window. Both go through one process-wide hook kept by the base
// library, so a test or the program can capture or replace them.
#include <string>

#include "platform/export.h"
#include "platform/format.h"
#include "platform/hresult.h"

class QWidget;
using HWND = QWidget*;

extern "C" {
// Writes the text as one line to the installed sink; without one, to standard
// error while the debug switch is on ("Debug=1" in QuorCOM.ini or
// KESTRUNE_DEBUG_OUTPUT=1), else nowhere.
QUORBASE_API void OutputDebugStringW(const char16_t* text);
using QuorDebugSink = void (*)(void* context, const char16_t* line);
// Installs a sink (null restores standard error).
QUORBASE_API void QuorSetDebugSink(QuorDebugSink sink, void* context);

// Message box flags and answers, with their Windows values.
enum : UINT {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_TYPEMASK = 0xF,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Shows a message box through the installed hook; without one the text goes
// to standard error and the answer is the first button's (IDOK, IDYES, IDRETRY).
QUORBASE_API int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
using QuorMessageBoxHook = int (*)(void* context, HWND owner, const char16_t* text, const char16_t* caption, UINT type);
QUORBASE_API void QuorSetMessageBoxHook(QuorMessageBoxHook hook, void* context);
}

namespace plat {
// Formats a debug text (at most 1023 characters, as the fixed buffers the
// texts were written for) and writes it to the debugger output.
template <class... Args>
void DebugPrint(std::u16string_view format, const Args&... args) {
  std::u16string text;
  if (!Format(text, format, args...)) text = std::u16string(format);
  if (text.size() > 1023) text.resize(1023);
  OutputDebugStringW(text.c_str());
}
}  // namespace plat
