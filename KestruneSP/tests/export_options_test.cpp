// The options record's byte layout and how the exporter reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ExportOptions.h"

namespace {

// Copies the raw bytes of value to a byte offset. memcpy needs no alignment there, and the
// argument's type decides how much is written: u';' fills two bytes, std::int32_t four. The caller
// must keep offset plus size inside the buffer.
template <class T>
void PutAt(std::vector<unsigned char>& buffer, std::size_t offset, T value) {
  std::memcpy(buffer.data() + offset, &value, sizeof value);
}

TEST(ExportOptionsLayout, MembersSitAtTheirByteOffsets) {
  std::vector<unsigned char> buffer(sizeof(EXPORTOPTIONS), 0);
  const std::int32_t ints[] = {0x10000002, 0x10000001, 1, 7, 1, 1, 3, 5, 1, 1, 9, 1, 150};
  // The leading members are packed four bytes apart, so ints[3], the 7, lands at byte 12 and
  // ints[12], the 150, at byte 48.
  for (std::size_t i = 0; i < std::size(ints); ++i) PutAt(buffer, i * 4, ints[i]);
  PutAt(buffer, 1032, u';');
  PutAt(buffer, 134152, std::int32_t{4});
  PutAt(buffer, 134156, std::int32_t{1});
  PutAt(buffer, 134160, std::int32_t{2});
  PutAt(buffer, 134164, std::int32_t{0x10000006});
  PutAt(buffer, 134168, std::int32_t{0x1000003F});
  PutAt(buffer, 138260, u'/');
  PutAt(buffer, 140308, u'T');

  // The record is over 142,000 bytes, so it goes on the heap instead of the stack.
  auto options = std::make_unique<EXPORTOPTIONS>();
  std::memcpy(options.get(), buffer.data(), buffer.size());
  EXPECT_EQ(options->Format, EXPORTFORMAT_CSV);
  EXPECT_EQ(options->Scope, EXPORTSCOPE_SINGLEFILE);
  EXPECT_EQ(options->HtmlGrid, 1);
  EXPECT_EQ(options->ShelfColumns, 7);
  EXPECT_EQ(options->ShelfLabels, 1);
  EXPECT_EQ(options->ExtraFlag, 1);
  EXPECT_EQ(options->HtmlColorStyle, 3);
  EXPECT_EQ(options->HtmlPictureSize, 5);
  EXPECT_EQ(options->HtmlOption, 1);
  EXPECT_EQ(options->HtmlMargin, 1);
  EXPECT_EQ(options->ShelfOptionA, 9);
  EXPECT_EQ(options->ShelfOptionB, 1);
  EXPECT_EQ(options->ShelfZoom, 150);
  EXPECT_EQ(options->CsvSeparator[0], u';');
  EXPECT_EQ(options->SortColumn, 4);
  EXPECT_EQ(options->SortDirection, 1);
  EXPECT_EQ(options->FieldCount, 2);
  EXPECT_EQ(options->FieldIds[0], 0x10000006);
  EXPECT_EQ(options->FieldIds[1], 0x1000003F);
  EXPECT_EQ(options->TargetPath[0], u'/');
  EXPECT_EQ(options->HtmlTitle[0], u'T');
  // The offsets above can't reveal a change behind the last one checked; the total size does. From
  // HtmlTitle at 140308 to the end there are 2,048 bytes.
  EXPECT_EQ(sizeof(EXPORTOPTIONS), 142356u);
  EXPECT_EQ(sizeof(EXPORTPROGRESS), 1032u);
}

}  // namespace
