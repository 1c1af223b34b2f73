// A search whose connect meets itself: the rendezvous port lies in the range the system takes ports
// for outgoing connections from, and nobody listens there. The search must still listen there at
// once. The check runs in a child process in a network namespace of its own, whose only port for
// outgoing connections is the rendezvous port, so every connect there meets itself; it is skipped
// where no namespace can be made.
#include "varko/multiplayer/linux/MatchSearch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace varko::multiplayer;

// Any port: the namespace is the child's own.
constexpr std::uint16_t kPort = 40000;

// What the child ends with.
enum Outcome { LISTENING = 0, NO_NAMESPACE = 77, DID_NOT_MEET_ITSELF = 78, NOT_LISTENING = 79 };

bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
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

// The child's whole run.
Outcome searchInANamespaceOfItsOwn() {
    if (::unshare(CLONE_NEWNET) != 0 || !loopbackUp()) return NO_NAMESPACE;
    {
        std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
        range << kPort << " " << kPort << "\n";
        if (!range.flush()) return NO_NAMESPACE;
    }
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(searchInANamespaceOfItsOwn());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    const int outcome = WEXITSTATUS(status);
    if (outcome == NO_NAMESPACE) GTEST_SKIP() << "no network namespace of its own can be made here";
    ASSERT_NE(outcome, DID_NOT_MEET_ITSELF) << "connects to the port did not meet themselves";
    EXPECT_EQ(outcome, LISTENING) << "the search did not listen within 30 s";
}

}  // namespace
