/*
 * Sorts the field table into one list per record type by comparing the high byte of each field id
 * with the type's kind. CopiedFields builds the lists on its first call and from then on hands out
 * views of them.
 */
#include "CopyFields.h"

#include <array>
#include <vector>

namespace kestrunedl {
namespace {

// The high byte of the ids a record type walks.
constexpr std::uint32_t KindOf(RecordType type) {
  switch (type) {
    case RECORD_TYPE_ITEM: return 0x10;
    case RECORD_TYPE_CATEGORY: return 0x20;
    case RECORD_TYPE_PROPERTY: return 0x90;
    case RECORD_TYPE_CONTACT: return 0x40;
    case RECORD_TYPE_COPYINFO: return 0x50;
    case RECORD_TYPE_COPYCHECK: return 0x60;
    default: return 0;
  }
}

std::vector<const KestruneFieldInfo*> BuildList(RecordType type) {
  std::vector<const KestruneFieldInfo*> list;
  for (const auto& field : kKestruneFields) {
    // A category copy never carries its description.
    if (field.id >> 24 == KindOf(type) && field.id != KFIELD_CAT_DESCRIPTION) list.push_back(&field);
  }
  return list;
}

}  // namespace

std::span<const KestruneFieldInfo* const> CopiedFields(RecordType type) {
  // Initialised once, even when first calls run concurrently, and never modified later, so
  // returned spans stay valid. The numeric record type is the index, hence the range check before
  // lists[type].
  static const std::array<std::vector<const KestruneFieldInfo*>, 7> lists = [] {
    std::array<std::vector<const KestruneFieldInfo*>, 7> result;
    for (RecordType t = RECORD_TYPE_ITEM; t <= RECORD_TYPE_COPYCHECK; ++t) result[t] = BuildList(t);
    return result;
  }();
  if (type < RECORD_TYPE_ITEM || type > RECORD_TYPE_COPYCHECK) return {};
  return lists[type];
}

}  // namespace kestrunedl
