/*
 * Collects each record as a row of named cells and builds the text when the output is asked for,
 * since a later record may still add columns to the header. Title, rating and tracks are turned
 * into text and take the same path as ordinary fields.
 */
#include "ExporterCsv.h"

namespace kestrunesp {

void CExporterCsv::WriteField(FieldId id, std::u16string_view text, bool multiValue) {
  // An empty field adds no column. Named values differ: they add theirs even when empty.
  if (text.empty()) return;
  const char16_t* name = FieldName(id);
  if (!name) return;
  SetColumnValue(name, multiValue ? JoinMultiValue(text) : std::u16string(text));
}

void CExporterCsv::WriteNamedValue(std::u16string_view name, std::u16string_view value) {
  SetColumnValue(name, std::u16string(value));
}

void CExporterCsv::WriteCustomFields(const TextList& names, const TextList& values) {
  if (names.empty() || names.size() != values.size()) return;
  for (std::size_t i = 0; i < names.size(); ++i) WriteNamedValue(names[i], values[i]);
}

// Puts all discs into one cell: a disc with the tracks A and B reads "Disc #1 {1. A.  2. B.  }  ".
// Track numbers restart with each disc.
void CExporterCsv::WriteTracks(const TextList& discs) {
  std::u16string text;
  for (std::size_t disc = 0; disc < discs.size(); ++disc) {
    text += u"Disc #" + NumberText(static_cast<long long>(disc) + 1) + u" {";
    const TextList lines = plat::Split(discs[disc], u"\r\n", plat::EmptyParts::Drop);
    for (std::size_t line = 0; line < lines.size(); ++line)
      text += NumberText(static_cast<long long>(line) + 1) + u". " + lines[line] + u".  ";
    text += u"}  ";
  }
  WriteField(KFIELD_TRACKS, text, false);
}

void CExporterCsv::WriteTitle(std::u16string_view title) { WriteField(KFIELD_TITLE, title, false); }

void CExporterCsv::WriteRating(int rating) { WriteField(KFIELD_RATING, RatingText(rating), false); }

void CExporterCsv::RenderOutput() {
  if (m_rows.empty()) return;  // no record written: the buffer stays empty
  // Assigning replaces earlier text, so rendering twice does not double the output.
  m_wide.assign(1, u'\uFEFF');
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    m_wide += m_columns[i];
    m_wide += i + 1 < m_columns.size() ? std::u16string_view(m_separator) : u"\r\n";
  }
  for (const TextList& row : m_rows) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      if (i) m_wide += m_separator;
      // This row was stored before the column existed: it gets the separator but no quotes. A cell
      // left empty inside the row is written as a pair of quotes.
      if (i >= row.size()) continue;
      // A quote inside a value is doubled, as every spreadsheet reads it.
      m_wide += u'"';
      for (const char16_t c : row[i]) {
        if (c == u'"') m_wide += u'"';
        m_wide += c;
      }
      m_wide += u'"';
    }
    m_wide += u"\r\n";
  }
}

}  // namespace kestrunesp
