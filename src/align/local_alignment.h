#pragma once

#include <deque>

#include "align/scoring.h"
#include "containers/grow_buffer.h"
#include "platform/limits.h"

namespace keldo {

// Seed finder: exact ungapped fragments of at least seeds::threshold letters shared by A and B.

struct LocalFragmentNode {
    unsigned int startA;       // first position in A
    unsigned int startB;       // first position in B
    unsigned int length;       // number of positions
    LocalFragmentNode* next;   // fragment found after this one
    // Working fields of the chaining step.
    int score = 0;
    LocalFragmentNode* prev = nullptr;
    LocalFragmentNode* vis_left = nullptr;
    LocalFragmentNode* vis_down = nullptr;

    LocalFragmentNode(unsigned long startA, unsigned long startB, unsigned int length, LocalFragmentNode* next)
        : startA(static_cast<unsigned int>(startA)), startB(static_cast<unsigned int>(startB)), length(length), next(next) {}
};

class LocalFragmentChain {
public:
    LocalFragmentNode* head = nullptr;
    LocalFragmentNode* tail = nullptr;
    LocalFragmentNode* best = nullptr;  // last fragment of the best chain

    LocalFragmentChain() = default;
    ~LocalFragmentChain();
    LocalFragmentChain(const LocalFragmentChain&) = delete;
    LocalFragmentChain& operator=(const LocalFragmentChain&) = delete;

    // Appends a new fragment and returns it.
    LocalFragmentNode* add(unsigned long startA, unsigned long startB, unsigned int length);
    void FreeLocalFragment();
    void print(int flag) const;            // 0: every fragment; otherwise the best chain backwards

private:
    std::deque<LocalFragmentNode> nodes_;  // in the order found, one allocation a block
};

class LocalAlignment {
public:
    static constexpr int wordLength = seeds::word_length;
    static constexpr unsigned int poolPositions = 1 << 16;  // word starts held before the pool first grows

    const char* seqA = nullptr;
    const char* seqB = nullptr;
    unsigned int lenA = 0;
    unsigned int lenB = 0;
    LocalFragmentChain* chain = nullptr;
    // Word index of A: the positions of the word with code c are
    // wordPositions[wordStart[c] .. wordStart[c + 1]), in descending order.
    GrowBuffer<unsigned int> wordStart;      // seeds::table_length + 1 offsets
    GrowBuffer<unsigned int> wordPositions;

    LocalAlignment();
    LocalAlignment(const LocalAlignment&) = delete;
    LocalAlignment& operator=(const LocalAlignment&) = delete;

    // Does nothing: no state of one search reaches the next. The word index is rebuilt
    // whenever the next A differs, and the diagonal index is cleared at the end of a search.
    void Reset() {}
    void AddQueryToTable();  // builds the word index of seqA[0..lenA)
    static int TestHit(const LocalFragmentNode* found, const LocalFragmentNode* candidate);
    int TestHitTable(const LocalFragmentNode* candidate) const;
    int ExtendHit(LocalFragmentNode* candidate) const;
    // Appends the fragments shared by a[0..lenA) and b[0..lenB) to `chain`, in ascending
    // startB and, for one startB, descending startA. Sequences shorter than a word give none.
    void LocalAlign(const char* a, const char* b, int lenA, int lenB, LocalFragmentChain* chain);

private:
    GrowBuffer<unsigned char> letterValues;  // scratch of ComputeWordCodes
    GrowBuffer<unsigned short> wordCodes;  // code of every window of A or B, reused per search
    // The A the word index was built from; a search with the same A reuses the index.
    GrowBuffer<char> indexedA;
    unsigned int indexedLength = 0;
    bool indexValid = false;
    // End in A (startA + length) of the last fragment found on each diagonal
    // (startA - startB + lenB - 1) during a search; 0 while the diagonal has none.
    GrowBuffer<unsigned int> diagonalEnd;

    // Index of A by seed key: the code of the word at p and the raw bytes A[p+8 .. p+seedKeyLength).
    // Only a candidate whose key equals that of its window of B can extend to seeds::threshold, so
    // windows whose word has many positions in A (lower-case or N-rich A, repeats) look up
    // their key here instead of trying every position of the word. Built on first need for
    // the indexed A. The positions of hash slot s are keyPositions[keyStart[s] ..
    // keyStart[s + 1]), descending; keyCodes holds the word code of each of these positions.
    static constexpr unsigned int seedKeyLength = 20;
    static constexpr unsigned int largeWordBucket = 64;
    GrowBuffer<unsigned int> keyStart;
    unsigned int keyBits = 0;
    GrowBuffer<unsigned int> keyPositions;
    GrowBuffer<unsigned short> keyCodes;
    GrowBuffer<unsigned int> keySlots;  // slot of every position while the index is built
    bool keyIndexValid = false;
    // By position p of the indexed A (p + seedKeyLength <= lenA): 1 when the seed key at p (the
    // word's code and the letters after it) is also the key of another position of A. Built
    // with the key index.
    GrowBuffer<unsigned char> repeatedKey;
    // The fragment found so far in this search that reaches furthest in B. A window of B whose
    // seed key lies inside it has the key of the fragment's position in A (a fragment's word
    // matches by code, the rest letter for letter); when no other position of A has that key,
    // no other candidate of the window can reach `threshold`, and the candidate on the
    // fragment's own diagonal lies inside the fragment: the window is passed over.
    unsigned int coverStartA = 0;
    unsigned int coverStartB = 0;
    unsigned int coverEndB = 0;

    static unsigned int KeySlot(unsigned int code, const char* word, unsigned int bits);
    void BuildKeyIndex();
    void MarkRepeatedKeys();
    bool CoveredByUniqueKey(unsigned int startB) const;
    unsigned int LastCoveredWindow(unsigned int startB) const;
    void TryCandidate(unsigned int startA, unsigned int startB, bool indexed);
    void ComputeWordCodes(const char* s, unsigned int windows);
    bool IndexHolds(const char* a, unsigned int length) const;
    bool StartsInsideFoundFragment(unsigned int startA, unsigned int startB) const;
    bool ReachesThreshold(unsigned int startA, unsigned int startB) const;
};

}  // namespace keldo
