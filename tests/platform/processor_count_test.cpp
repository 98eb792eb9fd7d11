#include "platform/processor_count.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tarvolin {
namespace {

TEST(ProcessorSetTest, LeavingOutAProcessorNeverEmptiesTheSet) {
  const ProcessorSet allowed = ProcessorSet::OfCallingThread();
  ASSERT_EQ(static_cast<unsigned>(allowed.Count()), UsableProcessorCount());
  const int here = CurrentProcessor();
  ASSERT_TRUE(allowed.Contains(here));
  const ProcessorSet others = allowed.Without(here);
  if (allowed.Count() == 1) {
    EXPECT_TRUE(others.Contains(here)) << "the only processor stays";
  } else {
    EXPECT_FALSE(others.Contains(here));
    EXPECT_EQ(others.Count(), allowed.Count() - 1);
  }
  // A processor the set lacks, or none at all, changes nothing.
  EXPECT_EQ(allowed.Without(-1).Count(), allowed.Count());
  EXPECT_EQ(others.Without(here).Count(), others.Count());
}

// A thread started apart from its starter runs elsewhere until it widens
// its own set again, and may then run on every processor its starter may.
TEST(ProcessorSetTest, AThreadStartedApartRunsElsewhereThenWidensItsSet) {
  const ProcessorSet allowed = ProcessorSet::OfCallingThread();
  if (allowed.Count() < 2) GTEST_SKIP() << "one processor only";
  std::promise<void> applied;
  int ran_on = -1;
  int widened_to = 0;
  std::thread helper([&, started = applied.get_future()]() mutable {
    started.wait();
    ran_on = CurrentProcessor();
    allowed.ApplyToCallingThread();
    widened_to = ProcessorSet::OfCallingThread().Count();
  });
  const int starter = CurrentProcessor();
  const bool moved = allowed.Without(starter).ApplyTo(helper);
  applied.set_value();
  helper.join();
  ASSERT_TRUE(moved);
  EXPECT_NE(ran_on, starter);
  EXPECT_EQ(widened_to, allowed.Count());
}

}  // namespace
}  // namespace tarvolin
