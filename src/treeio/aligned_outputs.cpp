#include "treeio/aligned_outputs.h"

#include <string>
#include <vector>

#include "platform/decimal.h"
#include "platform/files.h"
#include "sequences/loci_table.h"
#include "tree/familytree.h"
#include "treeio/column_bands.h"

namespace keldo {

std::vector<int> aligned_indices(const familytree& tree) {
    std::vector<int> indices;
    for (int i = 0; i < tree.nseq; ++i)
        if (tree.node_of(i) != nullptr) indices.push_back(i);
    return indices;
}

void save_aligned_fasta(const familytree& tree, const char* path) {
    OutputFile out(path);
    save_aligned_fasta(tree, out);
    out.finish();
}

void save_aligned_fasta(const familytree& tree, OutputFile& out) {
    std::vector<char> row(static_cast<std::size_t>(tree.ncol) + 1);
    char record[decimal_buffer_size + 2] = ">";
    for (int index : aligned_indices(tree)) {
        const int digits = int_to_decimal(index, record + 1);
        record[1 + digits] = '\n';
        out.write(record, static_cast<std::size_t>(digits) + 2);
        tree.get_sequence(tree.node_of(index), row.data());
        row[static_cast<std::size_t>(tree.ncol)] = '\n';  // in place of the terminating zero
        out.write(row.data(), row.size());
    }
}

void save_loci_table(const familytree& tree, const char* path) {
    OutputFile out(path);
    save_loci_table(tree, out);
    out.finish();
}

void save_loci_table(const familytree& tree, OutputFile& out) {
    const std::vector<int> indices = aligned_indices(tree);
    const int slots = static_cast<int>(indices.size());
    TreeColumnBands bands(tree, indices, LociBand::rows);
    write_loci_table(out, tree.frame.crs_pos.get(), 0, slots - 1, slots > 0 ? tree.ncol : 0,
                     [&bands](int first_column, int count, LociBand& band) { bands.fill(first_column, count, band); });
}

}  // namespace keldo
