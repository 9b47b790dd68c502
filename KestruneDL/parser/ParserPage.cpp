// Pages of data-source definitions: every match of a stage's expression
// becomes one item record, its capture groups mapped onto item fields.
#include <boost/regex/icu.hpp>

#include <exception>
#include <string>

#include "Parser.h"
#include "ParserSupport.h"
#include "platform/bstr.h"

namespace kestrunedl {
namespace {

using Match = boost::match_results<const char16_t*>;

// Boost.Regex's default syntax over UTF-16; throws on a bad expression.
boost::u32regex Compile(const std::u16string& pattern) {
  return boost::make_u32regex(pattern.data(), pattern.data() + pattern.size(), boost::regex_constants::perl);
}

// Sets the field that a captured text maps onto, converted by its kind.
void SetCapturedField(IStringUtil* stringUtil, IKestruneRecord* record, FieldId id, const std::u16string& text) {
  switch (id) {
    case KFIELD_STATUS:
    case KFIELD_DATEADDED:
    case KFIELD_RATING:
    case KFIELD_STATUSBEGINDATE:
    case KFIELD_STATUSENDDATE:
    case KFIELD_NUMCOPIES: return;
    case KFIELD_RELEASEDATE:
    case KFIELD_THEATRICALRELEASE:
    case KFIELD_PUBLICATIONDATE: return SetDateField(stringUtil, record, id, text);
    case KFIELD_SALESRANK:
    case KFIELD_IMDBRATING: record->SetInt(id, ReadLeadingInt(text)); return;
    default:
      if (id >= KFIELD_TITLE && id <= KFIELD_PLOT) record->SetString(id, text.c_str());
  }
}

// The text a pre-parse expression narrows the page to: the one capture group
// of ".*?EXPRESSION.*?" matched against the whole page; empty otherwise.
std::u16string PreParse(const std::u16string& page, const char16_t* expression) {
  try {
    const boost::u32regex regex = Compile(u".*?" + std::u16string(expression) + u".*?");
    Match match;
    if (boost::u32regex_match(page.data(), page.data() + page.size(), match, regex) && match.size() == 2 &&
        match.length(1) > 0)
      return match.str(1);
  } catch (const std::exception&) {
  }
  return {};
}

}  // namespace

HRESULT CKestruneParser::ParsePageFile(const char16_t* pagePath, UINT codePage, const char16_t* preParseExpression,
                                       const char16_t* expression, const int* fieldIds, int fieldCount) {
  m_records->Clear();
  m_records->SetType(RECORD_TYPE_ITEM);
  if (!m_stringUtil || !expression || (fieldCount > 0 && !fieldIds)) return E_FAIL;

  std::u16string text;
  plat::BstrHolder converted;
  const std::string bytes = ReadFileUpToNul(pagePath).value_or(std::string());
  if (SUCCEEDED(m_stringUtil->MultiByteToBstr(codePage, bytes.c_str(), converted.out())))
    text = converted.view();
  if (preParseExpression && *preParseExpression) text = PreParse(text, preParseExpression);
  if (text.empty()) return E_FAIL;

  // Iterating starts each search where the last match ended, with the text
  // before it as context, and steps past empty matches.
  try {
    const boost::u32regex regex = Compile(expression);
    const char16_t* begin = text.data();
    for (boost::u32regex_iterator<const char16_t*> it(begin, begin + text.size(), regex), end; it != end; ++it) {
      const Match& match = *it;
      if (static_cast<int>(match.size()) - 1 != fieldCount) continue;
      IKestruneRecord* record = NewItemRecord();
      for (int i = 1; i <= fieldCount; ++i) {
        if (match.length(i) > 0)
          SetCapturedField(m_stringUtil, record, static_cast<FieldId>(fieldIds[i - 1]), match.str(i));
      }
      m_records->AppendRecord(record, 0);
      record->Release();
    }
  } catch (const std::exception&) {
    return E_FAIL;  // a bad expression or a search that gave up; records found so far stay
  }
  return S_OK;
}

}  // namespace kestrunedl
