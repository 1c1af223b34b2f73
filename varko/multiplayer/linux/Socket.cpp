/*
 * Wraps each socket operation as one non-blocking call whose outcome comes back as a value, with
 * errno in an out-parameter, so the caller polls again instead of waiting. Sockets are made
 * non-blocking and close-on-exec, and connected ones get TCP_NODELAY. connect may leave a pending
 * socket; connectProgress finishes it with a zero-timeout poll and SO_ERROR, after which
 * isConnectedToItself can catch a self-connection. Move assignment closes the old descriptor
 * before taking the other one, so each descriptor has a single owner.
 */
#include "varko/multiplayer/linux/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varko::multiplayer {

namespace {

int newSocket(int family, int& error) {
    // The flags are set atomically at creation, so no window exists where the descriptor blocks or
    // leaks into a child process.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) error = errno;
    return fd;
}

// Match messages are small and wait for nobody.
void noDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this check a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        close();
        _fd = other._fd;
        other._fd = -1;
    }
    return *this;
}

void Socket::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

void Socket::abort() {
    if (_fd >= 0) {
        // Linger on with a zero timeout makes the following close send a reset instead of an
        // orderly shutdown.
        const linger reset{1, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    close();
}

Socket::Progress Socket::connect(const SocketAddress& address, Socket& out, int& error) {
    Socket socket(newSocket(address.family(), error));
    if (!socket.valid()) return Progress::FAILED;
    noDelay(socket.fd());
    if (::connect(socket.fd(), address.get(), address.length) == 0) {
        out = std::move(socket);
        return Progress::DONE;
    }
    // On a non-blocking socket an interrupted or in-progress connect goes on by itself;
    // connectProgress reads its result later.
    if (errno == EINPROGRESS || errno == EINTR) {
        out = std::move(socket);
        return Progress::PENDING;
    }
    error = errno;
    return Progress::FAILED;
}

Socket::Progress Socket::connectProgress(int& error) const {
    pollfd entry{_fd, POLLOUT, 0};
    // A zero timeout never waits; 0 ready means the socket is not yet writable.
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0) {
        error = errno;
        return Progress::FAILED;
    }
    if (ready == 0) return Progress::PENDING;
    int socketError = 0;
    socklen_t length = sizeof socketError;
    // Writability alone does not mean success: SO_ERROR holds the connect's outcome, for example a
    // refused connection.
    if (::getsockopt(_fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0) {
        error = errno;
        return Progress::FAILED;
    }
    if (socketError != 0) {
        error = socketError;
        return Progress::FAILED;
    }
    return Progress::DONE;
}

bool Socket::isConnectedToItself() const {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
    if (::getpeername(_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
    // The zero-initialised structures make padding compare equal; the same address and port at
    // both ends means a self-connection.
    return localLength == peerLength && std::memcmp(&local, &peer, localLength) == 0;
}

Socket Socket::listen(const SocketAddress& address, int& error) {
    Socket socket(newSocket(address.family(), error));
    if (!socket.valid()) return socket;
    // Lets a new search listen again while connections of an old match linger in TIME_WAIT; never
    // lets two sockets listen on one port.
    const int on = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Either failure closes the socket, so the caller gets an invalid socket together with errno.
    if (::bind(socket.fd(), address.get(), address.length) != 0 || ::listen(socket.fd(), 8) != 0) {
        error = errno;
        socket.close();
    }
    return socket;
}

Socket Socket::accept() const {
    const int fd = ::accept4(_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) noDelay(fd);
    return Socket(fd);
}

std::ptrdiff_t Socket::send(const std::uint8_t* data, std::size_t size, int& error) const {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE.
    const ssize_t sent = ::send(_fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0) return sent;
    // Would-block counts as 0 bytes moved; the caller retries on a later update.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    error = errno;
    return -1;
}

std::ptrdiff_t Socket::receive(std::uint8_t* data, std::size_t size, bool& ended, int& error) const {
    ended = false;
    const ssize_t received = ::recv(_fd, data, size, 0);
    if (received > 0) return received;
    if (received == 0) {
        // A zero-length read also returns 0, so only a non-empty buffer reading 0 marks the peer's
        // end.
        ended = size > 0;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    error = errno;
    return -1;
}

}  // namespace varko::multiplayer
