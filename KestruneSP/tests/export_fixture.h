#pragma once
// Helpers of the exporter tests: files of a temp folder, UTF-16 output bytes
// as text, and small records.
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "KestruneAttachments.h"
#include "sp_environment.h"

namespace sptest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Little-endian UTF-16 bytes as UTF-8 text (the byte-order mark included).
inline std::string Utf16Bytes(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return plat::Utf16ToUtf8(text);
}

inline std::u16string U16(const QString& text) { return text.toStdU16String(); }

// Attachments in list order: (type, content).
inline void SetAttachments(IKestruneRecord* record, const std::vector<std::pair<int, std::string>>& attachments) {
  std::vector<std::int32_t> ids, types;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    ids.push_back(static_cast<std::int32_t>(100 + i));
    types.push_back(attachments[i].first);
    record->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), attachments[i].second.data(),
                    static_cast<int>(attachments[i].second.size()));
  }
  record->SetInt(KFIELD_ATTACHMENTCOUNT, static_cast<std::int32_t>(attachments.size()));
  const auto idBytes = kestrune::PackInt32List(ids);
  const auto typeBytes = kestrune::PackInt32List(types);
  record->SetBlob(KFIELD_ATTACHMENTIDS, idBytes.data(), static_cast<int>(idBytes.size()));
  record->SetBlob(KFIELD_ATTACHMENTTYPES, typeBytes.data(), static_cast<int>(typeBytes.size()));
}

}  // namespace sptest
