#include <gtest/gtest.h>

#include "app/rendering.h"

namespace quendrix::app {
namespace {

using platform::EnvironmentSetting;

TEST(Rendering, GlIsLeftOutOnlyWithoutARenderNode) {
  EXPECT_EQ(renderingEnvironment(false),
            (std::vector<EnvironmentSetting>{{"GDK_GL", "disable"},
                                             {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
  EXPECT_FALSE(usesAcceleratedCompositing(false));
  // With a GPU, the view is composited and the DMA-BUF renderer is what it paints with.
  EXPECT_TRUE(renderingEnvironment(true).empty());
  EXPECT_TRUE(usesAcceleratedCompositing(true));
}

}  // namespace
}  // namespace quendrix::app
