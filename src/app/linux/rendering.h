#pragma once

#include <vector>

#include "platform/linux/web_processes.h"

namespace quendrix::app {

// Whether pages are painted through WebKit's accelerated compositor. On software GL (no GPU
// render node) it costs start time and memory and gives nothing, so it is left out there.
bool usesAcceleratedCompositing(bool gpuRenderNode);

// What the shell and its web processes start with so that nothing sets up GL that cannot help:
// without a render node, the toolkit opens the display without probing GL (GTK 4 also draws its
// widgets with cairo, not GL), and WebKit's DMA-BUF renderer, which tries GL for every first web
// process, stays off for a view that is not composited. With a render node, nothing.
std::vector<platform::EnvironmentSetting> renderingEnvironment(
    bool gpuRenderNode, platform::Toolkit toolkit = platform::Toolkit::gtk3);

}  // namespace quendrix::app
