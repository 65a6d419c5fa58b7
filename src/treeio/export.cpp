#include <string>

#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/aligned_outputs.h"

// Appends the aligned text of every sequence node, in index order, named by its index: the
// rows the aligned FASTA file and the loci table show, as one store (the run itself writes
// those files from the tree without one).
void familytree::SaveAlignedSeq(DNAdata* store) {
    for (int index : aligned_indices(*this)) {
        get_sequence(node_of(index), frame.node_seq.get());
        store->AddSequence(frame.node_seq.get(), std::to_string(index).c_str());
    }
}
