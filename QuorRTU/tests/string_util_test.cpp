// Splitting, joining, conversions, codes, Base64, MD5, URL encoding, colours.
#include <vector>

#include "IStringUtil.h"
#include "platform/variant.h"
#include "rtu_fixture.h"

namespace {

class StringUtil : public testing::Test {
protected:
  Created<IStringUtil> util{u"IStringUtil"};
  void SetUp() override { ASSERT_NE(util.get(), nullptr); }

  // The elements of a split, or nullopt for a null array.
  std::optional<std::vector<std::u16string>> SplitToVector(const char16_t* text, const char16_t* sep) {
    // Starts non-null, so a null afterwards can only have been stored by Split.
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(util->Split(text, sep, &array), S_OK);
    if (!array) return std::nullopt;
    plat::SafeArrayHolder holder(array);
    // The upper bound is inclusive: two parts give the bounds 0 and 1, hence the <= in the loop.
    // If reading the bound fails, upper stays -1 and the loop does not run.
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(lower, 0);
    std::vector<std::u16string> parts;
    for (LONG i = 0; i <= upper; ++i) {
      plat::BstrHolder part;
      // SafeArrayGetElement hands out a copy of the string, so each element needs a holder of its
      // own.
      SafeArrayGetElement(array, &i, part.out());
      parts.emplace_back(part.view());
    }
    return parts;
  }
};

using Parts = std::vector<std::u16string>;

TEST_F(StringUtil, SplitDropsEmptyParts) {
  struct Case {
    const char16_t* text;
    const char16_t* sep;
    std::optional<Parts> parts;
  };
  // Text made of separators alone gives a null array, while empty text gives one empty part.
  // Matches are taken from the left without overlap: in "aXXbXXXc" the first two of the three X
  // are the separator and the third starts "Xc".
  const Case cases[] = {
      {u"a,,b,", u",", Parts{u"a", u"b"}},
      {u",,,", u",", std::nullopt},
      {u"", u",", Parts{u""}},
      {u"abc", u";", Parts{u"abc"}},
      {u"|Books|Music", u"|", Parts{u"Books", u"Music"}},
      {u"one\r\n\r\ntwo\r\n", u"\r\n", Parts{u"one", u"two"}},
      {u"aXXbXXXc", u"XX", Parts{u"a", u"b", u"Xc"}},
      {u"abc", u"", Parts{u"abc"}},  // an empty separator never splits
      {u"", u"", Parts{u""}},
      {nullptr, u",", std::nullopt},
      {u"abc", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // Comparing optionals keeps a null array apart from an array that holds one empty string.
    EXPECT_EQ(SplitToVector(c.text, c.sep), c.parts) << (c.text ? Utf8(c.text) : "null");
  }
}

TEST_F(StringUtil, JoinPutsTheSeparatorBetweenElements) {
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(util->Split(u"a|b", u"|", &array), S_OK);
  plat::SafeArrayHolder holder(array);
  plat::BstrHolder joined;
  ASSERT_EQ(util->Join(array, u"\r\n", joined.out()), S_OK);
  EXPECT_EQ(joined.view(), u"a\r\nb");

  plat::SafeArrayHolder withNull(SafeArrayCreateVector(VT_BSTR, 0, 3));  // elements start null
  // Null elements count as empty text, so three of them leave just the two separators.
  ASSERT_EQ(util->Join(withNull.get(), u",", joined.out()), S_OK);
  EXPECT_EQ(joined.view(), u",,");

  plat::SafeArrayHolder empty(SafeArrayCreateVector(VT_BSTR, 0, 0));
  ASSERT_EQ(util->Join(empty.get(), u",", joined.out()), S_OK);
  EXPECT_EQ(joined.view(), u"");
  // The result has to be an allocated empty string, not a null one.
  EXPECT_NE(joined.get(), nullptr);

  // An array whose elements are not strings is refused rather than converted.
  plat::SafeArrayHolder numbers(SafeArrayCreateVector(VT_I4, 0, 2));
  EXPECT_EQ(util->Join(numbers.get(), u",", joined.out()), E_INVALIDARG);
  EXPECT_EQ(util->Join(nullptr, u",", joined.out()), E_INVALIDARG);
}

TEST_F(StringUtil, ConvertsBetweenCodePages) {
  struct Case {
    UINT codePage;
    const char* bytes;
    std::u16string_view text;
  };
  // The literals are split because a hex escape takes in every hex digit that follows: "\x9F"
  // directly before "e" would be read as \x9Fe. The CP_ACP row expects Windows-1252, where DF is ß
  // and 80 is €.
  const Case cases[] = {
      {CP_UTF8, "Stra\xC3\x9F" "e \xE2\x82\xAC", u"Straße €"},
      {CP_ACP, "Stra\xDF" "e \x80", u"Straße €"},
      {CP_UTF8, "", u""},
  };
  for (const Case& c : cases) {
    plat::BstrHolder wide;
    ASSERT_EQ(util->MultiByteToBstr(c.codePage, c.bytes, wide.out()), S_OK);
    EXPECT_EQ(wide.view(), c.text);
    // The stored length must match too, without counting the terminating null.
    EXPECT_EQ(SysStringLen(wide.get()), c.text.size());
    TaskMem<char> narrow;
    // The view is copied into a string because c_str() guarantees the terminator; the temporary
    // lives until the call has returned.
    ASSERT_EQ(util->BstrToMultiByte(c.codePage, std::u16string(c.text).c_str(), narrow.out()), S_OK);
    EXPECT_STREQ(narrow.p, c.bytes);
  }
  plat::BstrHolder wide;
  TaskMem<char> narrow;
  EXPECT_EQ(util->MultiByteToBstr(CP_UTF8, nullptr, wide.out()), E_FAIL);
  EXPECT_EQ(util->BstrToMultiByte(CP_UTF8, nullptr, narrow.out()), E_FAIL);
  EXPECT_EQ(util->MultiByteToBstr(932, "abc", wide.out()), E_FAIL);  // a code page this system does not use
}

TEST_F(StringUtil, ClassifiesCodes) {
  struct Case {
    const char16_t* text;
    HRESULT hr;
    int kind;
  };
  // Hyphens are skipped, and an X of either case is accepted as the tenth character but not in the
  // middle. Otherwise the length decides: 12 or 14 digits are UPC; 13, 15 or 18 are EAN, except
  // that 13 digits starting with 978 are ISBN-13. The rows with 15 and 18 digits are a 13-digit
  // code followed by two and five more digits.
  const Case cases[] = {
      {u"0-306-40615-2", S_OK, CODETYPE_ISBN10},
      {u"030640615X", S_OK, CODETYPE_ISBN10},
      {u"030640615x", S_OK, CODETYPE_ISBN10},
      {u"03064x6152", S_FALSE, 0},
      {u"9780306406157", S_OK, CODETYPE_ISBN13},
      {u"4006381333931", S_OK, CODETYPE_EAN},
      {u"9790306406157", S_OK, CODETYPE_EAN},
      {u"036000291452", S_OK, CODETYPE_UPC},
      {u"00036000291452", S_OK, CODETYPE_UPC},
      {u"400638133393100", S_OK, CODETYPE_EAN},
      {u"400638133393100000", S_OK, CODETYPE_EAN},
      {u"978030640615A", S_FALSE, 0},
      {u"12345", S_FALSE, 0},
      {u"", S_FALSE, 0},
      {nullptr, S_FALSE, 0},
  };
  for (const Case& c : cases) {
    // The -1 shows that an unknown code has its kind set to 0 rather than left alone.
    int kind = -1;
    EXPECT_EQ(util->ClassifyCode(c.text, &kind), c.hr) << (c.text ? Utf8(c.text) : "null");
    EXPECT_EQ(kind, c.kind) << (c.text ? Utf8(c.text) : "null");
  }
}

TEST_F(StringUtil, TurnsIsbn13IntoIsbn10) {
  struct Case {
    const char16_t* text;
    HRESULT hr;
    std::u16string_view isbn10;
  };
  // The 978 prefix and the old check digit go, and a new check digit is worked out with the
  // weights 10 down to 2. For 030640615 the sum is 130, which leaves 9 modulo 11, so the digit is
  // 11 - 9 = 2. For 080442957 the sum is 199, which leaves 1, so the digit is 10, written X.
  // Numbers starting with 979 have no ISBN-10 form.
  const Case cases[] = {
      {u"9780306406157", S_OK, u"0306406152"},
      {u"9780804429573", S_OK, u"080442957X"},  // check digit 10
      {u"9790306406157", E_FAIL, u""},
      {u"0306406152", E_FAIL, u""},
  };
  for (const Case& c : cases) {
    plat::BstrHolder isbn;
    EXPECT_EQ(util->Isbn13ToIsbn10(c.text, isbn.out()), c.hr) << Utf8(c.text);
    EXPECT_EQ(isbn.view(), c.isbn10);
  }
}

TEST_F(StringUtil, AcceptsNoToken) {
  plat::BstrHolder decoded;
  // S_FALSE passes SUCCEEDED, so callers have to compare with S_OK or look at the pointer to see
  // that nothing was decoded.
  EXPECT_EQ(util->DecodeToken(u"anything", decoded.out()), S_FALSE);
  EXPECT_EQ(decoded.get(), nullptr);
}

TEST_F(StringUtil, EncodesBase64WithLineBreaks) {
  // 57 bytes are 19 groups of three, which fill one line of 76 characters; each "xxx" encodes as
  // "eHh4".
  const std::string fiftySeven(57, 'x');
  std::string seventySix;
  for (int i = 0; i < 19; ++i) seventySix += "eHh4";
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The break follows each full line, even when no more data comes: 57 bytes give 78 characters,
  // the last two being the line break.
  const Case cases[] = {
      {"abc", "YWJj"},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {fiftySeven, seventySix + "\r\n"},
      {fiftySeven + "ab", seventySix + "\r\nYWI="},
  };
  for (const Case& c : cases) {
    TaskMem<char> text;
    int length = -1;
    ASSERT_EQ(util->Base64Encode(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<int>(c.bytes.size()),
                                 text.out(), &length), S_OK);
    // Reads exactly the reported length, so the test does not depend on a terminator.
    EXPECT_EQ(std::string(text.p, static_cast<std::size_t>(length)), c.text);
  }
  TaskMem<char> text;
  int length = -1;
  // No input is a success with a null block, so callers must not read the text without looking at
  // the length.
  EXPECT_EQ(util->Base64Encode(reinterpret_cast<const BYTE*>("x"), 0, text.out(), &length), S_OK);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text.p, nullptr);
}

TEST_F(StringUtil, DecodesBase64) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // Line breaks and blanks are skipped. A single character left over, as the Z in "YWJjZ", carries
  // only six bits and yields no byte. Text without any Base64 character decodes to nothing and
  // still succeeds.
  const Case cases[] = {
      {"YWJj", "abc"},
      {"YW\r\nJj ", "abc"},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YQ", "a"},     // an unpadded group carries only its own bytes
      {"YWI", "ab"},
      {"YWJjZ", "abc"},
      {"!!!", ""},
  };
  for (const Case& c : cases) {
    TaskMem<BYTE> bytes;
    int length = -1;
    ASSERT_EQ(util->Base64Decode(c.text, bytes.out(), &length), S_OK) << c.text;
    if (c.bytes.empty()) {
      EXPECT_EQ(bytes.p, nullptr) << c.text;
      continue;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.p), static_cast<std::size_t>(length)), c.bytes) << c.text;
  }
  TaskMem<BYTE> bytes;
  int length = -1;
  EXPECT_EQ(util->Base64Decode("", bytes.out(), &length), S_OK);
  // Empty text succeeds without touching the length, so a caller has to set it beforehand.
  EXPECT_EQ(length, -1);
}

