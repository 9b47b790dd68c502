#pragma once
// The table a resource library exports through KestruneResourceTable(). It is
// written by the resource compiler; the resource calls of resource.h read it.
#include <cstddef>
#include <cstdint>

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
