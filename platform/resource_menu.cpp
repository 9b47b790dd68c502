// Menus, kept in the resource library in a source form close to the
// classic resource-script one:
//   POPUP "&File"
//     MENUITEM "&Connect...\tCtrl+O", 57600
//     MENUITEM SEPARATOR
//     MENUITEM "&Details", 59411, RADIO, CHECKED
//   END
#include <string>

#include "platform/resource.h"
#include "platform/resource_table.h"

namespace {

bool ApplyFlags(const std::vector<plat::SourceToken>& tokens, std::size_t first, plat::MenuItem* item) {
  for (std::size_t i = first; i < tokens.size(); ++i) {
    const std::string& flag = tokens[i].text;
    if (tokens[i].quoted) return false;
    if (flag == "CHECKED") item->checked = true;
    else if (flag == "RADIO") item->radio = true;
    else if (flag == "GRAYED") item->grayed = true;
    else return false;
  }
  return true;
}

// Reads items into `items` until the END of the enclosing popup (or the end
// of the text at the top level).
bool ParseItems(std::string_view& text, std::vector<plat::MenuItem>* items, bool inPopup) {
  std::vector<plat::SourceToken> tokens;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!plat::TokenizeSourceLine(line, &tokens)) return false;
    if (tokens.empty()) continue;
    const std::string& keyword = tokens[0].text;
    plat::MenuItem item;
    if (keyword == "END" && tokens.size() == 1) {
      return inPopup;
    } else if (keyword == "MENUITEM" && tokens.size() == 2 && tokens[1].text == "SEPARATOR" && !tokens[1].quoted) {
      item.separator = true;
    } else if (keyword == "MENUITEM" && tokens.size() >= 3 && tokens[1].quoted) {
      std::uint16_t id = 0;
      if (!plat::ParseSourceId(tokens[2].text, &id) || !ApplyFlags(tokens, 3, &item)) return false;
      item.text = plat::Utf8ToUtf16(tokens[1].text);
      item.id = id;
    } else if (keyword == "POPUP" && tokens.size() >= 2 && tokens[1].quoted) {
      item.popup = true;
      item.text = plat::Utf8ToUtf16(tokens[1].text);
      if (!ApplyFlags(tokens, 2, &item) || !ParseItems(text, &item.children, true)) return false;
    } else {
      return false;
    }
    items->push_back(std::move(item));
  }
  return !inPopup;
}

}  // namespace

namespace plat {

bool LoadMenuDescription(HMODULE module, const char16_t* name, MenuDescription* menu) {
  if (!menu) return false;
  std::string_view text = ResourceBytes(module, name, RT_MENU);
  MenuDescription parsed;
  if (text.empty() || !ParseItems(text, &parsed.items, false)) return false;
  *menu = std::move(parsed);
  return true;
}

}  // namespace plat
