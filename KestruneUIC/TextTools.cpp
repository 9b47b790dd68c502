/*
 * Turns line breaks into visible separators and reads resource strings through one module handle
 * shared by the process, which AdoptResourceModule has to store before LoadModuleString is of use.
 */
#include "TextTools.h"

#include <atomic>

#include "platform/resource.h"

namespace kestruneuic {
namespace {

std::atomic<HMODULE> resourceModule{nullptr};

}  // namespace

std::u16string JoinLines(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR without a following LF is copied unchanged; "a\r\nb" becomes "a / b".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u" / ";
      ++i;
    } else if (text[i] == u'\n') {
      out += u" / ";
    } else {
      out += text[i];
    }
  }
  return out;
}

void AdoptResourceModule() {
  HMODULE module = nullptr;
  QuorGetResource(&module);
  resourceModule = module;
}

std::u16string LoadModuleString(UINT id, int maxLength) {
  std::u16string text = plat::LoadResString(resourceModule, id);
  if (text.size() > static_cast<std::size_t>(maxLength)) text.resize(static_cast<std::size_t>(maxLength));
  return text;
}

}  // namespace kestruneuic
