// Reading the rendezvous address and its setting.
#include "varko/multiplayer/linux/Rendezvous.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace varko::multiplayer;

// "address port" of a parsed rendezvous, or "invalid".
std::string show(const std::string& text) {
    // The parsed result tests false when the text is refused; otherwise its storage holds a socket
    // address of the family it reports.
    const auto address = parseRendezvous(text);
    if (!address) return "invalid";
    char buffer[INET6_ADDRSTRLEN] = {};
    // Any family other than AF_INET is read as IPv6 below, so the length checks catch a result
    // whose length does not fit its family.
    if (address->family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address->storage);
        EXPECT_EQ(address->length, sizeof(sockaddr_in));
        inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer);
        return std::string(buffer) + " " + std::to_string(ntohs(v4->sin_port));
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address->storage);
    EXPECT_EQ(address->length, sizeof(sockaddr_in6));
    inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer);
    // IPv6 is shown in brackets as it is written, so "[::1]:65535" shows as "[::1] 65535".
    return "[" + std::string(buffer) + "] " + std::to_string(ntohs(v6->sin6_port));
}

TEST(LinuxRendezvous, AddressesAndPorts) {
    // Text with no port gets this default. A port of 0, above 65535, empty, signed or followed by
    // letters is refused.
    const std::string fallback = std::to_string(kDefaultRendezvousPort);
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:4000", "127.0.0.1 4000"},
        {"192.168.1.20", "192.168.1.20 " + fallback},
        {"[::1]:65535", "[::1] 65535"},
        {"[fe80::1]", "[fe80::1] " + fallback},
        {"127.0.0.1:0", "invalid"},
        {"127.0.0.1:65536", "invalid"},
        {"127.0.0.1:", "invalid"},
        {"127.0.0.1:80x", "invalid"},
        {"127.0.0.1:+80", "invalid"},
        {"localhost:4000", "invalid"},  // names are not looked up
        {"::1", "invalid"},  // IPv6 needs its brackets
        {"[::1", "invalid"},
        {"[::1]x", "invalid"},
        {"", "invalid"},
        {"1.2.3:4", "invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.text), c.expected) << c.text;
}

TEST(LinuxRendezvous, SettingOrTheDefault) {
    // Both singletons are dropped and the writable path is set to a new empty folder, so no
    // earlier stored setting is seen and the first read gives the default.
    dk::UserDefault::destroyInstance();
    dk::FileUtils::destroyInstance();
    dk::FileUtils::getInstance()->setWritablePath(dk::test::makeTempDir("rendezvous") + "/");
    EXPECT_EQ(rendezvousSetting(), "127.0.0.1:" + std::to_string(kDefaultRendezvousPort));
    EXPECT_EQ(show(rendezvousSetting()), "127.0.0.1 " + std::to_string(kDefaultRendezvousPort));
    dk::UserDefault::getInstance()->setStringForKey("mp_rendezvous", "10.1.2.3:5000");
    EXPECT_EQ(rendezvousSetting(), "10.1.2.3:5000");
    // Dropped again so that later tests do not keep the temporary path or the stored key.
    dk::UserDefault::destroyInstance();
    dk::FileUtils::destroyInstance();
}

}  // namespace
