// Arbitrary bytes as an XML property list: refused with the root left as none, or read into a tree
// whose written form reads back to the same tree.
#include <cstdlib>
#include <string>

#include "engine/platform/linux/PropertyList.h"

namespace {

// The tree's written form; none for a root that is neither a dictionary nor an array.
std::string written(const dk::Value& root) {
    if (root.getType() == dk::Value::Type::MAP) return dk::PropertyList::fromMap(root.asValueMap());
    if (root.getType() == dk::Value::Type::VECTOR) return dk::PropertyList::fromVector(root.asValueVector());
    return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dk::Value root(std::string("stale"));
    if (!dk::PropertyList::parse(reinterpret_cast<const char*>(data), size, root)) {
        if (root.getType() != dk::Value::Type::NONE) std::abort();
        return 0;
    }
    const std::string once = written(root);
    if (once.empty()) return 0;
    dk::Value again;
    if (!dk::PropertyList::parse(once.data(), once.size(), again) || written(again) != once) std::abort();
    return 0;
}
