#pragma once

#include <cstdint>

namespace dk {

// An owned byte buffer. The bytes come from the C allocator and are released with free, so blocks
// can be handed to and taken from C-style readers without copying (fastSet, takeBuffer).
class Data {
public:
    // Shared empty buffer for the whole process.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Replaces the contents with a copy of size bytes; a size below 1 (or null bytes) leaves it empty.
    // The bytes may point into this buffer's own block.
    void copy(const unsigned char* bytes, int64_t size);

    // Adopts the block as it is: no copy, and the previous block is not freed. The block must come
    // from the C allocator; a lender sets the buffer back to null and 0 before it is destroyed.
    void fastSet(unsigned char* bytes, int64_t size);

    // Hands the block to the caller (who frees it with free) and empties the buffer without freeing.
    unsigned char* takeBuffer(int64_t* size = nullptr);

    void clear();

    bool isNull() const { return _bytes == nullptr || _size <= 0; }
    // Owned by this Data: valid until it is changed or destroyed.
    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

}  // namespace dk