// Writes the high half of each byte first, the usual order of printed digests.
std::string Hex(const BYTE* digest, int length) {
  std::string hex;
  for (int i = 0; i < length; ++i) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

TEST_F(StringUtil, Md5MatchesTheRfc1321Vectors) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // The last two texts, of 62 and 80 bytes, need a second 64-byte block once the padding and the
  // length are added.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    TaskMem<BYTE> digest;
    int length = 0;
    ASSERT_EQ(util->MD5String(c.text, digest.out(), &length), S_OK);
    ASSERT_EQ(length, 16);
    EXPECT_EQ(Hex(digest.p, length), c.digest) << c.text;
    // Both entry points must agree on the same bytes. out() frees the first digest before the
    // second call stores its own.
    ASSERT_EQ(util->MD5(reinterpret_cast<const BYTE*>(c.text), static_cast<int>(std::strlen(c.text)), digest.out(), &length), S_OK);
    EXPECT_EQ(Hex(digest.p, length), c.digest) << c.text;
  }
  TaskMem<BYTE> digest;
  int length = 0;
  // Null text hashes like empty text, whereas a null buffer with a length of 4 is an error.
  ASSERT_EQ(util->MD5String(nullptr, digest.out(), &length), S_OK);
  EXPECT_EQ(Hex(digest.p, length), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(util->MD5(nullptr, 4, digest.out(), &length), E_INVALIDARG);
}

