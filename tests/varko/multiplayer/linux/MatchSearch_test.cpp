// A search whose connect meets itself: the rendezvous port lies in the range the system takes ports
// for outgoing connections from, and nobody listens there. The search must still listen there at
// once. The check runs in a child process in a network namespace of its own, whose only port for
// outgoing connections is the rendezvous port, so every connect there meets itself. Root makes the
// namespace, anyone else through a user namespace of its own; where neither may, the check fails
// with the reason.
#include "varko/multiplayer/linux/MatchSearch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace varko::multiplayer;

// Any port: the namespace is the child's own.
constexpr std::uint16_t kPort = 40000;

// What the child ends with.
enum Outcome { LISTENING = 0, NO_NAMESPACE = 77, DID_NOT_MEET_ITSELF = 78, NOT_LISTENING = 79 };

// `what` with the reason of the call that just failed.
std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes `text` to a file of /proc; empty when it could, else why not.
std::string writeProc(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failed("opening " + path);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const std::string reason = written ? std::string() : failed("writing " + path);
    ::close(fd);
    return reason;
}

// Gives this process a network namespace of its own, as unshare --net does: as root directly, as
// anyone else (or root without the right) inside a user namespace of its own, which holds every right
// over a network made with it until the process runs another program. Empty when it could, else why
// not.
std::string networkOfItsOwn() {
    if (::unshare(CLONE_NEWNET) == 0) return {};
    const std::string asItIs = failed("unshare(CLONE_NEWNET)");
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) return {};
    return asItIs + "; " + failed("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
}

// Empty when loopback is up, else why not.
std::string loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failed("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string reason;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        reason = failed("reading lo's flags");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) reason = failed("setting lo up");
    }
    ::close(fd);
    return reason;
}

sockaddr_in rendezvous() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(kPort);
    return address;
}

// Whether a plain connect to the port meets itself here; the connection is reset, so it leaves the
// port free.
bool connectsMeetThemselves() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = rendezvous();
    bool met = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        met = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 && local.sin_port == peer.sin_port;
    }
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return met;
}

// The child's whole run; `reason` receives why it has no network of its own.
Outcome searchInANamespaceOfItsOwn(std::string& reason) {
    reason = networkOfItsOwn();
    if (reason.empty()) reason = loopbackUp();
    if (reason.empty()) {
        reason = writeProc("/proc/sys/net/ipv4/ip_local_port_range",
                           std::to_string(kPort) + " " + std::to_string(kPort) + "\n");
    }
    if (!reason.empty()) return NO_NAMESPACE;
    if (!connectsMeetThemselves()) return DID_NOT_MEET_ITSELF;

    SocketAddress address;
    const sockaddr_in v4 = rendezvous();
    std::memcpy(&address.storage, &v4, sizeof v4);
    address.length = sizeof v4;
    MatchSearch search(address, Hello{kProtocolVersion, "alice", "Alice", 33, 0});
    // Engine time as the wall clock's; a minute would free a port held in TIME_WAIT, so only a hang
    // reaches the ceiling before the search listens.
    const auto start = std::chrono::steady_clock::now();
    const auto ceiling = start + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < ceiling) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        search.poll(now);
        if (search.isListening()) return LISTENING;
        ::usleep(1000);
    }
    return NOT_LISTENING;
}

TEST(MatchSearch, AConnectThatMeetsItselfLeavesThePortFreeAndTheSearchListensAtOnce) {
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        std::string reason;
        const Outcome outcome = searchInANamespaceOfItsOwn(reason);
        if (::write(told[1], reason.data(), reason.size()) != static_cast<ssize_t>(reason.size())) ::_exit(1);
        ::_exit(outcome);
    }
    ::close(told[1]);
    std::string reason;
    char bytes[256];
    for (ssize_t n = 0; (n = ::read(told[0], bytes, sizeof bytes)) != 0;) {
        if (n > 0)
            reason.append(bytes, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(told[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    const int outcome = WEXITSTATUS(status);
    ASSERT_NE(outcome, NO_NAMESPACE) << "no network of its own: " << reason;
    ASSERT_NE(outcome, DID_NOT_MEET_ITSELF) << "connects to the port did not meet themselves";
    EXPECT_EQ(outcome, LISTENING) << "the search did not listen within 30 s";
}

}  // namespace
