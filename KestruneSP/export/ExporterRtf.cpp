/*
 * Builds the RTF document as bytes appended to m_bytes, so calls must come in document order:
 * BeginDocument opens the outer group that EndDocument closes, with the font table and body
 * settings between them. Text passes through WriteRun, which sets font and size anew for each run,
 * and EndParagraph ends the line. Fields, custom fields and review figures meet in
 * WriteNamedValue. Pictures go out as hex digits in groups of their own.
 */
#include "ExporterRtf.h"

#include <vector>

#include "KestruneAttachments.h"

namespace kestrunesp {

namespace {

constexpr int kTitleSize = 34;  // half points
constexpr int kFieldSize = 21;

// RTF names a picture's format; formats it cannot hold give null.
const char* PictureKeyword(const unsigned char* bytes, int size) {
  // Each size test comes before the bytes are read, so short content is not read past its end.
  if (size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return "\\pngblip";
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "\\jpegblip";
  return nullptr;
}

std::string Decimal(long long value) {
  const std::u16string digits = NumberText(value);
  return std::string(digits.begin(), digits.end());
}

}  // namespace

void CExporterRtf::BeginDocument() { m_bytes += "{\\rtf1\\ansi\\deff0"; }

void CExporterRtf::WriteFontTable() { m_bytes += "{\\fonttbl{\\f\\fswiss\\fcharset0 Georgia;}}"; }

void CExporterRtf::BeginBody() {
  m_bytes += "{\\*\\generator Kestrune;}{\\info{\\author Kestrune}}\\viewkind1\\uc1\\pard";
}

void CExporterRtf::EndDocument() { m_bytes += "\n}\n"; }

// The space after the last control word ends it and is not shown. Bold text "A{" in font 1 at size
// 21 becomes \f1\fs21\b A\{\b0.
void CExporterRtf::WriteRun(std::u16string_view text, bool bold, int font, int halfPoints) {
  m_bytes += "\\f" + Decimal(font) + "\\fs" + Decimal(halfPoints);
  if (bold) m_bytes += "\\b";
  m_bytes += ' ';
  for (const char16_t c : text) {
    if (c >= 128) {
      // Unsigned, as readers of these files expect: U+8A9E is \u35486?.
      m_bytes += "\\u" + Decimal(c) + "?";
      continue;
    }
    if (c == u'\\' || c == u'{' || c == u'}') m_bytes += '\\';
    m_bytes += static_cast<char>(c);
  }
  if (bold) m_bytes += "\\b0";
}

void CExporterRtf::WriteTitle(std::u16string_view title) {
  WriteRun(title, false, 0, kTitleSize);
  EndParagraph();
}

void CExporterRtf::WriteField(FieldId id, std::u16string_view text, bool multiValue) {
  if (text.empty()) return;
  const char16_t* name = FieldName(id);
  WriteNamedValue(name ? name : u"", multiValue ? JoinMultiValue(text) : std::u16string(text));
}

void CExporterRtf::WriteNamedValue(std::u16string_view name, std::u16string_view value) {
  WriteRun(std::u16string(name) + u": ", true, 1, kFieldSize);
  WriteRun(value, false, 1, kFieldSize);
  EndParagraph();
}

void CExporterRtf::WriteCustomFields(const TextList& names, const TextList& values) {
  // Names and values pair by index, so lists of unequal length write nothing at all.
  if (names.empty() || names.size() != values.size()) return;
  for (std::size_t i = 0; i < names.size(); ++i) WriteNamedValue(names[i], values[i]);
}

void CExporterRtf::WriteReviews(std::u16string_view average, std::u16string_view count, const TextList& summaries,
                                const TextList& ratings, const TextList& comments) {
  WriteField(KFIELD_AVGCUSTOMERRATING, average, false);
  WriteField(KFIELD_TOTALCUSTOMERREVIEW, count, false);
  for (std::size_t i = 0; i < comments.size() && i < summaries.size() && i < ratings.size(); ++i) {
    WriteRun(summaries[i] + u" (" + ratings[i] + u")", true, 1, kFieldSize);
    EndParagraph();
    WriteRun(comments[i], false, 1, kFieldSize);
    EndParagraph();
  }
}

void CExporterRtf::WriteTracks(const TextList& discs) {
  WriteRun(u"Tracks: ", true, 1, kFieldSize);
  EndParagraph();
  for (std::size_t disc = 0; disc < discs.size(); ++disc) {
    WriteRun(u"Disc #" + NumberText(static_cast<long long>(disc) + 1), true, 1, kFieldSize);
    EndParagraph();
    // Empty lines are dropped before numbering, so the numbers have no gaps; they start at 1 again
    // for each disc.
    const TextList lines = plat::Split(discs[disc], u"\r\n", plat::EmptyParts::Drop);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      WriteRun(NumberText(static_cast<long long>(line) + 1) + u". " + lines[line], false, 1, kFieldSize);
      EndParagraph();
    }
  }
}

void CExporterRtf::WritePicture(const unsigned char* bytes, int size) {
  const char* keyword = PictureKeyword(bytes, size);
  if (!keyword) return;
  static constexpr char kHex[] = "0123456789abcdef";
  m_bytes += "{\\pict";
  m_bytes += keyword;
  m_bytes += "\\picscalex100\\picscaley100 \n";
  for (int i = 0; i < size; ++i) {
    // High half first: 0x89 becomes 89. The break after 41 bytes keeps lines at 82 digits.
    m_bytes += kHex[bytes[i] >> 4];
    m_bytes += kHex[bytes[i] & 15];
    if ((i + 1) % 41 == 0) m_bytes += '\n';
  }
  m_bytes += '}';
}

void CExporterRtf::WritePictures(IKestruneRecord* record) {
  std::vector<std::int32_t> types;
  if (!AttachmentTypes(record, &types)) return;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // The index i serves both the type list and the content field, so attachments skipped here
    // still count.
    if (types[i] != kestrune::kAttachmentTypePicture) continue;
    const void* content = nullptr;
    int size = 0;
    if (SUCCEEDED(record->GetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), &content, &size)) && size > 0)
      WritePicture(static_cast<const unsigned char*>(content), size);
    EndParagraph();
  }
}

}  // namespace kestrunesp
