/*
 * Turns a filter kind and its values into the text of a WHERE clause, in task memory that the
 * caller frees. BuildWhere lets Condition choose the text for the kind, adds the tail and a
 * semicolon, and BuildSpecialViewWhere does the same for fixed conditions. Texts and ids appear
 * only as numbered placeholders, which a derived class spells in its dialect, so the values must
 * be bound in the order used here. Conditions that are not empty end in a blank, which lets a tail
 * follow directly.
 */
#include "SqlBuilderCore.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/taskmem.h"
#include "platform/text.h"

namespace ksqlcore {
namespace {

// The item columns a search term is looked for in, in this order.
constexpr std::array<const char*, 39> kSearchedColumns = {
    "TITLE",       "EAN",          "UPC",           "ASIN",       "MEDIA",       "PUBLISHER",
    "DESCRIPTION", "ASPECTRATIO",  "PICTUREFORMAT", "STUDIO",     "ACTORS",      "DIRECTORS",
    "FORMAT",      "LANGUAGE",     "ORIGINALTITLE", "AUTHORS",    "TRANSLATORS", "ISBN",
    "LABEL",       "ARTISTS",      "TRACKS",        "ESRBRATING", "FEATURES",    "PLATFORMS",
    "LISTPRICE",   "NOTES",        "SUBJECTS",      "GENRE",      "AUDIOFORMAT", "CATALOGNO",
    "LOCATION",    "SERIES",       "VOLUME",        "AWARDS",     "CREATOR",     "DEWEYDECIMALNUMBER",
    "TAG",         "CUSTOMFIELDS", "FILMLOCATION"};

// The product codes, searched once more without their separators: a
// scanner's plain digits find a code catalogued with hyphens.
constexpr std::array<const char*, 3> kProductCodeColumns = {"ISBN", "EAN", "UPC"};

// A product code as it is compared: without hyphens and blanks.
std::string CodeDigits(const std::string& value) { return "replace(replace(" + value + ",'-',''),' ','')"; }

// The searched text of a record: every searched column after a TAB, NULL
// taken as the empty text, then the product codes without separators.
const std::string& SearchedText() {
  // Built on first use and then shared, since each search term repeats this long text. The TAB
  // keeps a term from matching across two columns: title "Dune" before code "978" reads "Dune",
  // TAB, "978", so "Dune978" is not found. COALESCE is needed because joining a NULL would make
  // the whole text NULL.
  static const std::string text = [] {
    std::string s;
    for (const char* column : kSearchedColumns) {
      if (!s.empty()) s += " || ";
      s += "'\t' || COALESCE(KESTRUNE_RECORDS.";
      s += column;
      s += ",'')";
    }
    // A code stored as 978-0-441 is thus searchable both as written and as 9780441.
    for (const char* column : kProductCodeColumns)
      s += " || '\t' || " + CodeDigits(std::string("COALESCE(KESTRUNE_RECORDS.") + column + ",'')");
    return s;
  }();
  return text;
}

constexpr const char* kAttachmentJoin = "KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID ";

HRESULT CopyToTaskMem(const std::string& text, char** where) {
  if (!where) return E_POINTER;
  // One byte more than the text for the terminating zero. On failure `where` is left untouched.
  auto* block = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block, text.c_str(), text.size() + 1);
  *where = block;
  return S_OK;
}

}  // namespace

SearchTerms SplitSearchAlternative(std::string_view text) {
  SearchTerms terms;
  // Empty lines are kept because a line's position decides its meaning. With an empty first and
  // third line, "red TAB car" on the second and "blue" on the fourth, red and car are included and
  // blue is excluded.
  const std::vector<std::string> lines = plat::Split(text, "\n", plat::EmptyParts::Keep);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    auto& group = line < 2 ? terms.included : terms.excluded;
    for (std::string& term : plat::Split(lines[line], "\t", plat::EmptyParts::Drop)) group.push_back(std::move(term));
  }
  return terms;
}

std::string FormatSqlDate(double date) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters, so the buffer cannot run out.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, date, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

HRESULT CSqlBuilderCore::BuildWhere(int kind, int tail, const int* ints, int intFlag, const char* const* texts,
                                    int textCount, const double* dates, int dateCount, char** where) {
  const std::string condition = Condition(kind, ints, intFlag, texts, textCount, dates, dateCount);
  // Status 3 without a tail gives " WHERE (KESTRUNE_RECORDS.STATUS = 3) ;" where the dialect keeps
  // the default StatusCondition. The flag tells Tail whether an AND is needed before a join.
  return CopyToTaskMem(" WHERE " + condition + Tail(tail, !condition.empty()) + ";", where);
}

