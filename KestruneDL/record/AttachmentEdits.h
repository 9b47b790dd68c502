#pragma once
// Edits of an item's attachments that keep its lists consistent: all four
// lists hold n entries and content i holds sizes[i] bytes with MD5 checksums[i].
#include "IKestruneRecord.h"

namespace kestrunedl {

// Each answers false and leaves the item unchanged when it cannot do its work.
bool LoadPictureAttachment(IKestruneRecord* item, const char16_t* filePath);
bool SetAttachmentContentById(IKestruneRecord* item, int attachmentId, const void* bytes, int size);
bool SetAttachmentContentByType(IKestruneRecord* item, int attachmentType, const void* bytes, int size);
bool RemoveAttachmentById(IKestruneRecord* item, int attachmentId);

}  // namespace kestrunedl
