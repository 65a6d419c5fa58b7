#include "align/fragment_chain.h"

#include <cstdio>

namespace keldo {

FragmentChain::~FragmentChain() = default;

void FragmentChain::insert(int type, int length) {
    head = &runs_.emplace_back(type, length, head);
}

void FragmentChain::FreeFragment() {
    runs_.clear();
    head = nullptr;
}

void FragmentChain::print() const {
    static const char* const label[] = {"POI length: ", "INS length: ", "DEL length: ", "BLK length: "};
    for (const FragmentNode* run = head; run != nullptr; run = run->next) {
        if (run->type < POI || run->type > BLK) continue;
        std::printf("%s%d\n", label[run->type], run->length);
        std::fflush(stdout);
    }
}

}  // namespace keldo
