/*
 * Turns two facts, whether there is a GPU render node and which toolkit runs, into environment
 * settings; with a node the list stays empty.
 */
#include "app/linux/rendering.h"

namespace quendrix::app {

bool usesAcceleratedCompositing(bool gpuRenderNode) {
  return gpuRenderNode;
}

std::vector<platform::EnvironmentSetting> renderingEnvironment(bool gpuRenderNode,
                                                               platform::Toolkit toolkit) {
  std::vector<platform::EnvironmentSetting> settings;
  // GTK 4 gets these two settings and any other toolkit GDK_GL, never both sets.
  if (!gpuRenderNode && toolkit == platform::Toolkit::gtk4) {
    settings.push_back({"GSK_RENDERER", "cairo"});
    settings.push_back({"GDK_DEBUG", "gl-disable"});
  } else if (!gpuRenderNode) {
    settings.push_back({"GDK_GL", "disable"});
  }
  if (!usesAcceleratedCompositing(gpuRenderNode)) {
    settings.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
  }
  return settings;
}

}  // namespace quendrix::app
