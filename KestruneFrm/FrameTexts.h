#pragma once
// The texts the frame builds: the product name from its "|" list, the window
// caption of an open library and the message for an open's failure code.
#include <string>
#include <string_view>

namespace kestrunefrm {

// Field `edition` (1 or 2, counting from 1) of a "|"-separated list where runs
// of "|" count as one separator; empty when the list has fewer than two fields.
std::u16string ProductName(std::u16string_view list, int edition);

// "%s - %s" of the library's host (with "user @ " in front when the login
// names a user) and the product name, with `readOnlySuffix` appended when the
// library is read-only. The host is libpq's "host" value of the connection
// text; none when the text has no host.
std::u16string LibraryCaption(std::u16string_view connection, std::u16string_view login,
                              std::u16string_view productName, bool readOnly, std::u16string_view readOnlySuffix);

// The server a connection text names, as messages name it: its "host"
// (ReadConnInfoHost), else "localhost", where libpq then connects.
std::u16string ServerName(std::u16string_view connection);

// The resource string that explains an open's failure code; 0 for codes that
// show nothing.
unsigned FailureStringId(int code);

}  // namespace kestrunefrm
