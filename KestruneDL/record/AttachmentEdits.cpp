/*
 * Adds, replaces and removes the attachments of an item, which consist of a count, four parallel
 * lists (ids, types, sizes, checksums) and one content blob per list position. The position, not
 * the id, selects the content blob, so lists and blobs have to change together. The edits compute
 * the digest and check the lists before their first write to the item, so a refused edit leaves it
 * as it was. Removal refills a scratch copy through SetAttachmentContentByType and copies the
 * result back.
 */
#include "AttachmentEdits.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "KestruneAttachments.h"
#include "OwnObjects.h"
#include "TextParts.h"
#include "platform/taskmem.h"

namespace kestrunedl {
namespace {

using Digest = std::array<BYTE, kestrune::kAttachmentChecksumSize>;

// Attachment sizes are 32-bit values: files of 2 GiB or more cannot be kept.
constexpr std::uintmax_t kMaxAttachmentFileSize = 0x7FFFFFFF;

bool ComputeDigest(const void* bytes, int size, Digest* digest) {
  const quor::RootPtr<IStringUtil> util = CreateStringUtil();
  if (!util) return false;
  BYTE* result = nullptr;
  int length = 0;
  util->MD5(static_cast<const BYTE*>(bytes), size, &result, &length);
  // The length is checked before copying because the digest array has a fixed size; the result
  // buffer is freed whether or not it was usable.
  const bool ok = result && length == static_cast<int>(digest->size());
  if (ok) std::copy_n(result, digest->size(), digest->begin());
  CoTaskMemFree(result);
  return ok;
}

// Overwrites in place, so the caller must already have room for the entry: with 16-byte MD5
// digests, position 2 covers bytes 32 to 47.
void PutDigest(std::vector<BYTE>* checksums, std::size_t position, const Digest& digest) {
  std::copy(digest.begin(), digest.end(), checksums->begin() + static_cast<std::ptrdiff_t>(position * digest.size()));
}

void PutBytes(IKestruneRecord* item, FieldId id, const std::vector<BYTE>& bytes) {
  item->SetBlob(id, bytes.data(), static_cast<int>(bytes.size()));
}

// The smallest id of 0 or more that the list does not hold.
std::int32_t FreeId(const std::vector<std::int32_t>& ids) {
  // Gaps are filled first: {0, 1, 3} gives 2, an empty list gives 0.
  std::int32_t id = 0;
  while (std::find(ids.begin(), ids.end(), id) != ids.end()) ++id;
  return id;
}

bool ReadFile(const char16_t* filePath, std::vector<BYTE>* bytes) {
  const std::filesystem::path path(plat::Utf16ToUtf8(filePath));
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Empty files are refused, and the upper limit lets the caller cast the size to a 32-bit int
  // without loss.
  if (error || size == 0 || size > kMaxAttachmentFileSize) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->resize(size);
  file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
  // A short read, for instance when the file shrank after its size was taken, counts as failure.
  return file.gcount() == static_cast<std::streamsize>(size);
}

}  // namespace

// Describes the item as holding exactly one picture with id 0, whatever its lists held before.
// File and digest are obtained first, so a failure there writes nothing.
bool LoadPictureAttachment(IKestruneRecord* item, const char16_t* filePath) {
  if (!item || !filePath) return false;
  std::vector<BYTE> bytes;
  Digest digest;
  if (!ReadFile(filePath, &bytes) || !ComputeDigest(bytes.data(), static_cast<int>(bytes.size()), &digest))
    return false;
  kestrune::AttachmentLists lists;
  lists.ids = {0};
  lists.types = {kestrune::kAttachmentTypePicture};
  lists.sizes = {static_cast<std::int32_t>(bytes.size())};
  lists.checksums.assign(digest.begin(), digest.end());
  item->SetInt(KFIELD_ATTACHMENTCOUNT, 1);
  kestrune::WriteAttachmentLists(item, lists);
  PutBytes(item, kestrune::AttachmentContentField(0), bytes);
  return true;
}

bool SetAttachmentContentById(IKestruneRecord* item, int attachmentId, const void* bytes, int size) {
  Digest digest;
  if (!item || size <= 0 || !ComputeDigest(bytes, size, &digest)) return false;
  kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  // The type list is not required here, since replacing content by id neither reads nor rewrites
  // it.
  if (lists.count < 1 || !lists.idsUsable || !lists.sizesUsable || !lists.checksumsUsable) return false;
  const auto found = std::find(lists.ids.begin(), lists.ids.end(), attachmentId);
  if (found == lists.ids.end()) return false;
  const auto i = static_cast<std::size_t>(found - lists.ids.begin());
  lists.sizes[i] = size;
  PutDigest(&lists.checksums, i, digest);
  PutBytes(item, KFIELD_ATTACHMENTSIZES, kestrune::PackInt32List(lists.sizes));
  PutBytes(item, KFIELD_ATTACHMENTCHECKSUMS, lists.checksums);
  item->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), bytes, size);
  return true;
}