HRESULT CSqlBuilderCore::BuildSpecialViewWhere(int kind, int tail, char** where) {
  std::string condition;
  switch (kind) {
    case SPECIALVIEW_UNCATEGORISED: condition = UncategorisedCondition(); break;
    // NULL and the empty text both count as untagged, and the length test alone would miss NULL.
    case SPECIALVIEW_UNTAGGED:
      condition = "(KESTRUNE_RECORDS.TAG IS NULL OR (length(KESTRUNE_RECORDS.TAG) <= 0)) ";
      break;
    // Never true, so the view stays empty without needing a separate query form.
    case SPECIALVIEW_NOTHING: condition = "(1=2) "; break;
    case SPECIALVIEW_WITHOUTSTATUS: condition = WithoutStatusCondition(); break;
    case SPECIALVIEW_FAVOURITES: condition = "(KESTRUNE_RECORDS.RATING >= 50) "; break;
    // A NULL status or custom status makes its own comparison NULL, so such a record is kept only
    // if the other one holds.
    case SPECIALVIEW_WITHSTATUS:
      condition = "(KESTRUNE_RECORDS.STATUS >= 0 OR length(KESTRUNE_RECORDS.CUSTOMSTATUS)>0) ";
      break;
    case SPECIALVIEW_EVERYTHING: condition = "(1=1) "; break;
    default: break;
  }
  return CopyToTaskMem(" WHERE " + condition + Tail(tail, !condition.empty()) + ";", where);
}

std::string CSqlBuilderCore::Condition(int kind, const int* ints, int intFlag, const char* const* texts,
                                       int textCount, const double* dates, int dateCount) const {
  // The cases below read *ints only after this test. For the id kinds *ints is the number of
  // placeholders, for the status kind it is the status itself.
  const bool flagged = intFlag == 1 && ints;
  switch (kind) {
    case SQLFILTER_ITEMIDS:
      return flagged && *ints > 0 ? IdList("KESTRUNE_RECORDS.ID", *ints) : "";
    case SQLFILTER_CATEGORYIDS:
      return flagged && *ints > 0 ? IdList("KESTRUNE_RECORDS.SUBID", *ints) : "";
    // Only the number of tags matters here, as their texts are bound later. The search kind
    // differs: it must read the texts to know how many terms each holds.
    case SQLFILTER_TAGS: return textCount > 0 ? TagCondition(textCount) : "";
    case SQLFILTER_STATUS: return flagged ? StatusCondition(*ints) : "";
    case SQLFILTER_CUSTOMSTATUS: return textCount == 1 ? EqualsFirstValue("KESTRUNE_RECORDS.CUSTOMSTATUS") : "";
    case SQLFILTER_STATUSTARGET: return textCount == 1 ? StatusTargetCondition() : "";
    case SQLFILTER_STATUSDATEFROM:
    case SQLFILTER_STATUSDATETO:
      // The open-ended kinds have one date, so the second argument is an unused 0.
      return dateCount == 1 && dates ? StatusDateCondition(kind, dates[0], 0) : "";
    case SQLFILTER_STATUSDATERANGE:
      return dateCount == 2 && dates ? StatusDateCondition(kind, dates[0], dates[1]) : "";
    case SQLFILTER_SEARCHTEXT: return textCount > 0 && texts ? SearchCondition(texts, textCount) : "";
    case SQLFILTER_PRODUCTCODE: return textCount == 1 ? ProductCodeCondition() : "";
    default: return "";
  }
}

// A count of 2 gives "(COLUMN = first OR COLUMN = second) ", with IdParam writing the two
// placeholders. Callers pass a count above 0, since 0 would leave empty brackets.
std::string CSqlBuilderCore::IdList(const char* column, int count) const {
  std::string text = "(";
  for (int n = 1; n <= count; ++n) {
    if (n > 1) text += " OR ";
    text += column;
    text += " = " + IdParam(n);
  }
  return text + ") ";
}

