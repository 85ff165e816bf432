// Layer memory: zeroed and writable over exactly the bytes asked for, whatever their size
// against the huge-page size, and given back without complaint.
#include "graph/render/pixelmemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace runscope;

TEST(PixelMemory, ZeroedAndWritableForEverySize)
{
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    for (const std::size_t bytes :
         {std::size_t(4), std::size_t(4096), kHuge - 4, kHuge, kHuge + 4, std::size_t(1920) * 1080 * 4, 4 * kHuge}) {
        const PixelMemory memory = AllocateZeroedPixels(bytes);
        ASSERT_NE(memory.pixels, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.pixels) % 4, 0u) << bytes;
        auto *p = static_cast<unsigned char *>(memory.pixels);
        for (const std::size_t at : {std::size_t(0), bytes / 2, bytes - 1})
            EXPECT_EQ(p[at], 0) << bytes << " at " << at;
        std::memset(p, 0xA5, bytes); // every byte is ours to write
        EXPECT_EQ(p[bytes - 1], 0xA5) << bytes;
        FreePixels(memory);
    }
}
