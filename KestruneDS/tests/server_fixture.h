#pragma once
// A data server running in the test process for one test.
#include <gtest/gtest.h>

#include "PipeServer.h"
#include "ds_client.h"

namespace dstest {

class ServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Made from this program's copy of the component's code, so the frame
    // messages it posts reach the test's frame window.
    m_server = static_cast<IKestrunePipeServer*>(
        QuorNewObject<kestruneds::CKestrunePipeServer, IKestrunePipeServer>());
    m_server->Start();
    ASSERT_TRUE(Listening());
  }
  void TearDown() override { m_server->Release(); }

  // Waits until the listener accepts connections.
  static bool Listening();

  IKestrunePipeServer* m_server = nullptr;
};

}  // namespace dstest
