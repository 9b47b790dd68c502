// The container: entry sequence rules, the file table and damaged packages.
#include <functional>
#include <map>
#include <random>

#include <zlib.h>

#include "../BoundedInflate.h"
#include "../PackageFormat.h"
#include "package_fixture.h"

namespace {

using kestrunesp::PackageWriter;
using sptest::Bytes;
using sptest::ToBytes;

// A description with a name and one theme, so a package that reads it reports the name Fixture and
// a scheme count of 1.
const std::string kMainXml =
    "<kestrunepackage><info><name>Fixture</name></info>"
    "<theme name=\"One\"><virtualshelf uwidth=\"10\"/></theme></kestrunepackage>";

Bytes Table(const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
  return ToBytes(PackageWriter::FileTable(rows));
}

// A fixed seed gives the same bytes on every run. Random data barely compresses, so the packed
// form stays close to full length and can be cut in the middle.
Bytes RandomBytes(std::size_t count) {
  std::mt19937 generator(7);
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// One package and what reading it must yield. The package is built when its test runs. The content
// <prefix> is a marker: it asks for a proper, non-empty beginning of kBig, since the exact length
// that survives a cut isn't fixed.
struct ContainerCase {
  const char* name;
  std::function<Bytes()> build;
  std::map<std::string, std::string> members;  // the whole member map expected
  bool description;                            // main.xml was read
};

const Bytes kBig = RandomBytes(40000);

const ContainerCase kCases[] = {
    {"table, description and one member",
     [] {
       PackageWriter w;
       // Entry 0 is the file table, which gives the later entries their names by id. The entry
       // named main.xml feeds the description and isn't counted as a member.
       w.AddEntry(0, Table({{1, "main.xml"}, {2, "a.txt"}}));
       w.AddEntry(1, ToBytes(kMainXml));
       w.AddEntry(2, ToBytes("alpha"));
       return w.Finish();
     },
     {{"a.txt", "alpha"}},
     true},
    {"unused entry: its stored size is not skipped",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}}));
       // This entry claims 100 stored bytes but is marked unused and has none. A reader that
       // skipped them would jump over the header of the next entry and lose a.txt.
       w.AddRaw(2, 100, 0, {});
       w.AddEntry(2, ToBytes("alpha"));
       return w.Finish();
     },
     {{"a.txt", "alpha"}},
     false},
    {"stored size 0 carries no bytes",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}, {3, "b.txt"}}));
       // The entry is in use but empty, so it creates no member at all, not even an empty one, and
       // reading goes on with b.txt.
       w.AddRaw(2, 0, 1, {});
       w.AddEntry(3, ToBytes("beta"));
       return w.Finish();
     },
     {{"b.txt", "beta"}},
     false},
    {"member before the file table is dropped, after it stored",
     [] {
       PackageWriter w;
       // Entries are handled in file order. No table has been read yet, so id 2 has no name and
       // these bytes are dropped.
       w.AddEntry(2, ToBytes("early"));
       w.AddEntry(0, Table({{2, "a.txt"}}));
       w.AddEntry(2, ToBytes("late"));
       return w.Finish();
     },
     {{"a.txt", "late"}},
     false},
    {"two rows with one id store the member under both names",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}, {2, "copy/a.txt"}}));
       w.AddEntry(2, ToBytes("alpha"));
       return w.Finish();
     },
     {{"a.txt", "alpha"}, {"copy/a.txt", "alpha"}},
     false},
    {"a row with only an id matches nothing",
     [] {
       PackageWriter w;
       // The first row has no file name, so entry 2 finds no match. The second row's attributes ID
       // and FileName are accepted in this spelling.
       w.AddEntry(0, ToBytes("<files><file id=\"2\"/><file ID=\"3\" FileName=\"b.txt\"/></files>"));
       w.AddEntry(2, ToBytes("alpha"));
       w.AddEntry(3, ToBytes("beta"));
       return w.Finish();
     },
     {{"b.txt", "beta"}},
     false},
    {"MAIN.XML in capitals is the description, never a member",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{1, "MAIN.XML"}}));
       w.AddEntry(1, ToBytes(kMainXml));
       return w.Finish();
     },
     {},
     true},
    {"member cut short by the end of the file keeps what inflates",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "big.bin"}}));
       w.AddEntry(2, kBig);
       Bytes package = w.Finish();
       package.resize(package.size() - 20000);
       return package;
     },
     {{"big.bin", "<prefix>"}},
     false},
    {"corrupt member stored empty, the next one still read",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "bad.bin"}, {3, "b.txt"}}));
       // The stored size is correct and only the content fails to inflate, so the reader still
       // finds the next header. Unlike an entry of size 0, this one stays as an empty member.
       w.AddRaw(2, 6, 1, ToBytes("garbag"));
       w.AddEntry(3, ToBytes("beta"));
       return w.Finish();
     },
     {{"bad.bin", ""}, {"b.txt", "beta"}},
     false},
    {"corrupt file table drops the members after it",
     [] {
       PackageWriter w;
       // Without a readable table no id has a name, so alpha can't be stored.
       w.AddRaw(0, 4, 1, ToBytes("junk"));
       w.AddEntry(2, ToBytes("alpha"));
       return w.Finish();
     },
     {},
     false},
    {"wrong magic reads nothing",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}}));
       w.AddEntry(2, ToBytes("alpha"));
       // The two magic bytes are swapped and the version is right, so the magic alone causes the
       // refusal. The next case does the reverse.
       return w.Finish(0x4B54, 2);
     },
     {},
     false},
    {"version other than 2 reads nothing",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}}));
       w.AddEntry(2, ToBytes("alpha"));
       return w.Finish(0x544B, 3);
     },
     {},
     false},
    {"stored size beyond the file end",
     [] {
       PackageWriter w;
       w.AddEntry(0, Table({{2, "a.txt"}}));
       const Bytes stored = PackageWriter::Compress(ToBytes("alpha"));
       // The claimed size is close to 2 GB, but the complete stream for alpha is there. The reader
       // works with the bytes up to the end of the file and recovers the member whole.
       w.AddRaw(2, 0x7FFFFFFF, 1, stored);
       return w.Finish();
     },
     {{"a.txt", "alpha"}},
     false},
    {"header cut short",
     [] {
       Bytes package = PackageWriter().Finish();
       package.resize(100);
       return package;
     },
     {},
     false},
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ContainerCase.
// Failures then show the case's name instead of a byte dump.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

class ContainerTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerTest, ReadsTheMembersItShould) {
  const ContainerCase& c = GetParam();
  sptest::PackageFolder folder;
  // Starts as a failure so that S_OK must come from the read. Damaged packages report S_OK too;
  // the damage shows in what they contain.
  HRESULT hr = E_FAIL;
  auto package = sptest::ReadPackage(folder.Write("case.ktp", c.build()), &hr);
  EXPECT_EQ(hr, S_OK);
  // The loop below looks up expected names and would miss surplus members; the count catches them.
  EXPECT_EQ(package->MemberCount(), c.members.size());
  for (const auto& [name, content] : c.members) {
    const kestrunesp::MemberBytes bytes = package->Member(plat::Utf8ToUtf16(name));
    ASSERT_TRUE(bytes) << name;
    if (content == "<prefix>") {
      EXPECT_FALSE(bytes->empty());
      EXPECT_LT(bytes->size(), kBig.size());
      // This form of std::equal reads as many bytes from kBig as the member has, so the member
      // must not be longer.
      EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), kBig.begin()));
    } else {
      EXPECT_EQ(sptest::AsString(bytes), content) << name;
    }
  }
  EXPECT_FALSE(package->Member(u"main.xml"));
  EXPECT_FALSE(package->Member(u"MAIN.XML"));
  EXPECT_EQ(package->Name(), c.description ? u"Fixture" : u"");
  EXPECT_EQ(package->SchemeCount(), c.description ? 1u : 0u);
}

