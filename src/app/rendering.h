#pragma once

namespace quendrix::app {

// Whether pages are painted through WebKit's accelerated compositor. On software GL (no GPU
// render node) it costs start time and memory and gives nothing, so it is left out there.
bool usesAcceleratedCompositing(bool gpuRenderNode);

}  // namespace quendrix::app
