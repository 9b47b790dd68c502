/*
 * Finds resources in a table that the module itself exports, and reads strings out of its string
 * blocks. Names and types become ResourceKey values, which FindResourceW compares with the records
 * in order. The later steps hand out pointers to the data without copying, so there is nothing to
 * free and they must not outlive the module; LoadResString and LoadStringW with a non-zero size
 * make copies.
 */
#include "platform/resource.h"

#include <algorithm>
#include <string_view>

#include "platform/resource_table.h"

namespace {

const KResourceTable* TableOf(HMODULE module) {
  if (!module) return nullptr;
  // The module hands over its table through an exported function; one without it counts as having
  // no resources.
  auto proc = reinterpret_cast<KResourceTableProc>(GetProcAddress(module, kResourceTableSymbol));
  return proc ? proc() : nullptr;
}

// A name or type as the caller gave it: a numeric id, or a text that may be
// "#n" for the id n.
struct ResourceKey {
  bool numeric = false;
  std::uint16_t id = 0;
  std::u16string_view text;
  bool refused = false;
};

bool ParseNumber(std::u16string_view digits, std::uint16_t* id) {
  // Five digits are enough for 65535 and keep the sum from overflowing.
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  if (value > 0xFFFF) return false;
  *id = static_cast<std::uint16_t>(value);
  return true;
}

// Names that look like paths are refused, so a name taken from outside input
// never reaches anything but the table.
bool LooksLikePath(std::u16string_view text) {
  return text.find(u'/') != std::u16string_view::npos || text.find(u'\\') != std::u16string_view::npos ||
         text.find(u"..") != std::u16string_view::npos;
}

ResourceKey KeyOf(const char16_t* p) {
  ResourceKey key;
  if (IS_INTRESOURCE(p)) {
    key.numeric = true;
    key.id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
    return key;
  }
  key.text = p;
  // "#12" becomes id 12; "#70000" is out of range and stays a text.
  if (key.text.size() > 1 && key.text[0] == u'#' && ParseNumber(key.text.substr(1), &key.id)) {
    key.numeric = true;
    return key;
  }
  key.refused = key.text.empty() || LooksLikePath(key.text);
  return key;
}

bool Matches(const ResourceKey& key, const char16_t* recordName, std::uint16_t recordId) {
  // A null record name marks a record known by its id, so id 5 does not match a record named "5".
  if (key.numeric) return recordName == nullptr && recordId == key.id;
  return recordName != nullptr && plat::EqualsNoCaseAscii(key.text, recordName);
}

}  // namespace

HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type) {
  if (!name || !type) return nullptr;
  const ResourceKey nameKey = KeyOf(name);
  const ResourceKey typeKey = KeyOf(type);
  if (nameKey.refused || typeKey.refused) return nullptr;
  const KResourceTable* table = TableOf(module);
  if (!table) return nullptr;
  for (std::size_t i = 0; i < table->count; ++i) {
    const KResourceRecord& r = table->records[i];
    // Among duplicates the first record wins, and its address serves as the handle.
    if (Matches(typeKey, r.typeName, r.typeId) && Matches(nameKey, r.name, r.nameId)) return &r;
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!module || !resource) return nullptr;
  return resource->data;
}

const void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!module || !resource) return 0;
  return resource->size;
}

namespace {

// A string table block holds 16 strings, each a 16-bit length followed by
// that many UTF-16 code units; string n lives in block n / 16 + 1.
std::u16string_view FindString(HMODULE module, UINT id) {
  if (id > 0xFFFF) return {};
  // String 37 is in block 3, at position 5: 37 >> 4 is 2, and 37 & 15 is 5.
  HRSRC block = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
  if (!block) return {};
  const auto* p = static_cast<const char16_t*>(LockResource(LoadResource(module, block)));
  const char16_t* end = p + SizeofResource(module, block) / sizeof(char16_t);
  for (UINT i = 0; i < (id & 15); ++i) {
    if (p >= end) return {};
    // One unit for the length, then the text; an empty slot is a lone zero.
    p += 1 + *p;
  }
  // A length that runs past the block yields an empty text instead of a read beyond it.
  if (p >= end || p + 1 + *p > end) return {};
  return {p + 1, *p};
}

}  // namespace

int LoadStringW(HMODULE module, UINT id, char16_t* buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) return 0;
  const std::u16string_view text = FindString(module, id);
  // With size 0 the buffer argument is really the address of a pointer, which is set to the text
  // in place; the caller needs the returned length, as no terminator is added.
  if (bufferMax == 0) {
    *reinterpret_cast<const char16_t**>(buffer) = text.empty() ? nullptr : text.data();
    return static_cast<int>(text.size());
  }
  // One unit is kept for the terminator: "hello" with room for 4 gives "hel" and 3.
  const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(bufferMax - 1));
  text.copy(buffer, copied);
  buffer[copied] = u'\0';
  return static_cast<int>(copied);
}

namespace plat {

std::u16string LoadResString(HMODULE module, UINT id) { return std::u16string(FindString(module, id)); }

std::string_view ResourceBytes(HMODULE module, const char16_t* name, const char16_t* type) {
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return {};
  return {static_cast<const char*>(LockResource(LoadResource(module, resource))),
          SizeofResource(module, resource)};
}

}  // namespace plat