// Test names may hold only letters, digits and underscores, so the index is used in place of the
// descriptive names.
INSTANTIATE_TEST_SUITE_P(Cases, ContainerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ContainerTest, MissingFileReadsEmpty) {
  sptest::PackageFolder folder;
  HRESULT hr = E_FAIL;
  auto package = sptest::ReadPackage(folder.Path("none.ktp"), &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(package->MemberCount(), 0u);
}

TEST(ContainerTest, ReloadKeepsUnchangedBuffersAndReplacesChangedOnes) {
  sptest::PackageFolder folder;
  const auto path = folder.Write("p.ktp", kestrunesp::PackFiles({{"a.txt", ToBytes("alpha")}, {"b.txt", ToBytes("beta")}}));
  auto package = sptest::ReadPackage(path);
  const kestrunesp::MemberBytes before = package->Member(u"a.txt");
  const kestrunesp::MemberBytes beta = package->Member(u"b.txt");
  sptest::WriteFile(path, kestrunesp::PackFiles({{"a.txt", ToBytes("alpha")}, {"b.txt", ToBytes("gamma")}}));
  package->Load(true);
  // Compares the shared pointers, not the bytes: unchanged content must keep the very same buffer
  // across a reload.
  EXPECT_EQ(package->Member(u"a.txt"), before);
  EXPECT_EQ(sptest::AsString(package->Member(u"b.txt")), "gamma");
  EXPECT_EQ(sptest::AsString(beta), "beta");  // the old holder still reads its bytes
}

// A zlib stream of `content` at the fastest level, for the large members.
Bytes FastCompressed(const Bytes& content) {
  Bytes stored(compressBound(content.size()));
  // Goes in as the room available and comes back as the length written, to which the buffer is
  // then cut.
  uLongf size = stored.size();
  EXPECT_EQ(compress2(stored.data(), &size, content.data(), content.size(), Z_BEST_SPEED), Z_OK);
  stored.resize(size);
  return stored;
}

TEST(ContainerTest, MembersThatTogetherInflatePastThePackageLimitAreNotAllRead) {
  // Each member alone is well under the limit; the two together pass it.
  const std::size_t half = kestrunesp::kMaxInflatedSize / 2 + 1024 * 1024;
  // Each member inflates to half the limit plus 1 MiB, so the pair exceeds it by 2 MiB, while
  // repeated bytes keep the stored form small.
  const Bytes stored = FastCompressed(Bytes(half, 'x'));
  PackageWriter w;
  w.AddEntry(0, Table({{2, "a.bin"}, {3, "b.bin"}}));
  w.AddRaw(2, static_cast<std::int32_t>(stored.size()), 1, stored);
  w.AddRaw(3, static_cast<std::int32_t>(stored.size()), 1, stored);
  sptest::PackageFolder folder;
  auto package = sptest::ReadPackage(folder.Write("large.ktp", w.Finish()));
  ASSERT_NE(package->Member(u"a.bin"), nullptr);
  EXPECT_EQ(package->Member(u"a.bin")->size(), half);
  // The first member uses up more than half of the shared allowance. The second is then absent,
  // not stored empty or shortened.
  EXPECT_EQ(package->Member(u"b.bin"), nullptr);
}

TEST(BoundedInflateTest, OutputPastTheCeilingGivesNothing) {
  const Bytes content(10000, 'x');
  const Bytes stored = PackageWriter::Compress(content);
  // The ceiling is inclusive: 10,000 bytes pass at 10,000. At 9,999 the result is empty rather
  // than a cut-off beginning.
  EXPECT_EQ(kestrunesp::InflateBounded(stored, 10000), content);
  EXPECT_TRUE(kestrunesp::InflateBounded(stored, 9999).empty());
  EXPECT_TRUE(kestrunesp::InflateBounded({}, 10).empty());
  // Starts as true to prove that a successful call resets it. The flag tells output past the
  // ceiling apart from other empty results.
  bool over = true;
  EXPECT_EQ(kestrunesp::InflateBounded(stored, 10000, &over), content);
  EXPECT_FALSE(over);
  EXPECT_TRUE(kestrunesp::InflateBounded(stored, 9999, &over).empty());
  EXPECT_TRUE(over);
}

}  // namespace
