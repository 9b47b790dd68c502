// Compression in the zlib stream format.
#include <random>
#include <vector>

#include "IZlib.h"
#include "rtu_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

class Zlib : public testing::Test {
protected:
  Created<IZlib> zlib{u"IZlib"};
  void SetUp() override { ASSERT_NE(zlib.get(), nullptr); }

  Bytes Compress(const Bytes& input) {
    TaskMem<BYTE> out;
    int length = -1;
    EXPECT_EQ(zlib->Compress(input.data(), static_cast<int>(input.size()), out.out(), &length), S_OK);
    // Copies the bytes out before the TaskMem frees the component's block.
    return Bytes(out.p, out.p + length);
  }
  HRESULT Uncompress(const Bytes& input, Bytes* output) {
    TaskMem<BYTE> out;
    int length = -1;
    const HRESULT hr = zlib->Uncompress(input.data(), static_cast<int>(input.size()), out.out(), &length);
    // The output changes only on success; after a failure it still holds what it held before.
    if (SUCCEEDED(hr)) *output = Bytes(out.p, out.p + length);
    return hr;
  }
};

// The fixed seed gives the same bytes on every run. Every third byte is random and the others
// follow a repeating count, so the data is neither trivial nor pure noise to compress.
Bytes Noise(std::size_t size) {
  std::mt19937 random(7);
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i % 3 == 0 ? random() : i % 251);
  return bytes;
}

// zlib's own stream of the three letters "abc".
const Bytes kAbcStream{0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27};

TEST_F(Zlib, RoundTripsInputsOfEverySize) {
  // 32768 is the size of the deflate window, so the sizes fall below, on, just above and well past
  // it. Size 0 must still produce a complete stream.
  for (std::size_t size : {0, 1, 100, 32768, 32769, 100000, 300001}) {
    const Bytes input = Noise(size);
    const Bytes compressed = Compress(input);
    // Must be an ASSERT, since the next check reads the first byte.
    ASSERT_GE(compressed.size(), 2u) << size;
    EXPECT_EQ(compressed[0], 0x78) << size;  // zlib header
    Bytes output;
    ASSERT_EQ(Uncompress(compressed, &output), S_OK) << size;
    EXPECT_EQ(output, input) << size;
  }
}

TEST_F(Zlib, ReadsStreamsOfOtherWriters) {
  Bytes output;
  ASSERT_EQ(Uncompress(kAbcStream, &output), S_OK);
  EXPECT_EQ(output, (Bytes{'a', 'b', 'c'}));
  TaskMem<char> text;
  ASSERT_EQ(zlib->UncompressString(kAbcStream.data(), static_cast<int>(kAbcStream.size()), text.out()), S_OK);
  // The comparison relies on UncompressString ending the text with a null, which the stream itself
  // does not contain.
  EXPECT_STREQ(text.p, "abc");
}

TEST_F(Zlib, RefusesDamagedOrIncompleteStreams) {
  Bytes output;
  EXPECT_EQ(Uncompress(Bytes{'n', 'o', ' ', 'z', 'l', 'i', 'b'}, &output), E_FAIL);
  // Cuts into the four-byte checksum at the end: the data is complete, but the stream still counts
  // as unfinished.
  EXPECT_EQ(Uncompress(Bytes(kAbcStream.begin(), kAbcStream.end() - 3), &output), E_FAIL);
  EXPECT_EQ(Uncompress(Bytes{}, &output), E_FAIL);
  const Bytes big = Compress(Noise(70000));
  EXPECT_EQ(Uncompress(Bytes(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(big.size() / 2)), &output), E_FAIL);
  TaskMem<char> text;
  EXPECT_EQ(zlib->UncompressString(kAbcStream.data(), 5, text.out()), E_FAIL);
  EXPECT_EQ(text.p, nullptr);
}

TEST_F(Zlib, RefusesUnreadableInput) {
  TaskMem<BYTE> out;
  int length = -1;
  EXPECT_EQ(zlib->Compress(nullptr, 10, out.out(), &length), E_FAIL);
  EXPECT_EQ(zlib->Compress(kAbcStream.data(), -1, out.out(), &length), E_FAIL);
  EXPECT_EQ(zlib->Uncompress(nullptr, 10, out.out(), &length), E_FAIL);
  // Empty text is refused here, although Compress accepts zero bytes.
  EXPECT_EQ(zlib->CompressString("", out.out(), &length), E_FAIL);
  EXPECT_EQ(zlib->CompressString(nullptr, out.out(), &length), E_FAIL);
  // None of the failed calls may have touched the length.
  EXPECT_EQ(length, -1);
  EXPECT_EQ(zlib->Reserved(), E_NOTIMPL);
}

TEST_F(Zlib, CompressesText) {
  TaskMem<BYTE> out;
  int length = -1;
  ASSERT_EQ(zlib->CompressString("abc", out.out(), &length), S_OK);
  TaskMem<char> text;
  // Compressed data can contain zero bytes, so it travels with its length and not as a string.
  ASSERT_EQ(zlib->UncompressString(out.p, length, text.out()), S_OK);
  EXPECT_STREQ(text.p, "abc");
}

}  // namespace
