#include "treeio/aligned_outputs.h"

#include <algorithm>
#include <string>

#include "platform/decimal.h"
#include "platform/files.h"
#include "sequences/loci_table.h"
#include "tree/familytree.h"
#include "treeio/column_bands.h"

std::vector<int> aligned_indices(const familytree& tree) {
    std::vector<int> indices;
    for (int i = 0; i < tree.nseq; ++i)
        if (tree.node_of(i) != nullptr) indices.push_back(i);
    return indices;
}

namespace {

// The row of a sequence as get_sequence gives it, built from the top down: the root's row, then
// the markers of each node on the path to it, deeper nodes over higher ones, and within a node
// the first of its list over later ones. One copy of the row where get_sequence makes three
// passes over it.
class RowBuilder {
public:
    explicit RowBuilder(const familytree& tree) : tree_(tree), row_(static_cast<std::size_t>(tree.ncol) + 1) {}

    // The row with a line end after its ncol letters; valid until the next call.
    const char* row_of(const phylonode* node) {
        path_.clear();
        for (const phylonode* n = node; n->parent != nullptr; n = n->parent) path_.push_back(n);
        std::copy_n(tree_.root_seq.get(), tree_.ncol, row_.begin());
        for (auto n = path_.rbegin(); n != path_.rend(); ++n) apply_markers(*n);
        row_[static_cast<std::size_t>(tree_.ncol)] = '\n';
        return row_.data();
    }

private:
    // A marker outside the frame or with a space for its letter decides nothing, as in get_sequence.
    void apply_markers(const phylonode* node) {
        markers_.clear();
        for (const marker* m = node->markers->next; m != nullptr; m = m->next) markers_.push_back(m);
        for (auto m = markers_.rbegin(); m != markers_.rend(); ++m) {
            const int column = tree_.pos_id[(*m)->site];
            if (column >= 0 && column < tree_.ncol && (*m)->to != ' ') row_[static_cast<std::size_t>(column)] = (*m)->to;
        }
    }

    const familytree& tree_;
    std::vector<char> row_;
    std::vector<const phylonode*> path_;
    std::vector<const marker*> markers_;
};

}  // namespace

void save_aligned_fasta(const familytree& tree, const char* path) {
    OutputFile out(path);
    RowBuilder rows(tree);
    char record[decimal_buffer_size + 2] = ">";
    for (int index : aligned_indices(tree)) {
        const int digits = int_to_decimal(index, record + 1);
        record[1 + digits] = '\n';
        out.write(record, static_cast<std::size_t>(digits) + 2);
        out.write(rows.row_of(tree.node_of(index)), static_cast<std::size_t>(tree.ncol) + 1);
    }
    out.finish();
}

void save_loci_table(const familytree& tree, const char* path) {
    const std::vector<int> indices = aligned_indices(tree);
    const int slots = static_cast<int>(indices.size());
    TreeColumnBands bands(tree, indices, LociBand::rows);
    write_loci_table(path, tree.crs_pos.get(), 0, slots - 1, slots > 0 ? tree.ncol : 0,
                     [&bands](int first_column, int count, LociBand& band) { bands.fill(first_column, count, band); });
}
