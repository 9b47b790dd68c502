/*
 * Turns each field id into at most one kind of writer call: a switch picks the fields that need
 * their own getter or formatting, and the rest go out as plain text. Texts are read as views into
 * the record's own strings, and a field the record lacks is passed over without stopping the loop.
 * Status and dates are formatted by two helper objects made in the constructor. Reviews and custom
 * fields are first cut into parallel lists, whose entries belong together by index. Category names
 * must be set before the first Write, or no category is written.
 */
#include "ExportFieldWriter.h"

#include "KestruneCopiesText.h"

#include "Money.h"
#include "platform/bstr.h"

namespace kestrunesp {

namespace {

// Returns a view of the text behind the record's pointer, not a copy, so it must not outlive that
// text. `present` tells a stored empty text (true) from a missing one (false); both give an empty
// view.
std::u16string_view TextOf(IKestruneRecord* record, FieldId id, bool* present = nullptr) {
  const char16_t* text = nullptr;
  const bool found = SUCCEEDED(record->GetString(id, &text)) && text;
  if (present) *present = found;
  return found ? std::u16string_view(text) : std::u16string_view();
}

// These fields hold several values in one text, and the writer decides how to join them. A field
// missing from this list goes out as ordinary text with its line breaks in it.
bool IsMultiValue(FieldId id) {
  switch (id) {
    case KFIELD_ACTORS: case KFIELD_DIRECTORS: case KFIELD_FORMAT: case KFIELD_LANGUAGE: case KFIELD_AUTHORS:
    case KFIELD_TRANSLATORS: case KFIELD_ARTISTS: case KFIELD_FEATURES: case KFIELD_PLATFORMS:
    case KFIELD_SUBJECTS: case KFIELD_GENRE: case KFIELD_TAG: case KFIELD_CREATOR:
      return true;
    default:
      return false;
  }
}

// Fields that other entries write, or that are not exported at all.
bool IsNeverWritten(FieldId id) {
  switch (id) {
    case KFIELD_AMAZONSITE: case KFIELD_ICON: case KFIELD_IMAGEURLLARGE: case KFIELD_IMAGEURLSMALL:
    case KFIELD_IMAGEURLMEDIUM: case KFIELD_DVDLAYERS: case KFIELD_DVDSIDES: case KFIELD_CRRATING:
    case KFIELD_CRSUMMARY: case KFIELD_AMAZONOFFERLSTID: case KFIELD_AMAZONPRICE: case KFIELD_AMAZONAVAIL:
    case KFIELD_LOWESTNEWPRICE: case KFIELD_TOTALNEW: case KFIELD_LOWESTUSEDPRICE: case KFIELD_TOTALUSED:
    case KFIELD_CUSTOMSTATUS: case KFIELD_FILELIST: case KFIELD_STATUSTARGET: case KFIELD_STATUSBEGINDATE:
    case KFIELD_STATUSENDDATE: case KFIELD_SALESRANK: case KFIELD_IMDBRATING:
      return true;
    default:
      // Ids outside the span from KFIELD_SUBID to KFIELD_PLOT count as not exported, so the order
      // of the enum matters here: a new field has to lie inside that span to be written.
      return id < KFIELD_SUBID || id > KFIELD_PLOT;
  }
}

}  // namespace

// Empty parts are dropped before the trim, not after it. "5\r\n\r\n4" splits into "5\r", "\r" and
// "4" and so gives "5", "" and "4", while "5\n\n4" gives just "5" and "4".
TextList SplitTrimmedLines(std::u16string_view text) {
  TextList lines;
  for (const std::u16string& part : plat::Split(text, u"\n", plat::EmptyParts::Drop))
    lines.emplace_back(plat::Trim(part, u" \r"));
  return lines;
}

// Appends to both lists in step, so they stay equally long. The first tab ends the name and later
// tabs stay in the value: "Shelf\tA3\tleft" gives "Shelf" and "A3\tleft". A line without a tab, or
// with nothing before it, is skipped; an empty value is kept.
void SplitCustomFields(std::u16string_view text, TextList* names, TextList* values) {
  for (const std::u16string& line : SplitTrimmedLines(text)) {
    const std::size_t tab = line.find(u'\t');
    if (tab == std::u16string::npos || tab == 0) continue;
    names->push_back(line.substr(0, tab));
    values->push_back(line.substr(tab + 1));
  }
}

bool WritesOwnColumn(FieldId id) {
  return !IsNeverWritten(id) && id != KFIELD_CUSTOMFIELDS && id != KFIELD_CRCOMMENT;
}

// Both pointers are tested before use: without them the dates and the status are left out and the
// other fields are still written.
CExportFieldWriter::CExportFieldWriter()
    : m_strings(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_helper(quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper")) {}

void CExportFieldWriter::Write(IKestruneRecord* record, const std::vector<FieldId>& fields, CExporterBase& writer,
                               bool pictures, std::int64_t* priceSum) {
  for (const FieldId id : fields) {
    if (IsNeverWritten(id)) continue;
    bool present = false;
    switch (id) {
      case KFIELD_SUBID: {
        std::int32_t category = 0;
        // This break leaves the switch, not the loop, so a failed read costs one field and the
        // next id follows.
        if (FAILED(record->GetInt(id, &category))) break;
        const auto found = m_categories.find(category);
        // An id without a name, or with an empty one, is left out; the bare number is never
        // written.
        if (found != m_categories.end() && !found->second.empty()) writer.WriteField(id, found->second, false);
        break;
      }
      case KFIELD_TITLE: {
        const std::u16string_view title = TextOf(record, id, &present);
        if (!present) break;
        writer.WriteTitle(title);
        // Pictures hang on the title: they follow it directly, and a record without a title gets
        // none.
        if (pictures) writer.WritePictures(record);
        break;
      }
      case KFIELD_STATUS: WriteStatus(record, writer); break;
      case KFIELD_RELEASEDATE: case KFIELD_THEATRICALRELEASE: case KFIELD_PUBLICATIONDATE: case KFIELD_DATEADDED:
        WriteDate(record, id, writer);
        break;
      case KFIELD_TRACKS: {
        const std::u16string_view tracks = TextOf(record, id, &present);
        // A blank line parts the discs: "A\r\nB\r\n\r\nC" becomes the discs "A\r\nB" and "C".
        // Cutting a disc into its tracks is left to the writer.
        if (present) writer.WriteTracks(plat::Split(tracks, u"\r\n\r\n", plat::EmptyParts::Drop));
        break;
      }
      case KFIELD_CRCOMMENT: WriteReviews(record, writer); break;
      case KFIELD_CUSTOMFIELDS: {
        const std::u16string_view text = TextOf(record, id, &present);
        if (!present) break;
        TextList names, values;
        SplitCustomFields(text, &names, &values);
        writer.WriteCustomFields(names, values);
        break;
      }
      case KFIELD_LISTPRICE: {
        const std::u16string_view price = TextOf(record, id, &present);
        if (!present) break;
        writer.WriteField(id, price, false);
        // The price is written as it stands even when it can't be parsed; it then just adds
        // nothing to the sum. A parsed 12.50 adds 125000.
        if (const auto amount = kestrune::ParseMoney(price)) *priceSum += *amount;
        break;
      }
      case KFIELD_NUMCOPIES: {
        // A server library counts the copies; the stored column is unused there.
        const std::u16string_view stored = TextOf(record, id, &present);
        // A stored text wins even when it is empty, in which case nothing is written; the count is
        // worked out just for records without one.
        const std::u16string copies = present ? std::u16string(stored) : kestrune::CopiesText(record);
        if (!copies.empty()) writer.WriteField(id, copies, false);
        break;
      }
      case KFIELD_RATING: {
        std::int32_t rating = 0;
        if (SUCCEEDED(record->GetInt(id, &rating))) writer.WriteRating(rating);
        break;
      }
      default: {
        const std::u16string_view text = TextOf(record, id, &present);
        if (present) writer.WriteField(id, text, IsMultiValue(id));
      }
    }
  }
}

// A custom status takes precedence over the numeric one, which is then not read and stays -1. With
// neither of them nothing is written.
void CExportFieldWriter::WriteStatus(IKestruneRecord* record, CExporterBase& writer) {
  bool hasCustom = false;
  const std::u16string_view custom = TextOf(record, KFIELD_CUSTOMSTATUS, &hasCustom);
  std::int32_t status = -1;
  const bool hasStatus = !hasCustom && SUCCEEDED(record->GetInt(KFIELD_STATUS, &status));
  if ((!hasCustom && !hasStatus) || !m_helper) return;
  double begin = 0, end = 0;
  // The results are ignored because a status may lack its dates; both start at 0 for that case.
  record->GetDouble(KFIELD_STATUSBEGINDATE, &begin);
  record->GetDouble(KFIELD_STATUSENDDATE, &end);
  const std::u16string customText(custom);
  const std::u16string target(TextOf(record, KFIELD_STATUSTARGET));
  BSTR text = nullptr;
  // Null, not an empty text, tells the formatter that there is no custom status.
  if (SUCCEEDED(m_helper->FormatStatusText(status, hasCustom ? customText.c_str() : nullptr, target.c_str(), begin,
                                           end, 1, &text)) && text)
    writer.WriteField(KFIELD_STATUS, plat::BstrView(text), false);
  // SysFreeString accepts null, so this one call serves success and failure alike.
  SysFreeString(text);
}

void CExportFieldWriter::WriteDate(IKestruneRecord* record, FieldId id, CExporterBase& writer) {
  double date = 0;
  BSTR text = nullptr;
  if (FAILED(record->GetDouble(id, &date)) || !m_strings) return;
  if (SUCCEEDED(m_strings->FormatDate(date, &text, DATE_SHORTDATE)) && text)
    writer.WriteField(id, plat::BstrView(text), false);
  SysFreeString(text);
}

// The lines of the three texts belong together by position. If the counts differ, say three
// comments but two ratings, no pairing can be relied on and the whole block is dropped, with the
// average and the total too.
void CExportFieldWriter::WriteReviews(IKestruneRecord* record, CExporterBase& writer) {
  const TextList ratings = SplitTrimmedLines(TextOf(record, KFIELD_CRRATING));
  const TextList summaries = SplitTrimmedLines(TextOf(record, KFIELD_CRSUMMARY));
  const TextList comments = SplitTrimmedLines(TextOf(record, KFIELD_CRCOMMENT));
  if (comments.empty() || ratings.size() != comments.size() || summaries.size() != comments.size()) return;
  writer.WriteReviews(TextOf(record, KFIELD_AVGCUSTOMERRATING), TextOf(record, KFIELD_TOTALCUSTOMERREVIEW), summaries,
                      ratings, comments);
}

}  // namespace kestrunesp
