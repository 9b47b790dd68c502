#pragma once
// The attachment lists of an item record. An item carries its attachments as
// parallel lists: KFIELD_ATTACHMENTCOUNT n; KFIELD_ATTACHMENTIDS, _TYPES and
// _SIZES, each a blob of n little-endian int32 values; _CHECKSUMS, n MD5
// digests of 16 bytes; and the content of list position i in the blob
// KFIELD_ATTACHMENTCONTENT_BASE + i (the position, not the attachment id).
#include <cstdint>
#include <span>
#include <vector>

#include "IKestruneRecord.h"

namespace kestrune {

constexpr int kAttachmentChecksumSize = 16;  // one MD5 digest
constexpr std::int32_t kAttachmentTypePicture = 1;

constexpr FieldId AttachmentContentField(int position) {
  return KFIELD_ATTACHMENTCONTENT_BASE + static_cast<FieldId>(position);
}

// Packs int32 values into little-endian bytes, 4 per value.
inline std::vector<BYTE> PackInt32List(std::span<const std::int32_t> values) {
  std::vector<BYTE> bytes;
  bytes.reserve(values.size() * 4);
  for (const std::int32_t value : values) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(u >> shift));
  }
  return bytes;
}

// Unpacks little-endian int32 values; false (out untouched) when the size is
// negative or not a whole number of values.
inline bool UnpackInt32List(const void* bytes, int size, std::vector<std::int32_t>* values) {
  if (size < 0 || size % 4 != 0 || (size > 0 && !bytes)) return false;
  const auto* p = static_cast<const BYTE*>(bytes);
  std::vector<std::int32_t> result(static_cast<std::size_t>(size / 4));
  for (std::size_t i = 0; i < result.size(); ++i, p += 4)
    result[i] = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                          std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
  *values = std::move(result);
  return true;
}

// The four lists and the count of an item, with whether each list is usable:
// it holds exactly `count` entries (an absent list holds none).
struct AttachmentLists {
  std::int32_t count = 0;  // 0 when the item has no KFIELD_ATTACHMENTCOUNT
  std::vector<std::int32_t> ids, types, sizes;
  std::vector<BYTE> checksums;  // kAttachmentChecksumSize bytes per attachment
  bool idsUsable = false, typesUsable = false, sizesUsable = false, checksumsUsable = false;

  // Every list usable: the item's attachments can be written as they are.
  bool Complete() const { return idsUsable && typesUsable && sizesUsable && checksumsUsable; }
};

namespace detail {
inline bool ReadInt32List(IKestruneRecord* item, FieldId id, std::int32_t count, std::vector<std::int32_t>* list) {
  const void* bytes = nullptr;
  int size = 0;
  if (FAILED(item->GetBlob(id, &bytes, &size))) return count == 0;
  return UnpackInt32List(bytes, size, list) && static_cast<std::int64_t>(list->size()) == count;
}
}  // namespace detail

inline AttachmentLists ReadAttachmentLists(IKestruneRecord* item) {
  AttachmentLists lists;
  std::int32_t count = 0;
  if (SUCCEEDED(item->GetInt(KFIELD_ATTACHMENTCOUNT, &count))) lists.count = count;
  lists.idsUsable = detail::ReadInt32List(item, KFIELD_ATTACHMENTIDS, lists.count, &lists.ids);
  lists.typesUsable = detail::ReadInt32List(item, KFIELD_ATTACHMENTTYPES, lists.count, &lists.types);
  lists.sizesUsable = detail::ReadInt32List(item, KFIELD_ATTACHMENTSIZES, lists.count, &lists.sizes);
  const void* bytes = nullptr;
  int size = 0;
  if (SUCCEEDED(item->GetBlob(KFIELD_ATTACHMENTCHECKSUMS, &bytes, &size))) {
    if (size > 0) lists.checksums.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    lists.checksumsUsable = static_cast<std::int64_t>(size) == std::int64_t{lists.count} * kAttachmentChecksumSize;
  } else {
    lists.checksumsUsable = lists.count == 0;
  }
  return lists;
}

// Writes the four lists (not the count) as blobs.
inline void WriteAttachmentLists(IKestruneRecord* item, const AttachmentLists& lists) {
  const auto put = [item](FieldId id, const std::vector<BYTE>& bytes) {
    item->SetBlob(id, bytes.data(), static_cast<int>(bytes.size()));
  };
  put(KFIELD_ATTACHMENTIDS, PackInt32List(lists.ids));
  put(KFIELD_ATTACHMENTTYPES, PackInt32List(lists.types));
  put(KFIELD_ATTACHMENTSIZES, PackInt32List(lists.sizes));
  put(KFIELD_ATTACHMENTCHECKSUMS, lists.checksums);
}

}  // namespace kestrune
