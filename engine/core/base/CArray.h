#pragma once
#include <cstdint>

namespace dk {
class Ref;
}

// Flat, growable C array of engine objects holding one reference to each element. Used where a
// per-target list must not allocate per element (scheduler timers, running actions).
// The record and its items come from the C allocator.
struct dkCArray {
    std::int64_t count;  // elements in use
    std::int64_t capacity;  // slots; never 0
    dk::Ref** items;

    // A requested capacity of 0 (or less) becomes 7. Items are zero-filled. Null when out of memory.
    static dkCArray* create(std::int64_t capacity);
    // Releases every element, frees the array and nulls the caller's pointer. Null is accepted.
    static void free(dkCArray** array);
    // Releases the elements from the last to the first; count ends at 0.
    static void removeAll(dkCArray* array);
    // False (array unchanged) when the memory cannot be had.
    static bool doubleCapacity(dkCArray* array);
    // Doubles until there is room for `extra` more elements; false (array unchanged) when out of memory.
    static bool ensureExtraCapacity(dkCArray* array, std::int64_t extra);
    // Index of the first slot holding the object, -1 when absent.
    static std::int64_t indexOf(const dkCArray* array, const dk::Ref* object);
    static bool contains(const dkCArray* array, const dk::Ref* object);
    // Retains and appends, growing when full. False (nothing retained) for null or out of memory.
    static bool append(dkCArray* array, dk::Ref* object);
    // Takes the element out (shifting the rest down), then releases it when asked. An index out of
    // range changes nothing.
    static void removeAt(dkCArray* array, std::int64_t index, bool releaseObject);
};
