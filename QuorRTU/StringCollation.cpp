// Sort names: person names inverted ("John Smith" -> "Smith, John"),
// leading articles moved behind ("The Long Road" -> "Long Road, The").
#include "StringCollation.h"

#include <QLocale>
#include <array>
#include <string_view>

namespace quorrtu {

namespace {

// The trailing blank belongs to the entry: it keeps "Theatre" from matching "The". TitleRule cuts
// it off when it appends the article.
constexpr std::array<std::u16string_view, 3> kArticles{u"The ", u"A ", u"An "};
constexpr std::array<std::u16string_view, 5> kGermanArticles{u"Der ", u"Die ", u"Das ", u"Ein ", u"Eine "};

// Words that mark a name as that of a group rather than a person.
constexpr std::array<std::u16string_view, 67> kGroupWords{
    u"0",        u"1",        u"2",          u"3",       u"a.k.a.",  u"artists",  u"artist",  u"and",
    u"big",      u"bad",      u"boy",        u"bone",    u"band",    u"blind",    u"blue",    u"break",
    u"board",    u"bastard",  u"black",      u"bon jovi", u"chemical", u"chains",  u"class",   u"def leppard",
    u"dire straits", u"dj",   u"day",        u"drive",   u"deep",    u"dream",    u"eleven",  u"featuring",
    u"free",     u" for ",    u"girl",       u"hero",    u"house",   u"hurricane", u"harmony", u"heart",
    u"ironjam",  u"monkey",   u"mama",       u"national", u" of ",   u"park",     u"press",   u"project",
    u"pink",     u"smashing", u"roses",      u"revolver", u"racer",  u"supply",   u"seven",   u"soundtrack",
    u"soundtracks", u"shop",  u"state",      u"stones",  u" the ",   u"team",     u"three",   u"top",
    u"white",    u"yellow",   u"led zeppelin"};

// Matched with the leading blank, so that cutting the suffix leaves no blank at the end of the
// name.
constexpr std::array<std::u16string_view, 2> kSuffixes{u" Jr.", u" Sr."};

// Makes a copy, so the result may outlive the viewed text.
QString View(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Printable ASCII that is neither a letter, a digit nor the blank.
bool IsPunctuation(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool IsSeparating(QChar c) { return c.isSpace() || IsPunctuation(c); }

// Letter case made uniform when the name is written in one case only:
// "JOHN SMITH" -> "John Smith". A "." or a mix of cases keeps the name as is.
QString NormaliseCase(QString name) {
  bool lower = false, upper = false;
  for (QChar c : name) {
    if (c == u'.') return name;
    lower = lower || c.isLower();
    upper = upper || c.isUpper();
    // Both cases seen means the writer chose the capitals, and the name is returned untouched.
    if (lower && upper) return name;
  }
  bool wordStart = true;
  for (qsizetype i = 0; i < name.size();) {
    if (wordStart) {
      name[i] = name[i].toUpper();
      wordStart = false;
    }
    // Each pass lowers the character after the current one. In "JOHN SMITH" that turns O, H and N
    // to lower case; at the blank the index moves on to S, which the next pass leaves in upper
    // case.
    if (++i < name.size()) {
      const bool space = name[i].isSpace();
      name[i] = name[i].toLower();
      if (space) {
        ++i;
        wordStart = true;
      }
    }
  }
  return name;
}

// Digits, commas and signs such as "&" rule out a person's name. So "Smith, John", which is
// already inverted, is left alone.
bool HasOnlyNameCharacters(const QString& name) {
  for (QChar c : name) {
    if (!c.isLetter() && !c.isSpace() && c != u'.' && c != u'-' && c != u'\'') return false;
  }
  return true;
}

bool LooksLikeGroup(const QString& name) {
  const QString lower = name.toLower();
  for (std::u16string_view entry : kGroupWords) {
    const QString word = View(entry);
    const qsizetype at = lower.indexOf(word);
    if (at < 0) continue;
    const qsizetype end = at + word.size();
    // The position tests come first, so that `lower` is not indexed before its start or past its
    // end. "Blue Smith" matches "blue" at 0 with a blank behind it; "Andrew Smith" does not match
    // "and", because an "r" follows.
    const bool before = at == 0 || IsSeparating(lower[at - 1]);
    const bool after = end == lower.size() || IsSeparating(lower[end]);
    if (at == 0 ? after : (end == lower.size() ? before : before && after)) return true;
  }
  return false;
}

}  // namespace

CStringCollation::CStringCollation() : m_german(QLocale().language() == QLocale::German) {
  // ConvertLines needs this object and returns E_FAIL while the pointer is null.
  QuorCreate(u"QuorRTU", u"IStringUtil", &m_stringUtil);
}

CStringCollation::~CStringCollation() {
  if (m_stringUtil) m_stringUtil->Release();
}

// Returns false, with `result` untouched, when the line stays as it is. A comma is taken as the
// sign of a line already in sort order, so a second run does not move anything again.
bool CStringCollation::TitleRule(const QString& line, int flags, QString* result) const {
  if (!(flags & COLLATE_ARTICLE) || line.size() < 2 || line.contains(u',')) return false;
  auto tryArticles = [&](const auto& articles) {
    for (std::u16string_view entry : articles) {
      const QString article = View(entry);
      // The article must be shorter than the line, so that `rest` has a first character to raise.
      if (article.size() >= line.size() || !line.startsWith(article, Qt::CaseInsensitive)) continue;
      QString rest = line.mid(article.size());
      rest[0] = rest[0].toUpper();
      *result = rest + QStringLiteral(", ") + article.chopped(1);
      return true;
    }
    return false;
  };
  // In German the English articles are still tried first, then the German ones: "Der lange Weg"
  // becomes "Lange Weg, Der".
  return tryArticles(kArticles) || (m_german && tryArticles(kGermanArticles));
}

bool CStringCollation::PersonRule(const QString& line, int flags, QString* result) const {
  if (!(flags & COLLATE_PERSONNAME) || line.size() < 2) return false;
  // Articles go first, if the flags ask for them: "The Stones" becomes "Stones, The" and is not
  // treated as a first and a last name.
  if (TitleRule(line, flags, result)) return true;
  QString name = NormaliseCase(line);
  // Must come before the character check, which would reject the underscore. "John_Smith" gives
  // "John Smith".
  if (name.contains(u'_')) {
    // An underscore keeps a group name from being inverted.
    *result = name.replace(u'_', u' ');
    return true;
  }
  if (!HasOnlyNameCharacters(name) || LooksLikeGroup(name)) return false;
  QString suffix;
  for (std::u16string_view entry : kSuffixes) {
    if (name.contains(View(entry))) {
      // The suffix is set aside and put back at the very end: "John Smith Jr." becomes "Smith,
      // John Jr.".
      suffix = View(entry);
      name.chop(suffix.size());
      break;
    }
  }
  // Looks from the right for the last blank with a word behind it. Starting at size - 2 keeps i +
  // 1 inside the name, and stopping at 1 keeps the first part from being empty. In "John Smith"
  // the blank is at 4, giving "Smith" and "John"; a single word finds none and fails.
  for (qsizetype i = name.size() - 2; i >= 1; --i) {
    if (name[i].isSpace() && !IsPunctuation(name[i + 1])) {
      *result = name.mid(i + 1) + QStringLiteral(", ") + name.left(i) + suffix;
      return true;
    }
  }
  return false;
}

// Applies one rule to each line. A single line that the rule leaves alone gives E_FAIL; among
// several lines it is kept as it stands, and the call fails only when none changed. A null text
// counts as empty.
HRESULT CStringCollation::ConvertLines(const char16_t* text, BSTR* sortName, int flags, LineRule rule) {
  if (!sortName || !m_stringUtil) return E_FAIL;
  const std::u16string_view whole = text ? std::u16string_view(text) : std::u16string_view();
  // A text of one line, as most are, is its only line: no splitting and
  // joining of lists (a list sorting many names asks for each).
  if (whole.find(u'\n') == std::u16string_view::npos) {
    QString sorted;
    if (!(this->*rule)(View(whole), flags, &sorted) || sorted.isEmpty()) return E_FAIL;
    *sortName = plat::AllocBstr(
        std::u16string_view(reinterpret_cast<const char16_t*>(sorted.utf16()), static_cast<std::size_t>(sorted.size())));
    return *sortName ? S_OK : E_OUTOFMEMORY;
  }
  // The same separator splits and rejoins the text. One "\r\n" anywhere selects it for the whole
  // text.
  const char16_t* separator = whole.find(u"\r\n") != std::u16string_view::npos ? u"\r\n" : u"\n";
  SAFEARRAY* split = nullptr;
  m_stringUtil->Split(text ? text : u"", separator, &split);
  plat::SafeArrayHolder lines(split);
  // Split also returns success when it has no parts to give, so the array is tested and not the
  // result.
  if (!lines.get()) return E_FAIL;

  // Starting at -1 means that a failed query yields an empty array and no pass of the loop.
  LONG upper = -1;
  SafeArrayGetUBound(lines.get(), 1, &upper);
  plat::SafeArrayHolder results(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(upper + 1)));
  if (!results.get()) return E_OUTOFMEMORY;
  bool converted = false;
  for (LONG i = 0; i <= upper; ++i) {
    plat::BstrHolder line;
    SafeArrayGetElement(lines.get(), &i, line.out());
    const std::u16string_view lineText = line.view();
    QString sorted;
    if ((this->*rule)(View(lineText), flags, &sorted) && !sorted.isEmpty()) {
      converted = true;
      plat::BstrHolder value(plat::AllocBstr(std::u16string_view(reinterpret_cast<const char16_t*>(sorted.utf16()),
                                                                 static_cast<std::size_t>(sorted.size()))));
      // SafeArrayPutElement stores its own copy of the string, so the holder still frees `value`.
      SafeArrayPutElement(results.get(), &i, value.get());
    } else {
      SafeArrayPutElement(results.get(), &i, line.get());
    }
  }
  if (!converted) return E_FAIL;
  return m_stringUtil->Join(results.get(), separator, sortName);
}

HRESULT CStringCollation::GetPersonSortName(const char16_t* text, BSTR* sortName, int flags) {
  return ConvertLines(text, sortName, flags, &CStringCollation::PersonRule);
}

HRESULT CStringCollation::GetTitleSortName(const char16_t* text, BSTR* sortName, int flags) {
  return ConvertLines(text, sortName, flags, &CStringCollation::TitleRule);
}

}  // namespace quorrtu
