// Concurrency and damaged input: the shelf re-prepared while other threads
// render and read theme data, and a fixed-seed loop of mutated packages.
// Both run under the sanitizers of the test build.
#include <atomic>
#include <random>
#include <thread>

#include "theme_fixture.h"

namespace {

using sptest::ThemeServiceTest;

TEST_F(ThemeServiceTest, ReprepareWhileOtherThreadsRenderAndRead) {
  LoadAndSelect();
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  const auto loop = [&stop](auto work) {
    return std::thread([&stop, work] {
      while (!stop) work();
    });
  };
  std::vector<std::thread> threads;
  threads.push_back(loop([&] {  // the data service: pages, pictures, member bytes
    auto item = sptest::NewItem(1, u"Title");
    IKestruneRecord* records[] = {item.get()};
    char* html = nullptr;
    if (SUCCEEDED(Theme()->RenderTemplate(records, 1, TEMPLATEKIND_DETAIL, &html))) CoTaskMemFree(html);
    BYTE* bytes = nullptr;
    int size = 0;
    if (SUCCEEDED(Theme()->RenderItemPicture(item.get(), ITEMPICTURE_PNG, nullptr, 1, 60, 0, &bytes, &size)))
      CoTaskMemFree(bytes);
    void* data = nullptr;
    if (SUCCEEDED(Theme()->GetThemeData(THEMEDATA_MEMBER, u"frame.png", &data, &size)) && data) {
      const std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
      if (copy.size() < 8) ++failures;
    }
  }));
  threads.push_back(loop([&] {  // the icon worker
    auto item = sptest::NewItem(std::rand() % 50, u"Icon");
    int index = 0;
    Theme()->GenerateItemIcon(item.get(), 0, 0, &index);
  }));
  threads.push_back(loop([&] {  // a reader of the shelf bitmaps
    void* picture = nullptr;
    Theme()->GetThemeData(THEMEDATA_BACKGROUND, nullptr, &picture, nullptr);
    if (picture && static_cast<const QImage*>(picture)->pixel(0, 0) == 0) ++failures;
  }));
  for (int round = 0; round < 40; ++round) {
    Theme()->PrepareShelfImages(round % 2 ? 100 : 150);
    if (round % 10 == 0) Theme()->ReleaseItemIcons(nullptr, 0);
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

// Random byte changes, cuts and repeats of a valid package never crash the
// reader or the service that shows it.
TEST(MutatedPackages, ReadWithoutCrashing) {
  const sptest::Bytes original = sptest::TestPackage();
  std::mt19937 random(20261217);
  sptest::PackageFolder folder;
  for (int round = 0; round < 150; ++round) {
    sptest::Bytes bytes = original;
    const int changes = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    if (round % 7 == 0) {
      const std::size_t from = random() % bytes.size();
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % bytes.size()), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + 200)));
    }
    folder.Write("test.ktp", bytes);
    CQuorObject<kestrunesp::CKestruneTheme> theme(folder.Path(""));
    if (FAILED(theme.LoadThemes()) || FAILED(theme.SelectTheme(u"test.ktp", 0))) continue;
    auto item = sptest::NewItem(1, u"A");
    sptest::AttachPicture(item.get(), sptest::Solid(30, 30, qRgba(1, 2, 3, 255)));
    int index = 0;
    theme.GenerateItemIcon(item.get(), 0, 0, &index);
    BYTE* picture = nullptr;
    int size = 0;
    if (SUCCEEDED(theme.RenderItemPicture(item.get(), ITEMPICTURE_PNG, nullptr, 1, 0, 0, &picture, &size)))
      CoTaskMemFree(picture);
    IKestruneRecord* records[] = {item.get()};
    char* html = nullptr;
    if (SUCCEEDED(theme.RenderTemplate(records, 1, TEMPLATEKIND_DETAIL, &html))) CoTaskMemFree(html);
  }
}

}  // namespace
