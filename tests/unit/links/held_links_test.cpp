/*
 * Checks the store that keeps links until a single release or drop, after which it takes no more.
 */
#include "links/held_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::links {
namespace {

using Links = std::vector<std::string>;

TEST(HeldLinks, KeepsTheLastSixteenInOrderAndHandsThemOutOnce) {
  HeldLinks held;
  EXPECT_TRUE(held.holding());
  Links all;
  for (int i = 0; i < 20; ++i) {
    all.push_back("quendrix://open?view=" + std::to_string(i));
  }
  // The limit of sixteen counts across calls: batches of 3 and 17 make 20, so the four oldest, 0
  // to 3, fall out and 4 to 19 remain.
  held.hold(Links(all.begin(), all.begin() + 3));
  held.hold(Links(all.begin() + 3, all.end()));
  EXPECT_EQ(held.release(), Links(all.begin() + 4, all.end()));
  EXPECT_FALSE(held.holding());
  held.hold(all);  // nothing is held once released
  EXPECT_EQ(held.release(), Links{});
}

TEST(HeldLinks, DropForgetsEverythingAndHoldsNoMore) {
  HeldLinks held;
  held.hold(Links{"quendrix://auth?state=s&token=t"});
  held.drop();
  EXPECT_FALSE(held.holding());
  held.hold(Links{"quendrix://open"});
  EXPECT_EQ(held.release(), Links{});
}

}  // namespace
}  // namespace quendrix::links
