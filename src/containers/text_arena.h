#pragma once

#include <cstddef>
#include <vector>

namespace keldo {

// Bytes for many texts that all live as long as the arena, handed out from a few large
// blocks rather than one heap block per text. Blocks double with the bytes held, so the
// memory stays within about twice the texts (pages never written cost nothing), and blocks
// of 2 MiB and more are offered to the kernel as huge pages: the genomes of a large input
// then cost a few hundred page faults instead of one per 4 KiB, which on virtual machines
// is most of the time it takes to read them.
class TextArena {
public:
    TextArena() = default;
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // `count` bytes, uninitialised, valid until the arena is destroyed. Throws std::bad_alloc
    // when the system has no memory left.
    char* allocate(std::size_t count);

private:
    struct Block {
        char* start;
        std::size_t size;  // as mapped
    };
    void add_block(std::size_t at_least);

    std::vector<Block> blocks_;
    char* next_ = nullptr;  // free bytes of the newest block
    std::size_t left_ = 0;
    std::size_t mapped_ = 0;  // bytes of all blocks
};

}  // namespace keldo
