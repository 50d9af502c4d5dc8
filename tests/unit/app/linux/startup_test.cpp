/*
 * Checks two decisions made at startup: which environment settings switch GL off for each toolkit
 * when there is no GPU render node, and which startup levers a comma-separated text turns off.
 * Both are plain functions from input to result, so no environment is touched.
 */
#include <gtest/gtest.h>

#include "app/linux/rendering.h"
#include "app/linux/startup_levers.h"

namespace quendrix::app {
namespace {

using platform::EnvironmentSetting;

TEST(Rendering, GlIsLeftOutOnlyWithoutARenderNode) {
  EXPECT_EQ(renderingEnvironment(false),
            (std::vector<EnvironmentSetting>{{"GDK_GL", "disable"},
                                             {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
  EXPECT_FALSE(usesAcceleratedCompositing(false));
  EXPECT_EQ(renderingEnvironment(false, platform::Toolkit::gtk4),
            (std::vector<EnvironmentSetting>{{"GSK_RENDERER", "cairo"},
                                             {"GDK_DEBUG", "gl-disable"},
                                             {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
  // With a GPU, the view is composited and the DMA-BUF renderer is what it paints with.
  EXPECT_TRUE(renderingEnvironment(true).empty());
  EXPECT_TRUE(renderingEnvironment(true, platform::Toolkit::gtk4).empty());
  EXPECT_TRUE(usesAcceleratedCompositing(true));
}

TEST(StartupLevers, TheBenchmarkSwitchTurnsOffTheLeversItNames) {
  // The first lever is the interface font, the second GL, and both are on by default.
  const StartupLevers on;
  EXPECT_EQ(startupLevers(nullptr), on);
  EXPECT_EQ(startupLevers(""), on);
  // Empty and unknown entries are skipped: of these four, only "gl" counts. Names match by exact
  // case, so "GL" below changes nothing.
  EXPECT_EQ(startupLevers("gl,,unknown,"), (StartupLevers{true, false}));
  EXPECT_EQ(startupLevers("interface-font"), (StartupLevers{false, true}));
  EXPECT_EQ(startupLevers("interface-font,gl"), (StartupLevers{false, false}));
  EXPECT_EQ(startupLevers("GL"), on);
}

}  // namespace
}  // namespace quendrix::app
