// Arbitrary bytes from a multiplayer peer: cut into frames by the reader in chunks of every size,
// and pushed through a real framed connection (over a socket pair) that must yield the very same
// frames. Every hello that is read must be one the layer could have sent.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "varko/multiplayer/linux/Connection.h"
#include "varko/multiplayer/linux/FrameReader.h"
#include "varko/multiplayer/linux/Hello.h"
#include "varko/multiplayer/linux/PlayerAlias.h"

using namespace varko::multiplayer;

namespace {

void checkHello(const Frame& frame) {
    if (frame.type != FrameType::HELLO) return;
    const auto hello = decodeHello(frame.body.data(), frame.body.size());
    if (!hello) return;
    if (!isValidPlayerID(hello->playerID) || hello->alias.size() > kMaxAliasBytes ||
        cleanAlias(hello->alias) != hello->alias) {
        std::abort();
    }
    const std::vector<std::uint8_t> again = encodeHello(*hello);
    if (again != frame.body) {
        // Only a cleaned alias may differ from what was sent.
        const auto back = decodeHello(again.data(), again.size());
        if (!back || back->playerID != hello->playerID || back->alias != hello->alias || back->group != hello->group ||
            back->attributes != hello->attributes || back->version != hello->version) {
            std::abort();
        }
    }
}

bool sameFrame(const Frame& a, const Frame& b) { return a.type == b.type && a.body == b.body; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t(data[0] % 17) + 1;
    ++data;
    --size;

    std::vector<Frame> frames;
    FrameReader reader;
    std::size_t at = 0;
    while (true) {
        Frame frame;
        const FrameReader::Status status = reader.next(frame);
        if (reader.buffered() > FrameReader::kCapacity) std::abort();
        if (status == FrameReader::Status::FRAME) {
            if (frame.body.size() > kMaxFrameBody) std::abort();
            checkHello(frame);
            frames.push_back(std::move(frame));
            continue;
        }
        if (status == FrameReader::Status::MALFORMED) {
            if (reader.next(frame) != FrameReader::Status::MALFORMED) std::abort();
            break;
        }
        if (at == size) break;
        const std::size_t n = std::min({chunk, size - at, reader.room()});
        if (n == 0) std::abort();  // a reader that needs more always has room
        reader.append(data + at, n);
        at += n;
    }

    // The same bytes through a connection, then the end of the stream.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    if (::send(ends[0], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
        ::close(ends[0]);
        ::close(ends[1]);
        return 0;
    }
    ::close(ends[0]);
    Connection connection{Socket(ends[1])};
    std::size_t read = 0;
    for (int rounds = 0; rounds < 1000; ++rounds) {
        connection.pump();
        Frame frame;
        Connection::Next next;
        while ((next = connection.next(frame)) == Connection::Next::FRAME) {
            if (read >= frames.size() || !sameFrame(frame, frames[read])) std::abort();
            ++read;
        }
        if (next == Connection::Next::ENDED) break;
    }
    if (!connection.hasEnded() || read != frames.size()) std::abort();
    return 0;
}
