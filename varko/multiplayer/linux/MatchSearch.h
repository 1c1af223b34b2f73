#pragma once
// One automatic search at the rendezvous address. It connects there; when nothing answers it listens
// there instead, and when it cannot bind (another searcher listens, or the address is not this
// machine's) it waits and connects again. The side that connects sends its hello first; the
// listening side answers with its own only when the hellos match, and closes the connection
// otherwise; the connecting side then waits and connects again. So searches of other groups,
// attributes or versions never meet, and every search goes on until it matches or is dropped. The
// listener closes its port as soon as it has matched. A search that finds nobody there and cannot
// listen either (the address is not this machine's, or a socket that does not listen holds the
// port) hears nobody until it can: it says so in one line, and in another once it listens. Engine
// thread only; polled by its owner.
#include <memory>
#include <optional>
#include <vector>

#include "varko/multiplayer/linux/Connection.h"
#include "varko/multiplayer/linux/Hello.h"
#include "varko/multiplayer/linux/Rendezvous.h"
#include "varko/multiplayer/linux/Socket.h"

namespace varko::multiplayer {

class MatchSearch {
public:
    // Engine seconds.
    static constexpr double kRetrySeconds = 0.25;
    static constexpr double kConnectSeconds = 3.0;
    static constexpr double kHelloSeconds = 5.0;
    // Connections waiting for their hello at the listener; more are closed at once.
    static constexpr std::size_t kMaxWaiting = 4;

    struct Found {
        std::shared_ptr<Connection> connection;
        Hello peer;
    };

    MatchSearch(const SocketAddress& rendezvous, Hello local);
    MatchSearch(const MatchSearch&) = delete;
    MatchSearch& operator=(const MatchSearch&) = delete;

    // One step at engine time `now`; the peer's connection and hello once matched. After a match
    // the search holds no socket.
    std::optional<Found> poll(double now);
    bool isListening() const { return _listener.valid(); }

private:
    enum class Phase { CONNECT, HANDSHAKE, LISTEN, WAIT };

    struct Waiting {
        std::shared_ptr<Connection> connection;
        double deadline;
    };

    void startConnecting(double now);
    void startListening(double now);
    void retryLater(double now);
    std::optional<Found> pollHandshake(double now);
    std::optional<Found> pollListener(double now);
    // The hello a connection has sent, if it has; `refused` when it sent anything else, ended, or
    // its hello does not match ours.
    std::optional<Hello> helloOf(Connection& connection, bool& refused);

    SocketAddress _rendezvous;
    Hello _local;
    std::vector<std::uint8_t> _helloBody;
    Phase _phase = Phase::CONNECT;
    bool _started = false;
    double _deadline = 0.0;
    // The last attempt to listen failed, and was said.
    bool _listenFailed = false;
    Socket _connecting;  // CONNECT
    std::shared_ptr<Connection> _outgoing;  // HANDSHAKE
    Socket _listener;  // LISTEN
    std::vector<Waiting> _waiting;  // LISTEN
};

}  // namespace varko::multiplayer
