#pragma once
// The order of the item list: whether one record comes before another by a
// sort field. Text fields compare their display texts (digit runs by value,
// case ignored, equal texts by title), date and number fields their stored
// values; records without a value come last. A strict weak ordering.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IKestruneRecord.h"
#include "KestruneSortKind.h"

namespace kestruneuic {

// One of the text, date or number fields the list sorts by.
bool IsSortableField(FieldId field);

// What the order reads of the records for one sort field, made once per
// record before a sort: the sort of many records then compares bytes and
// numbers instead of reading and folding the records' texts at every
// comparison. Texts become their keys in the logical order, all in one
// block.
class SortKeys {
public:
  explicit SortKeys(FieldId field);
  void Reserve(std::size_t records);
  // The keys of the next record (its row is the number of records added before).
  void Add(IKestruneRecord* record);
  // Whether the record of row a comes before that of row b; direction 1 is
  // descending.
  bool Before(std::size_t a, std::size_t b, int direction) const;

private:
  // A text record's keys in m_bytes: the text's from `text` to `title`, the
  // title's from `title` to `end`.
  struct TextKeys {
    std::uint32_t text = 0;
    std::uint32_t title = 0;
    std::uint32_t end = 0;
    bool present = false;
  };
  std::string_view Bytes(std::size_t from, std::size_t to) const {
    return std::string_view(m_bytes).substr(from, to - from);
  }
  bool TextBefore(const TextKeys& a, const TextKeys& b) const;

  FieldId m_field;
  SortKind m_kind;
  std::string m_bytes;
  std::vector<TextKeys> m_texts;                // text fields
  std::vector<std::optional<double>> m_values;  // date and number fields
};

// One comparison of two records, keys made for the two of them.
bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction);

}  // namespace kestruneuic
