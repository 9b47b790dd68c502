// The download queue's task list and its answers while idle.
#include "moniker_queue_fixture.h"
#include "platform/bstr.h"

namespace moniker_test {
namespace {

int TaskCount(IMonikerMan& queue) {
  int count = -1;
  EXPECT_EQ(queue.GetTaskCount(&count), S_OK);
  return count;
}

TEST_F(MonikerQueueTest, TasksWithoutAddressOrFileAreIgnored) {
  EXPECT_EQ(Queue().AddTask(u"t", u"", u"/tmp/x", u"GET", u""), S_OK);
  EXPECT_EQ(Queue().AddTask(u"t", nullptr, u"/tmp/x", u"GET", u""), S_OK);
  EXPECT_EQ(Queue().AddTask(u"t", u"http://h/", u"", u"GET", u""), S_OK);
  EXPECT_EQ(Queue().AddTask(u"t", u"http://h/", nullptr, u"GET", u""), S_OK);
  EXPECT_EQ(TaskCount(Queue()), 0);
}

TEST_F(MonikerQueueTest, GetTaskGivesCopiesAndNullForTextsNotGiven) {
  ASSERT_EQ(Queue().AddTask(u"", u"http://h/a", u"/tmp/a", u"GET", u""), S_OK);
  ASSERT_EQ(Queue().AddTask(u"Title", u"http://h/b", u"/tmp/b", nullptr, u"data"), S_OK);

  plat::BstrHolder title, url, file, verb, data;
  ASSERT_EQ(Queue().GetTask(0, title.out(), url.out(), file.out(), verb.out(), data.out()), S_OK);
  EXPECT_EQ(title.get(), nullptr) << "an empty title is not kept";
  EXPECT_EQ(url.view(), u"http://h/a");
  EXPECT_EQ(file.view(), u"/tmp/a");
  EXPECT_EQ(verb.view(), u"GET");
  ASSERT_NE(data.get(), nullptr);
  EXPECT_EQ(data.view(), u"");

  ASSERT_EQ(Queue().GetTask(1, title.out(), url.out(), file.out(), verb.out(), data.out()), S_OK);
  EXPECT_EQ(title.view(), u"Title");
  EXPECT_EQ(verb.get(), nullptr);
  EXPECT_EQ(data.view(), u"data");

  for (int bad : {-1, 2}) EXPECT_EQ(Queue().GetTask(bad, title.out(), nullptr, nullptr, nullptr, nullptr), E_FAIL);
}

TEST_F(MonikerQueueTest, RemoveTaskByIndexOrAll) {
  for (const char16_t* url : {u"http://h/0", u"http://h/1", u"http://h/2"}) {
    ASSERT_EQ(Queue().AddTask(u"", url, u"/tmp/x", u"GET", u""), S_OK);
  }
  EXPECT_EQ(Queue().RemoveTask(3), E_FAIL);
  EXPECT_EQ(Queue().RemoveTask(-2), E_FAIL);
  EXPECT_EQ(Queue().RemoveTask(1), S_OK);
  plat::BstrHolder url;
  ASSERT_EQ(Queue().GetTask(1, nullptr, url.out(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(url.view(), u"http://h/2");
  EXPECT_EQ(Queue().RemoveTask(-1), S_OK);
  EXPECT_EQ(TaskCount(Queue()), 0);
}

TEST_F(MonikerQueueTest, StartWithAnEmptyListIsAllDoneAtOnce) {
  int binding = 1;
  Queue().IsBinding(&binding);
  EXPECT_EQ(binding, 0);
  EXPECT_EQ(Queue().Start(), S_OK);
  EXPECT_EQ(m_recorder.Notifications(), std::vector<Notification>{AllDone()});
}

TEST(MonikerFactory, QueueComesFromTheUtilitiesComponent) {
  IMonikerMan* queue = nullptr;
  ASSERT_EQ(QuorCreate(u"QuorRTU", u"IMonikerMan", &queue), S_OK);
  ASSERT_NE(queue, nullptr);
  int count = -1;
  EXPECT_EQ(queue->GetTaskCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(queue->Release(), 0u);
}

}  // namespace
}  // namespace moniker_test
