/*
 * Passes the render node's presence straight through as the compositing choice.
 */
#include "app/rendering.h"

namespace quendrix::app {

bool usesAcceleratedCompositing(bool gpuRenderNode) {
  return gpuRenderNode;
}

}  // namespace quendrix::app
