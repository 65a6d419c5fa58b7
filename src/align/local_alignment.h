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

class LocalAlignment {
public:
    static constexpr int wordLength = 8;
    static constexpr unsigned int poolPositions = 65530;  // word starts held without growing

    const char* seqA = nullptr;
    const char* seqB = nullptr;
    unsigned int lenA = 0;
    unsigned int lenB = 0;
    LocalFragmentChain* chain = nullptr;
    // Word index of A: the positions of the word with code c are
    // wordPositions[wordStart[c] .. wordStart[c + 1]), in descending order.
    unsigned int* wordStart = nullptr;      // tablelength + 1 offsets
    unsigned int* wordPositions = nullptr;

    LocalAlignment();
    ~LocalAlignment();
    LocalAlignment(const LocalAlignment&) = delete;
    LocalAlignment& operator=(const LocalAlignment&) = delete;

    void AllocateQuery();
    void FreeQueryTable();
    // Makes the next search start afresh. The word index of A may be kept: a search
    // rebuilds it whenever its A differs from the A it was built from.
    void Reset();
    static int LetterToValue(char c);
    static void CounterValue(unsigned int out, unsigned long* code, unsigned int in);
    void AddQueryToTable();  // builds the word index of seqA[0..lenA)
    static int TestHit(const LocalFragmentNode* found, const LocalFragmentNode* candidate);
    int TestHitTable(const LocalFragmentNode* candidate) const;
    int ExtendHit(LocalFragmentNode* candidate) const;
    // Appends the fragments shared by a[0..lenA) and b[0..lenB) to `chain`, in ascending
    // startB and, for one startB, descending startA. Sequences shorter than a word give none.
    void LocalAlign(const char* a, const char* b, int lenA, int lenB, LocalFragmentChain* chain);

private:
    unsigned int positionCapacity = 0;
    unsigned short* wordCodes = nullptr;  // code of every window of A or B, reused per search
    unsigned int codeCapacity = 0;
    // The A the word index was built from; a search with the same A reuses the index.
    char* indexedA = nullptr;
    unsigned int indexedLength = 0;
    unsigned int indexedCapacity = 0;
    bool indexValid = false;
    // End in A (startA + length) of the last fragment found on each diagonal
    // (startA - startB + lenB - 1) during a search; 0 while the diagonal has none.
    unsigned int* diagonalEnd = nullptr;
    unsigned long diagonalCapacity = 0;

    // Index of A by seed key: the code of the word at p and the raw bytes A[p+8 .. p+seedKeyLength).
    // Only a candidate whose key equals that of its window of B can extend to `threshold`, so
    // windows whose word has many positions in A (lower-case or N-rich A, repeats) look up
    // their key here instead of trying every position of the word. Built on first need for
    // the indexed A. The positions of hash slot s are keyPositions[keyStart[s] ..
    // keyStart[s + 1]), descending; keyCodes holds the word code of each of these positions.
    static constexpr unsigned int seedKeyLength = 20;
    static constexpr unsigned int largeWordBucket = 64;
    unsigned int* keyStart = nullptr;
    unsigned int keyStartCapacity = 0;
    unsigned int keyBits = 0;
    unsigned int* keyPositions = nullptr;
    unsigned short* keyCodes = nullptr;
    unsigned int keyCapacity = 0;
    unsigned int keyCodeCapacity = 0;
    unsigned int* keySlots = nullptr;  // slot of every position while the index is built
    unsigned int keySlotCapacity = 0;
    bool keyIndexValid = false;

    static unsigned long WordCode(const char* word);
    static unsigned int KeySlot(unsigned int code, const char* word, unsigned int bits);
    void BuildKeyIndex();
    void TryCandidate(unsigned int startA, unsigned int startB, bool indexed);
    void ComputeWordCodes(const char* s, unsigned int windows);
    bool IndexHolds(const char* a, unsigned int length) const;
    bool StartsInsideFoundFragment(unsigned int startA, unsigned int startB) const;
};
