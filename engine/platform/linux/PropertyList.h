#pragma once

#include <cstddef>
#include <string>

#include "engine/core/base/Value.h"

namespace dk {

// XML property lists (the text form sprite-sheet and particle tools write) read into value trees
// and written from them.
//
// Reading: string -> string, integer -> integer (its low 32 bits), real -> double, true/false ->
// boolean, dict -> map, array -> vector; date, data and any other element -> none.
// Writing: byte, integer and unsigned -> integer, float and double -> real, boolean -> true/false,
// string, vector -> array, map -> dict (keys sorted); none and int-key maps -> the null element
// <null/>, which reads back as none.
class PropertyList {
public:
    // False when the bytes are not a well-formed property list; root is then left as none.
    static bool parse(const char* bytes, std::size_t size, Value& root);
    static std::string fromMap(const ValueMap& map);
    static std::string fromVector(const ValueVector& vector);
};

}  // namespace dk
