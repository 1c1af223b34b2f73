/*
 * Turns the rendezvous text into a socket address without any name lookup. A leading bracket
 * selects IPv6, and the port is split off after the closing bracket; otherwise the last colon
 * splits host from port. A missing port falls back to kDefaultRendezvousPort. rendezvousSetting
 * supplies the text from the user setting, or builds the default when the setting is empty.
 */
#include "varko/multiplayer/linux/Rendezvous.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "engine/core/files/UserDefault.h"

namespace varko::multiplayer {

namespace {

std::optional<std::uint16_t> parsePort(const std::string& text) {
    // At most five digits keeps value below 100000, so the unsigned sum cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    // "0" and "65536" are refused; "00080" passes as 80.
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<SocketAddress> parseRendezvous(const std::string& text) {
    std::string host = text;
    std::string port;
    bool bracketed = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        // An empty pair "[]" leaves an empty host, which inet_pton then rejects.
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            // "[::1]:" is refused here, while "[::1]x" is refused by the check above.
            if (port.empty()) return std::nullopt;
        }
        bracketed = true;
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    std::uint16_t portNumber = kDefaultRendezvousPort;
    if (!port.empty()) {
        const auto parsed = parsePort(port);
        if (!parsed) return std::nullopt;
        portNumber = *parsed;
    }

    SocketAddress address;
    if (bracketed) {
        sockaddr_in6 v6{};
        if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) != 1) return std::nullopt;
        v6.sin6_family = AF_INET6;
        // sockaddr ports are in network byte order.
        v6.sin6_port = htons(portNumber);
        std::memcpy(&address.storage, &v6, sizeof v6);
        // The real structure size, not the storage size, is what connect and bind must be given.
        address.length = sizeof v6;
    } else {
        sockaddr_in v4{};
        if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) != 1) return std::nullopt;
        v4.sin_family = AF_INET;
        v4.sin_port = htons(portNumber);
        std::memcpy(&address.storage, &v4, sizeof v4);
        address.length = sizeof v4;
    }
    return address;
}

std::string rendezvousSetting() {
    std::string text = dk::UserDefault::getInstance()->getStringForKey(kRendezvousSetting, "");
    if (text.empty()) text = std::string(kDefaultRendezvousAddress) + ":" + std::to_string(kDefaultRendezvousPort);
    return text;
}

}  // namespace varko::multiplayer
