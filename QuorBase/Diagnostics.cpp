// The process-wide diagnostics sink and message-box hook. They live here so
// that every component, each with its own copy of the compatibility layer,
// reaches the same hook.
#include <cstdio>
#include <mutex>
#include <string>

#include "DebugSwitch.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace quorbase {
namespace {
std::mutex hookLock;
QuorDebugSink debugSink = nullptr;
void* debugContext = nullptr;
QuorMessageBoxHook boxHook = nullptr;
void* boxContext = nullptr;
}  // namespace
}  // namespace quorbase

using namespace quorbase;

void OutputDebugStringW(const char16_t* text) {
  std::u16string line(text ? text : u"");
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
  QuorDebugSink sink;
  void* context;
  {
    std::lock_guard lock(hookLock);
    sink = debugSink;
    context = debugContext;
  }
  if (sink) {
    sink(context, line.c_str());
    return;
  }
  // Without a sink the text is for a developer watching the terminal, as a
  // debugger would show it: only while the debug switch is on.
  if (!DebugSwitchOn()) return;
  const std::string utf8 = plat::Utf16ToUtf8(line) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

void QuorSetDebugSink(QuorDebugSink sink, void* context) {
  std::lock_guard lock(hookLock);
  debugSink = sink;
  debugContext = context;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  QuorMessageBoxHook hook;
  void* context;
  {
    std::lock_guard lock(hookLock);
    hook = boxHook;
    context = boxContext;
  }
  if (hook) return hook(context, owner, text, caption, type);
  const std::string line = plat::Utf16ToUtf8(caption ? caption : u"") + ": " + plat::Utf16ToUtf8(text ? text : u"") + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  switch (type & MB_TYPEMASK) {
    case MB_YESNO: case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

void QuorSetMessageBoxHook(QuorMessageBoxHook hook, void* context) {
  std::lock_guard lock(hookLock);
  boxHook = hook;
  boxContext = context;
}
