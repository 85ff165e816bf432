#pragma once
// Zeroed memory for layer bitmaps. A layer is mostly transparent (all zero bits), so its
// memory should cost nothing until something is drawn there; on Linux the block is also
// offered for huge pages, so a line across the layer touches a few large pages instead of
// hundreds of small ones.

#include <cstddef>

namespace runscope {

struct PixelMemory {
    void *pixels = nullptr; // zeroed, aligned for 32-bit pixels
    void *block = nullptr;  // what to give back
    std::size_t blockSize = 0;
};

// Throws std::bad_alloc when the system has no memory to give.
PixelMemory AllocateZeroedPixels(std::size_t bytes);
void FreePixels(const PixelMemory &memory);

} // namespace runscope
