/*
 * The visiting camera is one file-local pointer; setVisiting overwrites it, null included.
 */
#include "engine/renderer/RenderCamera.h"

namespace dk {

namespace {
const RenderCamera* s_visiting = nullptr;
}  // namespace

const RenderCamera* RenderCamera::getVisiting() { return s_visiting; }

void RenderCamera::setVisiting(const RenderCamera* camera) { s_visiting = camera; }

}  // namespace dk
