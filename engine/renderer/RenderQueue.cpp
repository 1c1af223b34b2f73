/*
 * Puts each added command in one of five lists chosen by groupOf, and sort orders three of those
 * lists. The zero list and the opaque 3D list keep insertion order, which is why the staged
 * records can sit in a vector parallel to the zero list. saveGLState and restoreGLState surround
 * the drawing of a queue.
 */
#include "engine/renderer/RenderQueue.h"

#include <algorithm>

#include "engine/renderer/RenderState.h"
#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

RenderQueue::Group RenderQueue::groupOf(const RenderCommand* command) {
    const float z = command->getGlobalOrder();
    // Example: -1 goes to NEGATIVE_Z, 2 to POSITIVE_Z, and 0 in 2D to ZERO_Z.
    if (z < 0.0f) return NEGATIVE_Z;
    if (z > 0.0f) return POSITIVE_Z;
    // Zero, and also a NaN order, which compares neither way.
    if (!command->is3D()) return ZERO_Z;
    return command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D;
}

void RenderQueue::add(RenderCommand* command, std::int32_t staged) {
    const Group group = groupOf(command);
    _commands[group].push_back(command);
    // One entry per ZERO_Z command keeps _zeroStaged index-aligned with that list; the staged
    // value of any other group is dropped.
    if (group == ZERO_Z) _zeroStaged.push_back(staged);
}

namespace {
// Stable, and without the temporary buffer std::stable_sort takes on every call: a frame's lists
// are mostly in order already, and short when they are not.
template <class Less>
void sortStable(std::vector<RenderCommand*>& list, Less less) {
    constexpr std::size_t kInsertionLimit = 64;
    // An already sorted list, the common case, costs one pass.
    if (std::is_sorted(list.begin(), list.end(), less)) return;
    if (list.size() > kInsertionLimit) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    // Insertion sort: upper_bound finds the place after all equal keys, so equal commands keep
    // their order, and rotate moves the element there. Example: [1,3,2] becomes [1,2,3].
    for (auto it = list.begin() + 1; it != list.end(); ++it)
        std::rotate(std::upper_bound(list.begin(), it, *it, less), it, it + 1);
}
}  // namespace

void RenderQueue::sort() {
    // Back to front: the larger depth, which is farther, comes first.
    sortStable(_commands[TRANSPARENT_3D],
               [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
    const auto byOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    sortStable(_commands[NEGATIVE_Z], byOrder);
    sortStable(_commands[POSITIVE_Z], byOrder);
}

void RenderQueue::clear() {
    for (auto& list : _commands) list.clear();
    _zeroStaged.clear();
}

std::size_t RenderQueue::size() const {
    std::size_t n = 0;
    for (const auto& list : _commands) n += list.size();
    return n;
}

void RenderQueue::saveGLState() {
    // Read before the queue is drawn so that restoreGLState can put these three values back and
    // record them in the default state block.
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreGLState() {
    auto* block = RenderState::StateBlock::getDefault();
    if (_isCullEnabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (block) block->setCullFace(_isCullEnabled);

    if (_isDepthEnabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (block) block->setDepthTest(_isDepthEnabled);

    // Written unconditionally, since no record of the current mask is compared.
    glDepthMask(_isDepthWrite);
    if (block) block->setDepthWrite(_isDepthWrite != GL_FALSE);
}

}  // namespace dk
