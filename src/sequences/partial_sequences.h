#pragma once

namespace keldo {

class DNAdata;

// Warns once about every sequence of the store, the reference aside, that is shorter than half
// the reference or more than half N: a fragment or a masked read is kept (partial data is
// legitimate) but placed like a whole genome, its missing part read as unknown. Called once
// all input is read, when the reference and its length are known.
void warn_short_or_masked(const DNAdata& store, int reference_index);

}  // namespace keldo
