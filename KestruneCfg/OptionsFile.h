#pragma once
// The stored options: the "Options" group of the user's settings file
// (INI, <config folder>/Kestrune/Kestrune.ini). Integers are kept as
// numbers, texts as text, int arrays and the rectangle as bytes (little-endian
// 32-bit integers) and the connection text only in protected form.
#include <memory>

#include "DataProtection.h"
#include "OptionValues.h"

class QSettings;

namespace kcfg {

class OptionsFile {
public:
  explicit OptionsFile(UserDataProtection protection);
  ~OptionsFile();

  // Replaces the value of every stored option whose stored value keeps the
  // rules of its kind; other values keep what they hold.
  void Load(OptionValues& values) const;
  // Writes every stored option; writes nothing when the file could not be read.
  void Save(const OptionValues& values);

private:
  std::unique_ptr<QSettings> m_settings;
  UserDataProtection m_protection;
};

}  // namespace kcfg
