/*
 * Keeps a counted, growable array of engine-object pointers in memory from the C allocator. create
 * sets up the record and a zero-filled slot block. append retains each object and grows the block
 * by doubling, through ensureExtraCapacity and resize. removeAt and removeAll take elements out
 * and release them, and free releases everything before freeing both blocks. All growth goes
 * through realloc, so a failed growth leaves items and capacity as they were.
 */
#include "engine/core/base/CArray.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Ref.h"

namespace {

// Used when create is asked for a capacity of zero or less; capacity then stays above 0, so
// doubling always grows it.
constexpr std::int64_t kDefaultCapacity = 7;

bool resize(dkCArray* array, std::int64_t capacity) {
    auto* items =
        static_cast<dk::Ref**>(std::realloc(array->items, static_cast<std::size_t>(capacity) * sizeof(dk::Ref*)));
    // On failure realloc leaves the old block in place, so the array keeps its items and capacity.
    if (items == nullptr) {
        return false;
    }
    array->items = items;
    array->capacity = capacity;
    return true;
}

}  // namespace

dkCArray* dkCArray::create(std::int64_t capacity) {
    if (capacity <= 0) {
        capacity = kDefaultCapacity;
    }
    auto* array = static_cast<dkCArray*>(std::malloc(sizeof(dkCArray)));
    if (array == nullptr) {
        return nullptr;
    }
    array->items = static_cast<dk::Ref**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(dk::Ref*)));
    if (array->items == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void dkCArray::free(dkCArray** array) {
    if (array == nullptr || *array == nullptr) {
        return;
    }
    removeAll(*array);
    std::free((*array)->items);
    std::free(*array);
    *array = nullptr;
}

void dkCArray::removeAll(dkCArray* array) {
    // count drops before each release so a destructor that looks at the array sees only live elements.
    while (array->count > 0) {
        --array->count;
        array->items[array->count]->release();
    }
}

bool dkCArray::doubleCapacity(dkCArray* array) { return resize(array, array->capacity * 2); }

bool dkCArray::ensureExtraCapacity(dkCArray* array, std::int64_t extra) {
    std::int64_t capacity = array->capacity;
    // Example: capacity 7, count 7, extra 1 gives 7 < 8, so it doubles to 14 and stops, and there
    // is one resize to 14. When there is already room, no realloc happens.
    while (capacity < array->count + extra) {
        capacity *= 2;
    }
    return capacity == array->capacity || resize(array, capacity);
}

std::int64_t dkCArray::indexOf(const dkCArray* array, const dk::Ref* object) {
    for (std::int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool dkCArray::contains(const dkCArray* array, const dk::Ref* object) { return indexOf(array, object) >= 0; }

bool dkCArray::append(dkCArray* array, dk::Ref* object) {
    if (object == nullptr || !ensureExtraCapacity(array, 1)) {
        return false;
    }
    // The retain comes only after growth succeeded, so a false return has taken no reference.
    object->retain();
    array->items[array->count] = object;
    ++array->count;
    return true;
}

void dkCArray::removeAt(dkCArray* array, std::int64_t index, bool releaseObject) {
    if (index < 0 || index >= array->count) {
        return;
    }
    dk::Ref* object = array->items[index];
    std::int64_t behind = array->count - index - 1;
    if (behind > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<std::size_t>(behind) * sizeof(dk::Ref*));
    }
    --array->count;
    if (releaseObject && object != nullptr) {
        object->release();
    }
}
