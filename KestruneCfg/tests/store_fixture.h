#pragma once
// A test with its own user folders (HOME, XDG_*) in a fresh temp folder, and
// helpers to make an options store of the component and to read and write
// the settings file it uses.
#include <gtest/gtest.h>

#include <QSettings>
#include <QVariant>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IKestruneInfo.h"
#include "QuorPtr.h"
#include "platform/testing/temp_folder.h"

namespace cfgtest {
namespace fs = std::filesystem;

using quor::RootPtr;

class UserFoldersTest : public ::testing::Test {
protected:
  void SetUp() override;

  // A new store of the component; the test fails when there is none.
  RootPtr<IKestruneInfo> NewStore();

  fs::path SettingsFile() const { return root / "config" / "Kestrune" / "Kestrune.ini"; }
  fs::path UserData() const { return root / "data" / "Kestrune"; }
  std::unique_ptr<QSettings> Settings() const;
  // The raw bytes of the settings file.
  std::string SettingsBytes() const;
  // Writes stored values before a store is made.
  void Store(const std::vector<std::pair<QString, QVariant>>& values) const;

  kestrune::testing::TempFolder folder;
  fs::path root = folder.Path();
};

// The value of a text option (empty for a null pointer).
std::u16string Text(IKestruneInfo* store, InfoBufferOption id);
std::vector<std::int32_t> Ints(IKestruneInfo* store, InfoBufferOption id);
// Replaces a text or int-array option the way callers do: resize, then copy.
void SetText(IKestruneInfo* store, InfoBufferOption id, std::u16string_view text);
void SetInts(IKestruneInfo* store, InfoBufferOption id, const std::vector<std::int32_t>& ints);
int& Cell(IKestruneInfo* store, InfoIntOption id);

}  // namespace cfgtest
