#pragma once

#include <deque>

namespace keldo {

// An edit script: runs of alignment columns of one kind, from the first column to the last.
// The first sequence is always the combined root, the second the sequence being added.
enum FragmentType { POI = 0, INS = 1, DEL = 2, BLK = 3 };

struct FragmentNode {
    int type;            // a FragmentType value
    int length;          // number of columns
    FragmentNode* next;  // the run to the right, null for the last

    FragmentNode(int type, int length, FragmentNode* next) : type(type), length(length), next(next) {}
};

class FragmentChain {
public:
    FragmentNode* head = nullptr;

    FragmentChain() = default;
    ~FragmentChain();
    FragmentChain(const FragmentChain&) = delete;
    FragmentChain& operator=(const FragmentChain&) = delete;

    // Puts a new run in front of the chain; never merges with the current head.
    void insert(int type, int length);
    void FreeFragment();
    void print() const;

private:
    // The runs, in the order they were made: a script takes hundreds, one allocation a block.
    std::deque<FragmentNode> runs_;
};

}  // namespace keldo