// A record carries tag k when its CR LF separated tag list equals it, or holds
// it as an inner, first or last line. The patterns are joined in SQL around
// the bound value, so the tag never becomes SQL text.
std::string CSqlBuilderCore::TagCondition(int textCount) const {
  const std::string like = std::string(" ") + LikeOperator() + " ";
  std::string text = "(";
  for (int n = 1; n <= textCount; ++n) {
    // One parameter number is used four times for a tag, so each tag is bound once.
    const std::string tag = Param(n);
    // AND, unlike the OR of IdList: a record must carry every tag given.
    if (n > 1) text += " AND ";
    text += "(KESTRUNE_RECORDS.TAG = " + tag;
    // The line breaks around the value keep the tag "art" from matching inside "party".
    text += " OR KESTRUNE_RECORDS.TAG" + like + "'%\r\n' || " + tag + " || '\r\n%'";
    text += " OR KESTRUNE_RECORDS.TAG" + like + tag + " || '\r\n%'";
    text += " OR KESTRUNE_RECORDS.TAG" + like + "'%\r\n' || " + tag + ")";
  }
  return text + ") ";
}

std::string CSqlBuilderCore::StatusCondition(int status) const {
  // The status is written as a number into the text and takes up no parameter.
  return "(KESTRUNE_RECORDS.STATUS = " + std::to_string(status) + ") ";
}

std::string CSqlBuilderCore::StatusTargetCondition() const {
  return EqualsFirstValue("KESTRUNE_RECORDS.STATUSTARGET");
}

std::string CSqlBuilderCore::EqualsFirstValue(const char* column) const {
  return std::string("(") + column + " = " + Param(1) + ") ";
}

// Every alternative becomes the AND of its term tests; the alternatives are
// joined by OR. Terms are numbered across alternatives, included before
// excluded within one. An alternative without terms writes nothing.
std::string CSqlBuilderCore::SearchCondition(const char* const* texts, int textCount) const {
  // Upper case on both sides makes the search ignore letter case.
  const std::string searched = "upper(" + SearchedText() + ")";
  std::string text;
  // Counts on across alternatives. If the first includes a and excludes b and the second includes
  // c, the result is (a found AND b not found) OR (c found), with parameters 1, 2 and 3.
  int number = 0;
  for (int i = 0; i < textCount; ++i) {
    // A null text is read as empty and then skipped, using up no parameter number.
    const SearchTerms terms = SplitSearchAlternative(texts[i] ? texts[i] : "");
    if (terms.included.empty() && terms.excluded.empty()) continue;
    std::string alternative;
    auto addTests = [&](std::size_t count, const char* comparison) {
      for (std::size_t t = 0; t < count; ++t) {
        if (!alternative.empty()) alternative += " AND ";
        alternative += "strpos(" + searched + ", upper(" + Param(++number) + ")) " + comparison;
      }
    };
    // Included terms must be numbered first, matching the order in which SplitSearchAlternative
    // returns the groups.
    addTests(terms.included.size(), "> 0");
    addTests(terms.excluded.size(), "<= 0");
    if (!text.empty()) text += " OR ";
    text += "(" + alternative + ")";
  }
  // Stays empty when no alternative had a term, so that Tail sees no condition and adds no AND.
  return text.empty() ? text : text + " ";
}

// Codes are compared without their separators and letter case (an ISBN's
// check digit X).
std::string CSqlBuilderCore::ProductCodeCondition() const {
  // The bound code gets the same treatment as the columns, so "0-306-x" and "0306X" compare equal.
  const std::string code = CodeDigits("upper(" + Param(1) + ")");
  std::string text = "(";
  for (const char* column : kProductCodeColumns) {
    // A size above 1 means that a comparison already follows the opening bracket.
    if (text.size() > 1) text += " OR ";
    text += CodeDigits(std::string("upper(KESTRUNE_RECORDS.") + column + ")") + " = " + code;
  }
  return text + ") ";
}

std::string CSqlBuilderCore::Tail(int tail, bool wroteCondition) const {
  switch (tail) {
    case SQLTAIL_NONE: return "";
    case SQLTAIL_ATTACHMENTJOIN:
      // The join is itself a condition, so it needs an AND only after another one. The grouping
      // must come last.
      return std::string(wroteCondition ? " AND " : "") + kAttachmentJoin + GroupByTail();
    case SQLTAIL_GROUPBY: return GroupByTail();
    default: return ExtraTail(tail);
  }
}

const char* CSqlBuilderCore::ExtraTail(int) const { return ""; }

}  // namespace ksqlcore