// Replaces the content of the first attachment with this type, or appends a new attachment when
// the type is absent.
bool SetAttachmentContentByType(IKestruneRecord* item, int attachmentType, const void* bytes, int size) {
  Digest digest;
  if (!item || size <= 0 || !ComputeDigest(bytes, size, &digest)) return false;
  kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  if (lists.count == 0) {
    lists = kestrune::AttachmentLists{};  // whatever lists an item without count holds are not its own
  } else if (!lists.Complete()) {
    return false;
  }
  const auto found = std::find(lists.types.begin(), lists.types.end(), attachmentType);
  // When the type is absent, found is end(), so i equals the old entry count, which is the
  // position the push_back calls below fill.
  const auto i = static_cast<std::size_t>(found - lists.types.begin());
  const bool append = found == lists.types.end();
  if (append) {
    lists.ids.push_back(FreeId(lists.ids));
    lists.types.push_back(attachmentType);
    lists.sizes.push_back(size);
    // Grows the checksum bytes by one digest so that PutDigest has room at position i.
    lists.checksums.resize(lists.checksums.size() + digest.size());
  } else {
    lists.sizes[i] = size;
  }
  PutDigest(&lists.checksums, i, digest);
  kestrune::WriteAttachmentLists(item, lists);
  item->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), bytes, size);
  // The count changes only for an appended entry; for an item that had none, the reset lists carry
  // count 0 and this writes 1.
  if (append) item->SetInt(KFIELD_ATTACHMENTCOUNT, lists.count + 1);
  return true;
}

// Rebuilds the item from a scratch copy that receives the kept attachments
// one by one, renumbered from 0 in their old order. An attachment that must
// be kept but whose content is not in the record (an item read without
// contents) leaves the item unchanged rather than losing the attachment.
bool RemoveAttachmentById(IKestruneRecord* item, int attachmentId) {
  if (!item) return false;
  const kestrune::AttachmentLists lists = kestrune::ReadAttachmentLists(item);
  const bool hasAttachments = lists.count > 0;
  // Ids decide what is dropped and types are needed to add the rest again; sizes and checksums are
  // recomputed from the content, so their state does not matter.
  if (hasAttachments && (!lists.idsUsable || !lists.typesUsable)) return false;

  quor::RootPtr<IKestruneRecord> scratch = CreateOwn<IKestruneRecord>(u"IKestruneRecord");
  if (!scratch) return false;
  scratch->SetType(RECORD_TYPE_ITEM);
  scratch->CopyFrom(item, 0);
  // The scratch must start without attachments, otherwise the first kept one would be merged into
  // old lists instead of starting at position 0.
  for (const FieldId id : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES,
                           KFIELD_ATTACHMENTCHECKSUMS, kestrune::AttachmentContentField(0)})
    scratch->RemoveBlob(id);
  scratch->RemoveInt(KFIELD_ATTACHMENTCOUNT);

  // With ids {0, 1, 2} of distinct types, removing 1 puts old content 0 at position 0 and old
  // content 2 at position 1, with ids {0, 1}. An id that is not in the list drops nothing and
  // still succeeds.
  for (std::size_t i = 0; hasAttachments && i < lists.ids.size(); ++i) {
    if (lists.ids[i] == attachmentId) continue;
    const void* content = nullptr;
    int size = 0;
    if (FAILED(item->GetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), &content, &size)) ||
        !SetAttachmentContentByType(scratch.get(), lists.types[i], content, size))
      return false;
  }
  // The item is first written here, after every kept attachment has reached the scratch.
  item->CopyFrom(scratch.get(), 1);
  return true;
}

}  // namespace kestrunedl
