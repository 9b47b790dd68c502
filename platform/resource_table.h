#pragma once
// The table a resource library exports through KestruneResourceTable(). It is
// written by the resource compiler; the resource calls of resource.h read it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KResourceRecord {
  const char16_t* typeName;  // upper-case name, or null for a numeric type
  std::uint16_t typeId;
  const char16_t* name;      // upper-case name, or null for a numeric id
  std::uint16_t nameId;
  const unsigned char* data;
  std::uint32_t size;
};

struct KResourceTable {
  const KResourceRecord* records;
  std::size_t count;
};

// The exported function a resource library offers.
using KResourceTableProc = const KResourceTable* (*)();
inline constexpr const char* kResourceTableSymbol = "KestruneResourceTable";

#include <string_view>

#include "platform/module.h"

namespace plat {
// The bytes of a resource as text (menus and accelerator tables are kept in
// their UTF-8 source form); empty when the resource is missing.
std::string_view ResourceBytes(HMODULE module, const char16_t* name, const char16_t* type);

// Splits one line of a menu or accelerator source into words and quoted
// texts (escapes \t \n \r \" \\ resolved); commas separate like blanks and
// "//" starts a comment. False for an unterminated quote.
struct SourceToken {
  std::string text;
  bool quoted = false;
};
bool TokenizeSourceLine(std::string_view line, std::vector<SourceToken>* tokens);
// Decimal, or hexadecimal after "0x", fitting in 16 bits.
bool ParseSourceId(std::string_view text, std::uint16_t* id);
}  // namespace plat
