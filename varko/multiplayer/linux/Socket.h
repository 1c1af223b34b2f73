#pragma once
// An owned, non-blocking TCP socket descriptor and the few calls the layer makes on it; every call
// returns at once. No call raises SIGPIPE.
#include <cstddef>
#include <cstdint>

#include "varko/multiplayer/linux/Rendezvous.h"

namespace varko::multiplayer {

class Socket {
public:
    enum class Progress { DONE, PENDING, FAILED };

    Socket() = default;
    explicit Socket(int fd) : _fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : _fd(other._fd) { other._fd = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Starts connecting a new socket to `address`; DONE or PENDING leave it in `out`. `error` gets
    // errno of a failure.
    static Progress connect(const SocketAddress& address, Socket& out, int& error);
    // Whether a pending connect has finished, and how.
    Progress connectProgress(int& error) const;
    // True when the connection reached the socket itself (a connect to a free port in the local
    // range can meet itself).
    bool isConnectedToItself() const;

    // A new socket listening at `address`; invalid when it cannot bind (errno in `error`).
    static Socket listen(const SocketAddress& address, int& error);
    // A connection waiting on this listening socket, or an invalid socket.
    Socket accept() const;

    // Bytes moved, 0 when the call would block; -1 when the stream has failed (errno in `error`).
    // receive also answers 0 at the end of the stream, telling it apart through `ended`.
    std::ptrdiff_t send(const std::uint8_t* data, std::size_t size, int& error) const;
    std::ptrdiff_t receive(std::uint8_t* data, std::size_t size, bool& ended, int& error) const;

    bool valid() const { return _fd >= 0; }
    int fd() const { return _fd; }
    void close();
    // Closes a connection with a reset: nothing of it is left in TIME_WAIT holding its port.
    void abort();

private:
    int _fd = -1;
};

}  // namespace varko::multiplayer
