/*
 * Pins down that the text "1" alone turns inspection on: an unset value, an empty one and near
 * misses such as " 1" or "11" leave it off, so nothing is trimmed or read as a number.
 */
#include "app/developer_tools.h"

#include <gtest/gtest.h>

namespace quendrix::app {
namespace {

TEST(Inspection, OnlyExactlyOneTurnsItOn) {
  EXPECT_TRUE(inspectionWanted("1"));
  for (const std::optional<std::string_view> value :
       {std::optional<std::string_view>(), std::optional<std::string_view>(""),
        std::optional<std::string_view>("0"), std::optional<std::string_view>("yes"),
        std::optional<std::string_view>("true"), std::optional<std::string_view>(" 1"),
        std::optional<std::string_view>("1 "), std::optional<std::string_view>("11")}) {
    EXPECT_FALSE(inspectionWanted(value)) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quendrix::app
