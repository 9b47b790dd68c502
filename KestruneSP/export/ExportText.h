#pragma once
// Text rules the writers and the driver share: multi-value joins, the rating
// text, HTML escaping and the file-name form of an item title.
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kestrunesp {

using TextList = std::vector<std::u16string>;

// A multi-value text: its CR LF separated parts joined with " / ".
std::u16string JoinMultiValue(std::u16string_view text);

// Rating in tenths of a star with one decimal ("3.5"), empty for 0 or less.
// Written without the C locale, which would give "3,5" under German.
std::u16string RatingText(int rating);

// The title as a file name: reserved characters become "_", lower-case
// umlauts and sharp s are spelled out; for HTML every UTF-8 byte that is not
// an ASCII letter or digit becomes two upper-case hex digits.
std::u16string MakeSafeFileName(std::u16string_view text, bool forHtml);

// `&`, `<`, `>` (and in attributes `"`) as entities, so record texts never
// become markup.
std::u16string EscapeHtml(std::u16string_view text, bool attribute = false);
// A text of several lines as HTML: escaped, each line break (CR LF, LF or CR)
// a "<br />", so a description keeps its lines on the page.
std::u16string EscapeHtmlLines(std::u16string_view text);

// Decimal digits of a number.
std::u16string NumberText(long long value);

}  // namespace kestrunesp
