#include "align/local_alignment.h"

#include <cstdio>

#include "align/scoring.h"

LocalFragmentChain::~LocalFragmentChain() { FreeLocalFragment(); }

void LocalFragmentChain::insert(LocalFragmentNode* node) {
    if (tail == nullptr)
        head = node;
    else
        tail->next = node;
    tail = node;
}

void LocalFragmentChain::FreeLocalFragment() {
    while (head != nullptr) {
        LocalFragmentNode* next = head->next;
        delete head;
        head = next;
    }
    tail = best = nullptr;
}

void LocalFragmentChain::print(int flag) const {
    const LocalFragmentNode* node = flag == 0 ? head : best;
    while (node != nullptr) {
        std::printf(" A: from %u to %u B: from %u to %u length: %u\n", node->startA, node->startA + node->length - 1,
                    node->startB, node->startB + node->length - 1, node->length);
        node = flag == 0 ? node->next : node->prev;
    }
}

LocalAlignment::LocalAlignment() { AllocateQuery(); }

LocalAlignment::~LocalAlignment() {
    FreeQueryTable();
    delete[] lastOnDiagonal;
}

void LocalAlignment::AllocateQuery() {
    querytable = new QueryNode*[tablelength]();
    poolCapacity = poolPositions;
    pool = new QueryNode[poolCapacity];
    filled = new unsigned short[tablelength];
    filledCount = 0;
}

void LocalAlignment::FreeQueryTable() {
    delete[] querytable;
    delete[] pool;
    delete[] filled;
    querytable = nullptr;
    pool = nullptr;
    filled = nullptr;
    poolCapacity = filledCount = 0;
}

void LocalAlignment::Reset() {
    for (unsigned int k = 0; k < filledCount; ++k) querytable[filled[k]] = nullptr;
    filledCount = 0;
}

int LocalAlignment::LetterToValue(char c) {
    switch (c) {
        case 'T': return 1;
        case 'C': return 2;
        case 'G': return 3;
        default: return 0;  // 'A' and every byte that is not T, C or G
    }
}

void LocalAlignment::CounterValue(unsigned int out, unsigned long* code, unsigned int in) {
    const unsigned int rolled = (static_cast<unsigned int>(*code) - out * coefficient) * 4 + in;
    *code = rolled;
}

unsigned long LocalAlignment::WordCode(const char* word) {
    unsigned long code = 0;
    for (int k = 0; k < wordLength; ++k) code = code * 4 + LetterToValue(word[k]);
    return code;
}

// Every bucket lists its positions in descending order: each new position goes in front.
void LocalAlignment::AddQueryToTable() {
    const unsigned int positions = lenA - wordLength + 1;
    if (positions > poolCapacity) {  // only between searches, when the table is empty
        delete[] pool;
        poolCapacity = positions;
        pool = new QueryNode[poolCapacity];
    }
    unsigned long code = WordCode(seqA);
    for (unsigned int i = 0; i < positions; ++i) {
        if (i > 0) CounterValue(LetterToValue(seqA[i - 1]), &code, LetterToValue(seqA[i + wordLength - 1]));
        QueryNode*& bucket = querytable[code];
        if (bucket == nullptr) filled[filledCount++] = static_cast<unsigned short>(code);
        pool[i].pos = i;
        pool[i].next = bucket;
        bucket = &pool[i];
    }
}

int LocalAlignment::TestHit(const LocalFragmentNode* found, const LocalFragmentNode* candidate) {
    const bool sameDiagonal = found->startA - found->startB == candidate->startA - candidate->startB;
    const bool inside = found->startA <= candidate->startA && candidate->startA < found->startA + found->length;
    return sameDiagonal && inside ? 0 : 1;
}

int LocalAlignment::TestHitTable(const LocalFragmentNode* candidate) const {
    for (const LocalFragmentNode* found = chain->head; found != nullptr; found = found->next)
        if (TestHit(found, candidate) == 0) return 0;
    return 1;
}

int LocalAlignment::ExtendHit(LocalFragmentNode* candidate) const {
    unsigned int endA = candidate->startA + candidate->length - 1;
    unsigned int endB = candidate->startB + candidate->length - 1;
    while (endA + 1 <= lenA - 1 && endB + 1 <= lenB - 1 && seqA[endA + 1] == seqB[endB + 1]) {
        ++endA;
        ++endB;
        ++candidate->length;
    }
    return candidate->length >= static_cast<unsigned int>(threshold) ? 1 : 0;
}

// Fragments on one diagonal are found in ascending startB and never overlap, so a
// candidate can only lie inside the most recent fragment of its diagonal: this gives the
// answer of TestHitTable's scan over the whole chain in constant time.
bool LocalAlignment::StartsInsideFoundFragment(unsigned int startA, unsigned int startB) const {
    const LocalFragmentNode* last = lastOnDiagonal[startA - startB + lenB - 1];
    return last != nullptr && last->startA <= startA && startA < last->startA + last->length;
}

void LocalAlignment::LocalAlign(const char* a, const char* b, int lengthA, int lengthB, LocalFragmentChain* fragments) {
    seqA = a;
    seqB = b;
    chain = fragments;
    if (lengthA < wordLength || lengthB < wordLength) {
        lenA = lenB = 0;
        return;
    }
    lenA = static_cast<unsigned int>(lengthA);
    lenB = static_cast<unsigned int>(lengthB);
    Reset();  // a table left filled by a search without Reset would hold stale positions
    AddQueryToTable();

    // Fragments already in the chain are not ordered by diagonal: test against them by scan.
    const bool indexed = chain->head == nullptr;
    if (indexed && lenA + lenB > diagonalCapacity) {
        delete[] lastOnDiagonal;
        diagonalCapacity = static_cast<unsigned long>(lenA) + lenB;
        lastOnDiagonal = new LocalFragmentNode*[diagonalCapacity]();
    }

    unsigned long code = WordCode(seqB);
    const unsigned int windows = lenB - wordLength + 1;
    for (unsigned int j = 0; j < windows; ++j) {
        if (j > 0) CounterValue(LetterToValue(seqB[j - 1]), &code, LetterToValue(seqB[j + wordLength - 1]));
        for (const QueryNode* word = querytable[code]; word != nullptr; word = word->next) {
            LocalFragmentNode candidate(word->pos, j, wordLength, nullptr);
            const bool fresh = indexed ? !StartsInsideFoundFragment(word->pos, j) : TestHitTable(&candidate) == 1;
            if (!fresh || ExtendHit(&candidate) == 0) continue;
            auto* kept = new LocalFragmentNode(candidate.startA, candidate.startB, candidate.length, nullptr);
            chain->insert(kept);
            if (indexed) lastOnDiagonal[kept->startA - kept->startB + lenB - 1] = kept;
        }
    }

    if (indexed)
        for (const LocalFragmentNode* f = chain->head; f != nullptr; f = f->next)
            lastOnDiagonal[f->startA - f->startB + lenB - 1] = nullptr;
}
