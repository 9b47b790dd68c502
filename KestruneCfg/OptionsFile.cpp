/*
 * Moves option values between memory and the INI file, driven by the option tables: an entry
 * without a stored name is skipped, and its kind selects the conversion. The Read helpers return
 * nothing for a value of the wrong type or form, and Load then leaves the current value in place,
 * so defaults must be set beforehand. Save is the counterpart and cuts texts at their first NUL.
 * The secret text passes through the protection object in both directions.
 */
#include "OptionsFile.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QtEndian>
#include <charconv>
#include <optional>

#include "platform/folders.h"

namespace kcfg {
namespace {

// PaneWidth1, for example, is kept under Options/PaneWidth1.
QString Key(const char* storedName) { return QStringLiteral("Options/") + QLatin1String(storedName); }

// A text ends at its first NUL character.
std::u16string_view UpToNul(const std::u16string& text) { return std::u16string_view(text.c_str()); }

// An INI file gives numbers back as strings, while a value set in the same QSettings object can
// still be an int, so both are accepted. A missing key has neither type and yields nothing.
std::optional<std::int32_t> ReadInt(const QVariant& value) {
  if (value.typeId() == QMetaType::Int) return value.toInt();
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const std::string digits = value.toString().toStdString();
  std::int32_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole string must be one number in range: 12 passes, while 12x, a leading space or
  // 3000000000 is refused.
  if (ec != std::errc() || digits.empty() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

std::optional<std::u16string> ReadText(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const std::u16string text = value.toString().toStdU16String();
  // The view points into the local string, so a copy is returned.
  return std::u16string(UpToNul(text));
}

// Little-endian 32-bit integers; surplus bytes of an incomplete last integer
// are dropped.
std::optional<std::vector<std::int32_t>> ReadInts(const QVariant& value) {
  if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray bytes = value.toByteArray();
  // Ten bytes give two integers. An empty byte array is a proper value, an empty list, and differs
  // from no value at all.
  std::vector<std::int32_t> ints(static_cast<std::size_t>(bytes.size()) / 4);
  if (ints.empty()) return ints;
  qFromLittleEndian<std::int32_t>(bytes.constData(), static_cast<qsizetype>(ints.size()), ints.data());
  return ints;
}

std::optional<std::vector<std::int32_t>> ReadRect(const QVariant& value) {
  auto ints = ReadInts(value);
  // The raw size is checked because ReadInts drops surplus bytes: 18 bytes would also come out as
  // four integers.
  if (!ints || value.toByteArray().size() != 16) return std::nullopt;
  return ints;
}

QByteArray IntBytes(const std::vector<std::int32_t>& ints) {
  if (ints.empty()) return {};
  // The bytes can start uninitialized because the conversion fills all of them.
  QByteArray bytes(static_cast<qsizetype>(ints.size() * 4), Qt::Uninitialized);
  qToLittleEndian<std::int32_t>(ints.data(), static_cast<qsizetype>(ints.size()), bytes.data());
  return bytes;
}

// UTF-16LE with the terminating NUL, the form the protected value holds.
QByteArray TextBytes(std::u16string_view text) {
  std::u16string withNul(text);
  withNul.push_back(u'\0');
  // A text of two characters becomes six bytes, the NUL included.
  QByteArray bytes(static_cast<qsizetype>(withNul.size() * 2), Qt::Uninitialized);
  qToLittleEndian<char16_t>(withNul.data(), static_cast<qsizetype>(withNul.size()), bytes.data());
  return bytes;
}

// Whole UTF-16LE characters, the last one NUL; the text up to the first NUL.
std::optional<std::u16string> TextFromBytes(const QByteArray& bytes) {
  // At least the NUL must be present, and an odd size cannot be whole characters.
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(bytes.size() / 2), u'\0');
  qFromLittleEndian<char16_t>(bytes.constData(), static_cast<qsizetype>(text.size()), text.data());
  if (text.back() != u'\0') return std::nullopt;
  return std::u16string(UpToNul(text));
}

}  // namespace

OptionsFile::OptionsFile(UserDataProtection protection)
    : m_settings(std::make_unique<QSettings>(
          QString::fromStdString((plat::ConfigFolder() / "Kestrune" / "Kestrune.ini").string()), QSettings::IniFormat)),
      m_protection(std::move(protection)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
OptionsFile::~OptionsFile() = default;

void OptionsFile::Load(OptionValues& values) const {
  // After a read error the values stay as they are, and Save stops on the same check, so defaults
  // do not overwrite an unreadable file.
  if (m_settings->status() != QSettings::NoError) return;
  for (std::size_t i = 0; i < kIntOptionCount; ++i) {
    if (!kIntOptions[i].storedName) continue;
    if (auto number = ReadInt(m_settings->value(Key(kIntOptions[i].storedName)))) values.ints[i] = *number;
  }
  for (std::size_t i = 0; i < kBufferOptionCount; ++i) {
    const BufferOptionInfo& info = kBufferOptions[i];
    if (!info.storedName) continue;
    const QVariant stored = m_settings->value(Key(info.storedName));
    BufferValue& value = values.buffers[i];
    switch (info.kind) {
      case BufferKind::Text:
        if (auto text = ReadText(stored)) value.text = std::move(*text);
        break;
      case BufferKind::SecretText:
        if (stored.typeId() == QMetaType::QByteArray) {
          // When the blob cannot be opened or its content is malformed, the option keeps the value
          // it had.
          const auto plain = m_protection.Unprotect(stored.toByteArray());
          if (auto text = plain ? TextFromBytes(*plain) : std::nullopt) value.text = std::move(*text);
        } else if (auto text = ReadText(stored)) {
          // A value stored as plain text is still accepted; the next Save replaces it with the
          // protected form or removes it.
          value.text = std::move(*text);
        }
        break;
      case BufferKind::IntArray:
        if (auto ints = ReadInts(stored)) value.ints = std::move(*ints);
        break;
      case BufferKind::Rect:
        if (auto ints = ReadRect(stored)) value.ints = std::move(*ints);
        break;
      case BufferKind::Folder:
        break;
    }
  }
}

void OptionsFile::Save(const OptionValues& values) {
  if (m_settings->status() != QSettings::NoError) return;
  for (std::size_t i = 0; i < kIntOptionCount; ++i) {
    if (kIntOptions[i].storedName) m_settings->setValue(Key(kIntOptions[i].storedName), values.ints[i]);
  }
  for (std::size_t i = 0; i < kBufferOptionCount; ++i) {
    const BufferOptionInfo& info = kBufferOptions[i];
    if (!info.storedName) continue;
    const QString key = Key(info.storedName);
    const BufferValue& value = values.buffers[i];
    switch (info.kind) {
      case BufferKind::Text: {
        // Callers may have resized the buffer beyond its text: a 260-character buffer holding abc
        // and then NULs is stored as abc.
        const std::u16string_view text = UpToNul(value.text);
        m_settings->setValue(key, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        break;
      }
      case BufferKind::SecretText: {
        // Never in the clear: a text that cannot be protected is not kept.
        const std::u16string_view text = UpToNul(value.text);
        // An empty text needs no key: it is stored as an empty byte array, which also replaces an
        // earlier blob.
        const auto blob = text.empty() ? std::optional<QByteArray>(QByteArray()) : m_protection.Protect(TextBytes(text));
        if (blob) m_settings->setValue(key, *blob);
        else m_settings->remove(key);
        break;
      }
      case BufferKind::IntArray:
      case BufferKind::Rect:
        m_settings->setValue(key, IntBytes(value.ints));
        break;
      case BufferKind::Folder:
        break;
    }
  }
  // Writes the changes out now rather than when the settings object is destroyed.
  m_settings->sync();
}

}  // namespace kcfg
