// Search text: blank-separated words, quoted phrases, a leading minus that
// excludes, " OR " between alternatives, and lists of product codes.
#include <algorithm>
#include <vector>

#include "IKestruneSQL.h"
#include "KestruneQueryIds.h"
#include "KestruneStoreClient.h"
#include "Parser.h"
#include "QuorPublished.h"
#include "SqlBuilderCore.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestrunedl {
namespace {

constexpr std::u16string_view kOrSeparator = u" OR ";

bool IsQuote(char16_t c) { return c == u'"' || c == u'\u201C' || c == u'\u201D'; }

// Pieces of an OR text between the " OR " separators that lie outside
// quoted phrases; nothing when no separator has text after it or a quote is
// left open.
std::vector<std::u16string> SplitOrText(const std::u16string& text) {
  std::vector<std::size_t> quotes, separators;
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (IsQuote(text[p])) quotes.push_back(p);
    if (text.compare(p, kOrSeparator.size(), kOrSeparator) == 0 && p + kOrSeparator.size() < text.size())
      separators.push_back(p);
  }
  if (separators.empty() || quotes.size() % 2 != 0) return {};
  std::erase_if(separators, [&](std::size_t p) {
    for (std::size_t q = 0; q < quotes.size(); q += 2)
      if (quotes[q] < p && p + kOrSeparator.size() <= quotes[q + 1]) return true;
    return false;
  });
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  for (std::size_t p : separators) {
    pieces.push_back(p > start ? text.substr(start, p - start) : std::u16string());
    start = p + kOrSeparator.size();
  }
  pieces.push_back(text.substr(std::min(start, text.size())));
  return pieces;
}

bool IsCodeList(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u' ' || c == u'X'; });
}

// A term written as an ISBN, EAN or UPC with hyphens or blanks is searched
// without them: the store compares product codes without separators, so
// "978-0-14-143951-8" finds the code however it was catalogued. Other terms
// stay as typed.
std::u16string SearchForm(const std::u16string& term) {
  std::u16string digits;
  for (char16_t c : term) {
    if (c == u'-' || c == u' ') continue;
    if (!((c >= u'0' && c <= u'9') || ((c == u'X' || c == u'x') && digits.size() == 9))) return term;
    digits += c;
  }
  const bool code = digits.size() == 10 || ((digits.size() == 12 || digits.size() == 13) &&
                                            digits.find_first_of(u"Xx") == std::u16string::npos);
  return code ? digits : term;
}

std::vector<std::u16string> SplitAlternatives(const std::u16string& text) {
  std::vector<std::u16string> alternatives;
  if (text.find(kOrSeparator) != std::u16string::npos) {
    alternatives = SplitOrText(text);
  } else if (IsCodeList(text)) {
    alternatives = plat::Split(text, u" ", plat::EmptyParts::Drop);
  } else {
    alternatives.push_back(text);
  }
  std::erase_if(alternatives, [](const std::u16string& a) { return a.empty(); });
  return alternatives;
}

// Reads one alternative into its four term groups and writes them as the
// filter builder's alternative text: one LF-separated line per group
// (included phrases, included words, excluded phrases, excluded words),
// TAB-separated terms.
std::u16string AlternativeString(const std::u16string& alternative) {
  std::vector<std::u16string> groups[4];  // included phrases, included words, excluded phrases, excluded words
  std::u16string word, phrase;
  bool inPhrase = false, exclude = false, wordStart = true, lastEndsWord = false;
  auto endWord = [&] {
    if (!word.empty()) groups[exclude ? 3 : 1].push_back(SearchForm(word));
    word.clear();
    exclude = false;
    wordStart = true;
  };
  for (char16_t c : alternative) {
    lastEndsWord = false;
    if (inPhrase) {
      if (IsQuote(c)) {
        inPhrase = false;
        if (!phrase.empty()) groups[exclude ? 2 : 0].push_back(SearchForm(phrase));
      } else {
        phrase += c;
      }
    } else if (IsQuote(c)) {
      inPhrase = true;
      phrase.clear();
    } else if (c == u'-' && wordStart) {
      exclude = true;
    } else if (c == u' ') {
      endWord();
      lastEndsWord = true;
    } else {
      word += c;
      wordStart = false;
      lastEndsWord = true;
    }
  }
  if (lastEndsWord) endWord();

  std::vector<std::u16string> lines;
  for (const auto& group : groups) lines.push_back(plat::Join(group, u"\t"));
  return plat::Join(lines, u"\n");
}

// The search terms of an alternative text, in the builder's numbering.
void AppendTerms(std::string_view alternative, std::vector<std::u16string>& terms) {
  const ksqlcore::SearchTerms split = ksqlcore::SplitSearchAlternative(alternative);
  for (const auto* group : {&split.included, &split.excluded})
    for (std::string_view term : *group) terms.push_back(plat::Utf8ToUtf16(term));
}

}  // namespace

HRESULT CKestruneParser::ParseSearchText(const char16_t* text, int* queryId, char** where, SAFEARRAY** values) {
  if (queryId) *queryId = QUERY_ITEMS_WHERE;
  if (!text || !where || !values || !m_stringUtil) return E_FAIL;

  // Alternatives written as UTF-8 texts; one without any term is dropped.
  std::vector<std::string> alternatives;
  std::vector<std::u16string> terms;
  for (const auto& alternative : SplitAlternatives(text)) {
    char* utf8 = nullptr;
    if (FAILED(m_stringUtil->BstrToMultiByte(CP_UTF8, AlternativeString(alternative).c_str(), &utf8))) continue;
    std::string converted(utf8);
    CoTaskMemFree(utf8);
    const std::size_t before = terms.size();
    AppendTerms(converted, terms);
    if (terms.size() > before) alternatives.push_back(std::move(converted));
  }
  if (alternatives.empty()) return E_FAIL;

  IKestruneSQL* builder = quor::Find<IKestruneSQL>();
  if (!builder) return E_FAIL;
  std::vector<const char*> texts;
  for (const auto& a : alternatives) texts.push_back(a.c_str());
  char* built = nullptr;
  if (FAILED(builder->BuildWhere(SQLFILTER_SEARCHTEXT, SQLTAIL_GROUPBY, nullptr, 0, texts.data(),
                                 static_cast<int>(texts.size()), nullptr, 0, &built)))
    return E_FAIL;
  SAFEARRAY* array = kestrune::TextParameters(terms);
  if (!array) {
    CoTaskMemFree(built);
    return E_OUTOFMEMORY;
  }
  *where = built;
  *values = array;
  return S_OK;
}

}  // namespace kestrunedl
