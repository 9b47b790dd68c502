#pragma once
// Reading and checking the attachment lists of items in the helper tests.
#include <map>
#include <string>
#include <vector>

#include "IStringUtil.h"
#include "KestruneAttachments.h"
#include "dl_fixture.h"
#include "platform/taskmem.h"

namespace dltest {

using Bytes = std::vector<BYTE>;

inline Bytes Md5(const Bytes& bytes) {
  IStringUtil* util = nullptr;
  QuorCreate(u"QuorRTU", u"IStringUtil", &util);
  EXPECT_NE(util, nullptr);
  BYTE* digest = nullptr;
  int length = 0;
  util->MD5(bytes.data(), static_cast<int>(bytes.size()), &digest, &length);
  Bytes result(digest, digest + length);
  CoTaskMemFree(digest);
  util->Release();
  return result;
}

// One attachment as the lists describe it.
struct Attachment {
  std::int32_t id, type;
  Bytes content;
  bool operator==(const Attachment&) const = default;
};

// Asserts the item is consistent: the four lists hold n entries, ids are
// unique and each content i has sizes[i] bytes with MD5 checksums[i].
inline void ExpectConsistent(IKestruneRecord* item) {
  const kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  if (lists.count == 0) return;
  ASSERT_TRUE(lists.Complete()) << "count " << lists.count;
  for (int i = 0; i < lists.count; ++i) {
    const Bytes content = BlobOf(item, kestrune::AttachmentContentField(i));
    EXPECT_EQ(static_cast<int>(content.size()), lists.sizes[i]) << "position " << i;
    const Bytes checksum(lists.checksums.begin() + i * 16, lists.checksums.begin() + i * 16 + 16);
    EXPECT_EQ(Md5(content), checksum) << "position " << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(lists.ids[j], lists.ids[i]);
  }
}

// The item's attachments in list order (assumes a consistent item).
inline std::vector<Attachment> AttachmentsOf(IKestruneRecord* item) {
  const kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  std::vector<Attachment> result;
  for (int i = 0; i < lists.count && lists.Complete(); ++i)
    result.push_back({lists.ids[i], lists.types[i], BlobOf(item, kestrune::AttachmentContentField(i))});
  return result;
}

// Every attachment field of an item, to check that an operation left it unchanged.
inline std::map<FieldId, Bytes> AttachmentFields(IKestruneRecord* item) {
  std::map<FieldId, Bytes> fields;
  std::int32_t count = -99;
  item->GetInt(KFIELD_ATTACHMENTCOUNT, &count);
  fields[KFIELD_ATTACHMENTCOUNT] = kestrune::PackInt32List(std::vector<std::int32_t>{count});
  for (FieldId id = KFIELD_ATTACHMENTIDS; id <= KFIELD_ATTACHMENTCHECKSUMS; ++id)
    if (HasBlob(item, id)) fields[id] = BlobOf(item, id);
  for (int i = 0; i < 8; ++i)
    if (HasBlob(item, kestrune::AttachmentContentField(i))) fields[kestrune::AttachmentContentField(i)] = BlobOf(item, kestrune::AttachmentContentField(i));
  return fields;
}

}  // namespace dltest
