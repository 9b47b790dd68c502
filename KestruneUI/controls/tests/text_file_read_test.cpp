/*
 * Writes exact bytes to temporary files and reads them back line by line, to pin down how the
 * reader recognises encodings and line ends. Each fixture goes through the same two helpers, one
 * that makes the file and one that collects lines until the reader reports the end. The folder
 * case builds the reader directly, since there the constructor itself must throw.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/TextFileRead.h"

namespace kestruneui {
namespace {

struct ReaderTest : ::testing::Test {
  std::u16string Write(const std::string& bytes) {
    const std::string path = dir.filePath(QStringLiteral("f%1.txt").arg(++files)).toStdString();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return std::u16string(path.begin(), path.end());
  }
  static std::vector<std::u16string> Lines(const std::u16string& path) {
    CTextFileRead reader(path.c_str());
    std::vector<std::u16string> lines;
    for (std::u16string line; reader.ReadLine(line);) lines.push_back(line);
    return lines;
  }
  QTemporaryDir dir;
  int files = 0;
};

TEST_F(ReaderTest, ByteFixtures) {
  using Lines_ = std::vector<std::u16string>;
  struct Case {
    std::string bytes;
    Lines_ lines;
  };
  // A line end at the close of a file starts one more, empty line, and an empty file still has one
  // line. The UTF-16 rows give their length of 12, a two-byte mark and five two-byte units,
  // because the text would otherwise stop at its first zero byte.
  const Case cases[] = {
      {"abc\r\ndef", {u"abc", u"def"}},
      {"abc\r\ndef\r\n", {u"abc", u"def", u""}},
      {"", {u""}},
      {"a\rb\nc", {u"a", u"b", u"c"}},
      {"a\r\rb\n\nc", {u"a", u"", u"b", u"", u"c"}},
      {"caf\xE9 \x80", {u"caf\u00E9 \u20AC"}},                         // Windows-1252
      {"\xEF\xBB\xBF" "caf\xC3\xA9", {u"caf\u00E9"}},                  // UTF-8 with its mark
      {"\xEF\xBB\xBF" "\xF0\x9F\x98\x80", {u"\uFFFD\uFFFD\uFFFD\uFFFD"}},  // four-byte sequence
      {"\xEF\xBB" "x", {u"\u00EF\u00BBx"}},                            // not a mark: 8-bit text
      {std::string("\xFF\xFE" "a\0b\0\r\0\n\0c\0", 12), {u"ab", u"c"}},
      {std::string("\xFE\xFF" "\0a\0b\0\r\0\n\0c", 12), {u"ab", u"c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Write(c.bytes)), c.lines) << c.bytes;
}

TEST_F(ReaderTest, LongLinesMissingFilesAndFolders) {
  const std::string longLine(3000, 'x');
  const auto lines = Lines(Write(longLine + "\nend"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 3000u);
  // A missing file yields no lines at all, unlike an empty file, which yields one.
  EXPECT_TRUE(Lines(u"/nonexistent/file.txt").empty());
  const std::string folder = dir.path().toStdString();
  EXPECT_THROW(CTextFileRead reader(std::u16string(folder.begin(), folder.end()).c_str()), CTextFileException);
}

}  // namespace
}  // namespace kestruneui
