/*
 * Checks that an image list converts what it is given to the format of its depth, and that one
 * thread may add while another reads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/imagelist.h"

namespace plat {
namespace {

TEST(ImageList, KeepsImagesInTheListsDepth) {
  QImage straight(4, 4, QImage::Format_ARGB32);
  straight.fill(qRgba(200, 100, 50, 128));
  struct Case {
    int bits;
    QImage::Format stored;
  };
  for (const Case c : {Case{32, QImage::Format_ARGB32_Premultiplied}, Case{24, QImage::Format_RGB888}}) {
    ImageList list(c.bits);
    EXPECT_EQ(list.Add(straight), 0);
    EXPECT_EQ(list.Add(straight), 1);
    EXPECT_EQ(list.Count(), 2);
    ASSERT_TRUE(list.Image(1));
    EXPECT_EQ(list.Image(1)->format(), c.stored);
    // Two images take the indexes 0 and 1, so 2 and -1 lie just outside on either side and give no
    // image.
    EXPECT_FALSE(list.Image(2));
    EXPECT_FALSE(list.Image(-1));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(ImageList, FilledOnOneThreadWhileAnotherReads) {
  ImageList list;
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  std::thread filler([&] {
    for (int i = 0; i < 500; ++i) list.Add(image);
  });
  int seen = 0;
  while (seen < 500) {
    // The count is taken before the image: the list only grows here, so index count - 1 stays
    // valid whatever the filler adds meanwhile.
    const int count = list.Count();
    if (count > 0) {
      ASSERT_EQ(list.Image(count - 1)->pixel(0, 0), image.pixel(0, 0));
    }
    seen = count;
  }
  filler.join();
}

}  // namespace
}  // namespace plat
