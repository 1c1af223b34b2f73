#pragma once
// The substitute opponents' handles, in the order the generator wrote them. The table's source is
// generated at build time (tools/substitutes) and compiled into the game library; each handle is
// also the name of its picture in the resource tree.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kFakeOpponentCount = 484;

extern const std::array<std::string_view, kFakeOpponentCount> fakeOpponentNames;

// The picture resource of a handle.
inline std::string fakeOpponentPicture(std::string_view handle) { return "locale/" + std::string(handle) + ".dat"; }
