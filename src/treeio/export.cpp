#include <cstdio>

#include "sequences/dna_data.h"
#include "tree/familytree.h"

// Appends the aligned text of every sequence node, in index order, named by its index.
void familytree::SaveAlignedSeq(DNAdata* store) {
    for (int i = 0; i < nseq; ++i) {
        if (node_of(i) == nullptr) continue;
        get_sequence(node_of(i), node_seq.get());
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        store->AddSequence(node_seq.get(), name);
    }
}
