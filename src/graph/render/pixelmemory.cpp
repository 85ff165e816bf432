#include "pixelmemory.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace runscope {

#if defined(Q_OS_LINUX)
namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

PixelMemory AllocateZeroedPixels(std::size_t bytes)
{
    if (bytes < kHugePage) {
        void *p = std::calloc(bytes ? bytes : 1, 1);
        if (!p)
            throw std::bad_alloc();
        return PixelMemory{p, p, 0};
    }
    // Anonymous pages come zeroed. The advice covers whole huge pages: a tail shorter than
    // one would fault in hundreds of small pages, one by one. One huge page more leaves
    // room to start the pixels on a huge-page boundary.
    const std::size_t advised = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    const std::size_t size = advised + kHugePage;
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    void *pixels = reinterpret_cast<void *>(aligned);
    madvise(pixels, advised, MADV_HUGEPAGE); // advice only; small pages when refused
    return PixelMemory{pixels, block, size};
}

void FreePixels(const PixelMemory &memory)
{
    if (memory.blockSize)
        munmap(memory.block, memory.blockSize);
    else
        std::free(memory.block);
}

#else

PixelMemory AllocateZeroedPixels(std::size_t bytes)
{
    void *p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        throw std::bad_alloc();
    return PixelMemory{p, p, 0};
}

void FreePixels(const PixelMemory &memory)
{
    std::free(memory.block);
}

#endif

} // namespace runscope
