#include "game/match/support/XJPictureDecoder.h"

#include <memory>
#include <utility>

#include "engine/core/AsyncTaskPool.h"
#include "engine/renderer/images/Image.h"

void XJPictureDecoder::decode(std::vector<char> bytes, Decode decode, std::function<void(dk::Image*)> done) {
    dk::AsyncTaskPool* pool = dk::AsyncTaskPool::getInstance();
    if (pool == nullptr) {
        const dk::RefPtr<dk::Image> image = decode ? decode(bytes) : nullptr;
        if (done) done(image.get());
        return;
    }
    // The picture passes from the worker to the engine thread here. The worker lets go of its share
    // before the answer is posted, so the picture's count (not atomic) is only ever touched by one
    // thread at a time, and last by the engine thread.
    auto picture = std::make_shared<dk::RefPtr<dk::Image>>();
    auto task = [picture, bytes = std::move(bytes), decode = std::move(decode)]() mutable {
        if (decode) *picture = decode(bytes);
        picture.reset();
    };
    // The answer, and what `done` captured, are moved between the queues but made, called and let go
    // on the engine thread only.
    auto answer = [picture, done = std::move(done)](void*) {
        dk::RefPtr<dk::Image> image = std::move(*picture);
        if (done) done(image.get());
        // The callee may keep using the picture until the end of the frame.
        if (image) image.release()->autorelease();
    };
    pool->enqueue(dk::AsyncTaskPool::TaskType::Pictures, std::move(answer), nullptr, std::move(task));
}
