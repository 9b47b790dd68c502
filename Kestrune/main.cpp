// The main program: see Host.h.
#include "Host.h"

int main(int argc, char** argv) {
  kestrune::HostSettings settings;
  settings.crashMailAddress = u"" KESTRUNE_CRASH_MAIL_ADDRESS;
  return kestrune::KestruneMain(argc, argv, settings);
}
