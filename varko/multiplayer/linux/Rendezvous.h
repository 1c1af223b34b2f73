#pragma once
// Where two searchers meet: the first listens there, the next connects. The setting
// "mp_rendezvous" holds it as "address:port" (an IPv4 address, or an IPv6 one in brackets); the
// port may be left out. Names are not looked up: that would block the engine thread.
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

namespace varko::multiplayer {

constexpr const char* kRendezvousSetting = "mp_rendezvous";
constexpr std::uint16_t kDefaultRendezvousPort = 27853;
constexpr const char* kDefaultRendezvousAddress = "127.0.0.1";

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int family() const { return storage.ss_family; }
};

// Nothing when the text is not an address as above or its port is 0 or above 65535.
std::optional<SocketAddress> parseRendezvous(const std::string& text);
// The setting's text, or the default address and port when it is empty.
std::string rendezvousSetting();

}  // namespace varko::multiplayer
