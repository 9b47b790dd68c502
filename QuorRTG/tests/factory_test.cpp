/*
 * Creates objects by interface name through QuorCreate, as a caller would, and checks that an
 * unknown name leaves the pointer null.
 */
#include <gtest/gtest.h>

#include "QuorCom.h"

namespace {

TEST(QuorRTGFactory, AnswersItsSixInterfaces) {
  for (const char16_t* name :
       {u"IFramePainter", u"IFxPainter", u"IImageListEx", u"IStarPainter", u"ISysInfo", u"IWindowEnhancer"}) {
    IRoot* object = nullptr;
    ASSERT_EQ(QuorCreate(u"QuorRTG", name, &object), S_OK);
    ASSERT_NE(object, nullptr);
    // A remaining count of 0 shows that creation handed out exactly one reference.
    EXPECT_EQ(object->Release(), 0u);
  }
  IRoot* object = nullptr;
  QuorCreate(u"QuorRTG", u"IVisualStyleMan", &object);  // callers test the object, not the answer
  EXPECT_EQ(object, nullptr);
}

}  // namespace
