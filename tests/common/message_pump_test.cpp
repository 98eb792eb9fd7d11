/*
 * Checks that ProcessMessages calls whatever hook SetProcessMessagesHook last installed, and does
 * nothing without one; the fixture removes the hook so none leaks into the next test.
 */
#include "common/message_pump.h"

#include <gtest/gtest.h>

namespace tarvolin {
namespace {

class MessagePumpTest : public ::testing::Test {
 protected:
  ~MessagePumpTest() override { SetProcessMessagesHook(nullptr); }
};

TEST_F(MessagePumpTest, RunsTheInstalledHookUntilItIsRemoved) {
  ProcessMessages();  // no hook: nothing happens
  int calls = 0;
  SetProcessMessagesHook([&] { ++calls; });
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(calls, 2);
  SetProcessMessagesHook(nullptr);
  ProcessMessages();
  EXPECT_EQ(calls, 2);
}

TEST_F(MessagePumpTest, HookMayReenterAndReplaceItself) {
  int outer = 0;
  int inner = 0;
  SetProcessMessagesHook([&] {
    ++outer;
    SetProcessMessagesHook([&] { ++inner; });
    ProcessMessages();  // runs the new hook; the running one stays alive
  });
  ProcessMessages();
  ProcessMessages();
  // The first hook ran once and replaced itself; both its inner call and the second outer call
  // reached the new hook.
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 2);
}

}  // namespace
}  // namespace tarvolin
