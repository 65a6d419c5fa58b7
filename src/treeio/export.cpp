#include <cstdio>
#include <iostream>

#include "sequences/dna_data.h"
#include "tree/familytree.h"

// Appends the aligned text of every sequence node, in index order, named by its index.
void familytree::SaveAlignedSeq(DNAdata* store) {
    for (int i = 0; i < nseq && i < max_sequences; ++i) {
        if (seq_nodes[i] == nullptr) continue;
        get_sequence(seq_nodes[i], node_seq);
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        store->AddSequence(node_seq, name);
    }
}

namespace {
void wait_for_key() { std::getchar(); }
}  // namespace

// Interactive dump of the frame, one section at a time.
void familytree::print() {
    std::printf("Sequence Ref :\n\n%.*s\n\n", ncol, comb_root);
    wait_for_key();
    std::printf("Sequence Root:\n\n%.*s\n\n", ncol, root_seq);
    wait_for_key();
    std::printf("Sequence New :\n\n%.*s\n\n", ncol, new_seq);
    wait_for_key();
    std::printf("Loci ID:\n\n");
    std::fflush(stdout);
    for (int c = 0; c < ncol; ++c) std::cout << loci_id[c] << " ";
    std::cout << std::endl;
    wait_for_key();
    std::printf("Pos ID:\n\n");
    std::fflush(stdout);
    for (int c = 0; c < ncol; ++c) std::cout << pos_id[c] << " ";
    std::cout << std::endl;
    wait_for_key();
}
