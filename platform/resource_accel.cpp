// Accelerator tables, kept in the resource library as lines of key text and
// command id ("Ctrl+Shift+N, 40029"). The key names are the portable ones a
// Qt key sequence reads, so the same table serves both directions.
#include <array>
#include <string>

#include "platform/resource.h"
#include "platform/resource_table.h"

namespace {

struct NamedKey {
  std::string_view name;
  WORD key;
};
constexpr std::array<NamedKey, 15> kNamedKeys{{
    {"Backspace", 0x08}, {"Tab", 0x09}, {"Return", 0x0D}, {"Esc", 0x1B}, {"Space", 0x20},
    {"PgUp", 0x21}, {"PgDown", 0x22}, {"End", 0x23}, {"Home", 0x24}, {"Left", 0x25},
    {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28}, {"Ins", 0x2D}, {"Del", 0x2E},
}};
constexpr WORD kF1 = 0x70;

bool KeyFromName(std::string_view name, WORD* key) {
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    *key = static_cast<WORD>(name[0]);
    return true;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      *key = k.key;
      return true;
    }
  }
  std::uint16_t n = 0;
  if (name.size() >= 2 && name[0] == 'F' && plat::ParseSourceId(name.substr(1), &n) && n >= 1 && n <= 24) {
    *key = static_cast<WORD>(kF1 + n - 1);
    return true;
  }
  return false;
}

std::string NameOfKey(WORD key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  for (const NamedKey& k : kNamedKeys) {
    if (k.key == key) return std::string(k.name);
  }
  if (key >= kF1 && key < kF1 + 24) return "F" + std::to_string(key - kF1 + 1);
  return {};
}

struct Modifier {
  std::string_view name;
  BYTE flag;
};
constexpr std::array<Modifier, 3> kModifiers{{{"Ctrl", FCONTROL}, {"Shift", FSHIFT}, {"Alt", FALT}}};

bool ParseKeys(std::string_view text, ACCEL* accel) {
  accel->fVirt = FVIRTKEY;
  for (std::size_t plus; (plus = text.find('+')) != std::string_view::npos && plus + 1 < text.size();) {
    const std::string_view part = text.substr(0, plus);
    bool known = false;
    for (const Modifier& m : kModifiers) {
      if (m.name == part) {
        accel->fVirt |= m.flag;
        known = true;
      }
    }
    if (!known) return false;
    text.remove_prefix(plus + 1);
  }
  return KeyFromName(text, &accel->key);
}

}  // namespace

namespace plat {

bool LoadAcceleratorTable(HMODULE module, const char16_t* name, std::vector<ACCEL>* table) {
  if (!table) return false;
  std::string_view text = ResourceBytes(module, name, RT_ACCELERATOR);
  if (text.empty()) return false;
  std::vector<ACCEL> parsed;
  std::vector<SourceToken> tokens;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!TokenizeSourceLine(line, &tokens)) return false;
    if (tokens.empty()) continue;
    ACCEL accel{};
    if (tokens.size() != 2 || !ParseKeys(tokens[0].text, &accel) || !ParseSourceId(tokens[1].text, &accel.cmd))
      return false;
    parsed.push_back(accel);
  }
  *table = std::move(parsed);
  return true;
}

std::u16string AcceleratorKeyText(const ACCEL& accel) {
  const std::string key = NameOfKey(accel.key);
  if (key.empty()) return {};
  std::string text;
  for (const Modifier& m : kModifiers) {
    if (accel.fVirt & m.flag) text.append(m.name).append("+");
  }
  return Utf8ToUtf16(text + key);
}

}  // namespace plat
