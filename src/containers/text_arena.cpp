#include "containers/text_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

// Under AddressSanitizer the free bytes of a block stay poisoned and every text is followed by
// a poisoned gap, so that a write past the end of one text is caught as it is on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define KELDO_TEXT_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELDO_TEXT_ARENA_ASAN 1
#endif
#endif
#ifdef KELDO_TEXT_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(bytes, count) ((void)(bytes), (void)(count))
#define ASAN_UNPOISON_MEMORY_REGION(bytes, count) ((void)(bytes), (void)(count))
#endif

namespace keldo {

namespace {

#ifdef KELDO_TEXT_ARENA_ASAN
constexpr std::size_t poisoned_gap = 16;
constexpr std::size_t granule = 8;
#else
constexpr std::size_t poisoned_gap = 0;
constexpr std::size_t granule = 1;
#endif

constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t first_block = std::size_t{64} << 10;
constexpr std::size_t largest_block = std::size_t{64} << 20;  // unless one text needs more

std::size_t rounded_up(std::size_t count, std::size_t unit) { return (count + unit - 1) / unit * unit; }

// Maps `size` bytes (a multiple of the huge page when at least one) at a huge-page boundary,
// so that every part of the block can be a huge page, and asks for huge pages there.
char* map_block(std::size_t size) {
    const bool huge = size >= huge_page;
    const std::size_t slack = huge ? huge_page : 0;
    void* mapped = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    if (huge) {
        char* aligned = reinterpret_cast<char*>(rounded_up(reinterpret_cast<std::uintptr_t>(start), huge_page));
        if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
        if (aligned + size < start + size + slack) munmap(aligned + size, static_cast<std::size_t>(start + slack - aligned));
        start = aligned;
        madvise(start, size, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
    }
    return start;
}

}  // namespace

TextArena::~TextArena() {
    for (const Block& block : blocks_) {
        ASAN_UNPOISON_MEMORY_REGION(block.start, block.size);  // the addresses may be mapped again
        munmap(block.start, block.size);
    }
}

char* TextArena::allocate(std::size_t count) {
    const std::size_t taken = rounded_up(count, granule) + poisoned_gap;
    if (taken > left_) add_block(taken);
    char* bytes = next_;
    next_ += taken;
    left_ -= taken;
    ASAN_UNPOISON_MEMORY_REGION(bytes, count);
    return bytes;
}

void TextArena::add_block(std::size_t at_least) {
    std::size_t size = std::clamp(mapped_, first_block, largest_block);
    size = std::max(size, at_least);
    size = rounded_up(size, size >= huge_page ? huge_page : first_block);
    blocks_.reserve(blocks_.size() + 1);  // before mapping: a failure then leaves nothing mapped
    char* start = map_block(size);
    ASAN_POISON_MEMORY_REGION(start, size);
    blocks_.push_back({start, size});
    mapped_ += size;
    next_ = start;
    left_ = size;
}

}  // namespace keldo
