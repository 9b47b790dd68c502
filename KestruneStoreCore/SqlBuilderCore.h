#pragma once
// The logic that both dialects of the SQL filter builder share: the shape of
// a WHERE text, the filter kinds whose conditions read alike in both, the
// tails and the fixed views. A dialect supplies only the texts that differ.
#include <string>
#include <string_view>
#include <vector>

#include "IKestruneSQL.h"

namespace ksqlcore {

class CSqlBuilderCore : public IKestruneSQL, public CQuorObjectRoot {
public:
  HRESULT BuildWhere(int kind, int tail, const int* ints, int intFlag, const char* const* texts, int textCount,
                     const double* dates, int dateCount, char** where) override;
  HRESULT BuildSpecialViewWhere(int kind, int tail, char** where) override;

protected:
  virtual ~CSqlBuilderCore() = default;

  // Bound text value n (from 1), as the dialect writes a numbered parameter.
  virtual std::string Param(int n) const = 0;
  // Placeholder of the n-th record or category id of kinds 1 and 2.
  virtual std::string IdParam(int n) const = 0;
  // Operator of the tag patterns.
  virtual const char* LikeOperator() const = 0;
  virtual std::string StatusCondition(int status) const;
  virtual std::string StatusTargetCondition() const;
  // Kinds 7 to 9; `second` is read by kind 9 only.
  virtual std::string StatusDateCondition(int kind, double first, double second) const = 0;
  virtual const char* UncategorisedCondition() const = 0;
  virtual const char* WithoutStatusCondition() const = 0;
  // The grouping of tail 2, also ending tail 1.
  virtual const char* GroupByTail() const = 0;
  // Tails beyond 0 to 2; none by default.
  virtual const char* ExtraTail(int tail) const;

  // "(COLUMN = value 1) ", shared by several single-text kinds.
  std::string EqualsFirstValue(const char* column) const;

private:
  std::string Condition(int kind, const int* ints, int intFlag, const char* const* texts, int textCount,
                        const double* dates, int dateCount) const;
  std::string IdList(const char* column, int count) const;
  std::string TagCondition(int textCount) const;
  std::string SearchCondition(const char* const* texts, int textCount) const;
  std::string ProductCodeCondition() const;
  std::string Tail(int tail, bool wroteCondition) const;
};

// The terms of one search alternative (the text of filter kind 10): four
// LF-separated lines (included phrases, included words, excluded phrases,
// excluded words; later lines exclude too), TAB-separated terms, empty pieces
// skipped. Included terms come first, each group in line order.
struct SearchTerms {
  std::vector<std::string> included;
  std::vector<std::string> excluded;
};
SearchTerms SplitSearchAlternative(std::string_view text);

// A date as "%f" writes it, with a point whatever the locale: 2.5 -> "2.500000".
std::string FormatSqlDate(double date);

}  // namespace ksqlcore
