#include "align/fragment_chain.h"

#include <cstdio>

namespace keldo {

FragmentChain::~FragmentChain() { FreeFragment(); }

// The chain owns its nodes through `head` and frees them in FreeFragment.
void FragmentChain::insert(int type, int length) {
    head = new FragmentNode(type, length, head);  // NOLINT(cppcoreguidelines-owning-memory)
}

void FragmentChain::FreeFragment() {
    while (head != nullptr) {
        FragmentNode* next = head->next;
        delete head;
        head = next;
    }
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
