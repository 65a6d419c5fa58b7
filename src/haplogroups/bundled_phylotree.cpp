#include "haplogroups/bundled_phylotree.h"

#include <cstddef>
#include <string_view>

namespace keldo {

// The files of data/phylotree/, compiled in by the build (embed_files.cmake).
extern const char phylotree17_tsv[];
extern const std::size_t phylotree17_tsv_size;
extern const char phylotree17_weights_tsv[];
extern const std::size_t phylotree17_weights_tsv_size;

Phylotree parse_bundled_phylotree() {
    return Phylotree::parse(std::string_view(phylotree17_tsv, phylotree17_tsv_size),
                            std::string_view(phylotree17_weights_tsv, phylotree17_weights_tsv_size),
                            "bundled PhyloTree 17 table");
}

const Phylotree& bundled_phylotree() {
    static const Phylotree tree = parse_bundled_phylotree();
    return tree;
}

std::string_view bundled_phylotree_table() { return {phylotree17_tsv, phylotree17_tsv_size}; }

}  // namespace keldo
