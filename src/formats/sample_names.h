#pragma once

#include <vector>

#include "formats/run_tree.h"

namespace keldo {

class DNAdata;

// The input sequences' names, headers and source files as read, names made unique.
std::vector<RunSample> samples_from_store(const DNAdata& store);

// The names, headers and source files of a KELDO_samples.tsv written by an earlier run, by
// index. Throws KeldoError naming the file and line when it cannot be read or is not such a
// table.
std::vector<RunSample> samples_from_table(const char* path);

}  // namespace keldo
