// The version of program files: the project version for the files of the
// program's own folder, none for any other path.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_version.h"
#include "platform/module.h"

namespace {

TEST(FileVersionInfo, ProgramFilesAnswerTheProjectVersionOthersNone) {
  CFileVersionInfo info;
  const std::u16string own = std::filesystem::read_symlink("/proc/self/exe").u16string();
  ASSERT_TRUE(info.Create(own.c_str()));
  EXPECT_EQ(info.GetFixedFileInfo().dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.GetFixedFileInfo().dwFileVersionMS, info.GetFixedFileInfo().dwProductVersionMS);
  EXPECT_EQ(info.ProductVersionText(), KESTRUNE_PROJECT_VERSION);

  const std::u16string folder = plat::OwnBinaryFolder().u16string();
  const std::u16string missing = (plat::OwnBinaryFolder() / "no-such-file.so").u16string();
  for (const char16_t* other : {u"/etc/hostname", u"", folder.c_str(), missing.c_str(), static_cast<const char16_t*>(nullptr)}) {
    EXPECT_FALSE(info.Create(other));
    EXPECT_EQ(info.GetFixedFileInfo().dwSignature, 0u);
    EXPECT_EQ(info.ProductVersionText(), u"0.0.0");
  }
}

}  // namespace
