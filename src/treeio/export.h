#pragma once

namespace keldo {

class DNAdata;
class familytree;

// Appends the aligned row of every sequence of the tree into `store`, in index order, each
// named by its index.
void SaveAlignedSeq(const familytree& tree, DNAdata* store);

}  // namespace keldo
