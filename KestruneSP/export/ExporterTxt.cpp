/*
 * Appends UTF-16 text to m_wide, where fields, custom fields and tracks all end in WriteNamedValue
 * as one "name: value" entry closed by CR LF.
 */
#include "ExporterTxt.h"

namespace kestrunesp {

void CExporterTxt::WriteField(FieldId id, std::u16string_view text, bool multiValue) {
  if (text.empty()) return;
  const char16_t* name = FieldName(id);
  WriteNamedValue(name ? name : u"", multiValue ? JoinMultiValue(text) : std::u16string(text));
}

void CExporterTxt::WriteNamedValue(std::u16string_view name, std::u16string_view value) {
  m_wide += name;
  m_wide += u": ";
  m_wide += value;
  m_wide += u"\r\n";
}

void CExporterTxt::WriteCustomFields(const TextList& names, const TextList& values) {
  // Pairs stop at the shorter list, and a pair with an empty name or value is left out.
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
    if (!names[i].empty() && !values[i].empty()) WriteNamedValue(names[i], values[i]);
}

void CExporterTxt::WriteTracks(const TextList& discs) {
  std::u16string text;
  for (std::size_t disc = 0; disc < discs.size(); ++disc) {
    text += u"Disc #" + NumberText(static_cast<long long>(disc) + 1) + u"\r\n";
    const TextList lines = plat::Split(discs[disc], u"\r\n", plat::EmptyParts::Drop);
    for (std::size_t line = 0; line < lines.size(); ++line)
      text += NumberText(static_cast<long long>(line) + 1) + u". " + lines[line] + u"\r\n";
  }
  // Going through WriteField leaves out an empty track list. The text already ends in CR LF, so an
  // empty line follows the block.
  WriteField(KFIELD_TRACKS, text, false);
}

void CExporterTxt::WriteTitle(std::u16string_view title) {
  m_wide += title;
  m_wide += u"\r\n";
}

}  // namespace kestrunesp
