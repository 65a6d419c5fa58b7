#include "align/local_alignment.h"

// Placeholder bodies until the seed finder lands.
LocalFragmentChain::~LocalFragmentChain() { FreeLocalFragment(); }
void LocalFragmentChain::insert(LocalFragmentNode* node) {
    if (tail == nullptr) head = node; else tail->next = node;
    tail = node;
}
void LocalFragmentChain::FreeLocalFragment() {
    while (head != nullptr) { LocalFragmentNode* n = head->next; delete head; head = n; }
    tail = best = nullptr;
}
void LocalFragmentChain::print(int) const {}
LocalAlignment::LocalAlignment() {}
LocalAlignment::~LocalAlignment() {}
void LocalAlignment::AllocateQuery() {}
void LocalAlignment::FreeQueryTable() {}
void LocalAlignment::Reset() {}
int LocalAlignment::LetterToValue(char) { return 0; }
void LocalAlignment::CounterValue(unsigned int, unsigned long*, unsigned int) {}
void LocalAlignment::AddQueryToTable() {}
int LocalAlignment::TestHit(const LocalFragmentNode*, const LocalFragmentNode*) { return 1; }
int LocalAlignment::TestHitTable(const LocalFragmentNode*) const { return 1; }
int LocalAlignment::ExtendHit(LocalFragmentNode*) const { return 0; }
void LocalAlignment::LocalAlign(const char*, const char*, int, int, LocalFragmentChain*) {}