TEST_F(StringUtil, Md5HashesUtf16CodeUnits) {
  // UTF-16LE of "abc" is 61 00 62 00 63 00.
  const std::u16string text = u"abc";
  TaskMem<BYTE> digest;
  int length = 0;
  // The length is in bytes, two for each code unit: 6 for "abc".
  ASSERT_EQ(util->MD5(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size() * 2), digest.out(), &length), S_OK);
  EXPECT_EQ(Hex(digest.p, length), "ce1473cf80c6b3fda8e3dfc006adc315");
}

TEST_F(StringUtil, UrlEncodesBytes) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Only ASCII letters and digits stay as they are; even - _ . ~ are escaped, and a blank becomes
  // %20, not a plus sign. Null text gives an allocated empty string.
  const Case cases[] = {
      {"a b", "a%20b"},
      {"AZaz09-_.~", "AZaz09%2D%5F%2E%7E"},
      {"\xC3\xA9", "%C3%A9"},  // every byte of a UTF-8 sequence
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    TaskMem<char> encoded;
    ASSERT_EQ(util->UrlEncodeA(c.text, encoded.out()), S_OK);
    EXPECT_STREQ(encoded.p, c.encoded);
  }
}

TEST_F(StringUtil, UrlEncodesCharacters) {
  struct Case {
    const char16_t* text;
    int byteMode;
    std::u16string_view encoded;
  };
  // With byteMode 1 an escape holds only the low byte of the character, so € (U+20AC) becomes %AC;
  // with 0 it holds both bytes, high one first, giving %20%AC. Letters outside ASCII, such as é,
  // are not escaped.
  const Case cases[] = {
      {u"a-b", 1, u"a%2Db"},
      {u"a-b", 0, u"a%00%2Db"},
      {u"café 1", 1, u"café%201"},
      {u"€", 1, u"%AC"},
      {u"€", 0, u"%20%AC"},
      {u"", 1, u""},
  };
  for (const Case& c : cases) {
    plat::BstrHolder encoded;
    ASSERT_EQ(util->UrlEncode(c.text, encoded.out(), c.byteMode), S_OK);
    EXPECT_EQ(encoded.view(), c.encoded) << Utf8(c.text) << " " << c.byteMode;
  }
}

TEST_F(StringUtil, ParsesColours) {
  struct Case {
    const char16_t* text;
    HRESULT hr;
    COLORREF color;
  };
  // COLORREF keeps red in the lowest byte, so #FF8000 turns into 0x0080FF. In "# F+1G0" the pairs
  // " F", "+1" and "G0" read as 15, 1 and 0. The text must be seven characters starting with #,
  // and a negative pair is refused.
  const Case cases[] = {
      {u"#FF8000", S_OK, 0x0080FF},
      {u"#000000", S_OK, 0},
      {u"#ffffff", S_OK, 0xFFFFFF},
      {u"# F+1G0", S_OK, 0x00010F},  // each pair read as far as it is a number
      {u"#FF800", E_FAIL, 0},
      {u"FF80000", E_FAIL, 0},
      {u"#-10000", E_FAIL, 0},
      {nullptr, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    // Starts as a colour that no case expects, so the failing rows prove that the result is set to
    // 0.
    COLORREF color = 0x123456;
    EXPECT_EQ(util->ParseColor(c.text, &color), c.hr) << (c.text ? Utf8(c.text) : "null");
    EXPECT_EQ(color, c.color) << (c.text ? Utf8(c.text) : "null");
  }
}

}  // namespace
