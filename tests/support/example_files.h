#pragma once

// The bundled example: 45 genomes, the reference (rCRS) and the root (RSRS).

#include <string>
#include <vector>

namespace keldo {

namespace example_files {

inline const std::string folder = std::string(KELDO_SOURCE_DIR) + "/examples/";
inline const std::string genomes = folder + "global-genbank-45.fasta";
inline const std::string reference = folder + "rCRS.fasta";
inline const std::string root = folder + "RSRS.fasta";

// The arguments of a plain run on the example in file mode.
inline std::vector<std::string> run_args() { return {"f", genomes, reference, root}; }

}  // namespace example_files

}  // namespace keldo
