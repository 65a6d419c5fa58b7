#include "treeio/export.h"

#include <string>
#include <vector>

#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/aligned_outputs.h"

namespace keldo {

// The rows the aligned FASTA file and the loci table show, as one store (the run itself
// writes those files from the tree without one). Each row is built in a buffer of its own,
// so the tree is only read.
void SaveAlignedSeq(const familytree& tree, DNAdata* store) {
    std::vector<char> row(static_cast<std::size_t>(tree.ncol) + 1);
    for (int index : aligned_indices(tree)) {
        tree.get_sequence(tree.node_of(index), row.data());
        store->AddSequence(row.data(), std::to_string(index).c_str());
    }
}

}  // namespace keldo
