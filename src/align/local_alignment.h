#pragma once

// Seed finder: exact ungapped fragments of at least `threshold` letters shared by A and B.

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

    void insert(LocalFragmentNode* node);  // appends and takes ownership
    void FreeLocalFragment();
    void print(int flag) const;            // 0: every fragment; otherwise the best chain backwards
};

struct QueryNode {
    unsigned int pos;
    QueryNode* next;
};

class LocalAlignment {
public:
    static constexpr int wordLength = 8;
    static constexpr unsigned int poolPositions = 65530;  // word starts held without growing

    const char* seqA = nullptr;
    const char* seqB = nullptr;
    unsigned int lenA = 0;
    unsigned int lenB = 0;
    LocalFragmentChain* chain = nullptr;
    QueryNode** querytable = nullptr;  // tablelength buckets, positions in descending order

    LocalAlignment();
    ~LocalAlignment();
    LocalAlignment(const LocalAlignment&) = delete;
    LocalAlignment& operator=(const LocalAlignment&) = delete;

    void AllocateQuery();
    void FreeQueryTable();
    void Reset();  // empties the word table for the next search
    static int LetterToValue(char c);
    static void CounterValue(unsigned int out, unsigned long* code, unsigned int in);
    void AddQueryToTable();
    static int TestHit(const LocalFragmentNode* found, const LocalFragmentNode* candidate);
    int TestHitTable(const LocalFragmentNode* candidate) const;
    int ExtendHit(LocalFragmentNode* candidate) const;
    // Appends the fragments shared by a[0..lenA) and b[0..lenB) to `chain`, in ascending
    // startB and, for one startB, descending startA. Sequences shorter than a word give none.
    void LocalAlign(const char* a, const char* b, int lenA, int lenB, LocalFragmentChain* chain);

private:
    // The bucket nodes come from one pool, node p for position p; `filled` lists the
    // buckets in use so that Reset clears only those.
    QueryNode* pool = nullptr;
    unsigned int poolCapacity = 0;
    unsigned short* filled = nullptr;
    unsigned int filledCount = 0;
    // Last fragment found on each diagonal (startA - startB + lenB - 1) during a search.
    LocalFragmentNode** lastOnDiagonal = nullptr;
    unsigned long diagonalCapacity = 0;

    static unsigned long WordCode(const char* word);
    bool StartsInsideFoundFragment(unsigned int startA, unsigned int startB) const;
};
