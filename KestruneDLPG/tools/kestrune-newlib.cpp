// kestrune-newlib CONNECTION: creates the library in the server database the
// connection text names, with the administrator password read from the first
// line of standard input. A database that already holds a library is left as
// it is. Exit status 0 when the database holds a library afterwards.
#include <cstdio>
#include <iostream>
#include <string>

#include "IKestruneDataLayer.h"
#include "QuorCom.h"
#include "QuorPtr.h"
#include "platform/text.h"

namespace {

int OpenCode(const std::u16string& text) {
  quor::RootPtr<IKestruneDataLayer> layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
  if (!layer) {
    std::fprintf(stderr, "kestrune-newlib: the server store KestruneDLPG could not be loaded\n");
    return -1;
  }
  int code = OPEN_CONNECT_FAILED;
  layer->Open(text.c_str(), &code);
  layer->Close();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrune-newlib CONNECTION < password\n");
    return 2;
  }
  // The store names the default categories from the resource library, as
  // it does when the program creates a library.
  if (FAILED(QuorLoadResource(u"KestruneRes"))) {
    std::fprintf(stderr, "kestrune-newlib: the resource library KestruneRes could not be loaded\n");
    return 1;
  }
  const std::u16string connection = plat::Utf8ToUtf16(argv[1]);
  const int probe = OpenCode(connection);
  if (probe == OPEN_OK) {
    std::printf("kestrune-newlib: the database already holds a library\n");
    return 0;
  }
  if (probe != OPEN_NOT_INITIALISED) {
    std::fprintf(stderr, "kestrune-newlib: the server could not be reached (code %d)\n", probe);
    return 1;
  }
  std::string password;
  std::getline(std::cin, password);
  if (password.empty()) {
    std::fprintf(stderr, "kestrune-newlib: no administrator password on standard input\n");
    return 2;
  }
  const int created = OpenCode(connection + u"\tMA\t" + plat::Utf8ToUtf16(password));
  if (created != OPEN_CREATED) {
    std::fprintf(stderr, "kestrune-newlib: the library could not be created (code %d)\n", created);
    return 1;
  }
  std::printf("kestrune-newlib: library created\n");
  return 0;
}
