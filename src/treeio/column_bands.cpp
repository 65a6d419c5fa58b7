#include "treeio/column_bands.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>

#include "sequences/loci_table.h"
#include "tree/familytree.h"

namespace keldo {

TreeColumnBands::TreeColumnBands(const familytree& tree, const std::vector<int>& indices, int width)
    : root_row_(tree.frame.root_seq.get()), width_(width), slot_letters_(indices.size() * static_cast<std::size_t>(width)) {
    number_nodes(tree, indices);
    sort_changes_into_bands(tree);
}

// The nodes that matter are the sequences' nodes and their ancestors, found through the
// parent links as get_sequence follows them; their children are listed from the same links,
// and every topmost node starts a pre-order walk of its own.
void TreeColumnBands::number_nodes(const familytree& tree, const std::vector<int>& indices) {
    std::unordered_map<const phylonode*, int> found;  // node -> order of discovery
    std::vector<const phylonode*> nodes;
    std::vector<int> parent;  // discovery number of the parent, -1 for a topmost node
    auto discover = [&](const phylonode* node) {
        const auto [at, fresh] = found.try_emplace(node, static_cast<int>(nodes.size()));
        if (fresh) {
            nodes.push_back(node);
            parent.push_back(-1);
        }
        return std::pair{at->second, fresh};
    };
    std::vector<int> slot_node;
    for (int index : indices) {
        auto [child, fresh] = discover(tree.node_of(index));
        slot_node.push_back(child);
        for (const phylonode* up = nodes[child]->parent; fresh && up != nullptr; up = up->parent) {
            const auto [above, new_above] = discover(up);
            parent[child] = above;
            child = above;
            fresh = new_above;
        }
    }

    const std::size_t count = nodes.size();
    std::vector<int> child_start(count + 1, 0), children(count);
    for (int p : parent)
        if (p >= 0) ++child_start[p + 1];
    for (std::size_t k = 0; k < count; ++k) child_start[k + 1] += child_start[k];
    std::vector<int> filled(child_start.begin(), child_start.end() - 1);
    for (std::size_t k = 0; k < count; ++k)
        if (parent[k] >= 0) children[filled[parent[k]]++] = static_cast<int>(k);

    // Pre-order over an explicit stack: a tree may be deeper than the call stack allows.
    std::vector<int> number(count), stack;
    preorder_.reserve(count);
    subtree_end_.assign(count, 0);
    for (std::size_t top = 0; top < count; ++top) {
        if (parent[top] >= 0) continue;
        stack.push_back(static_cast<int>(top));
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            number[k] = static_cast<int>(preorder_.size());
            preorder_.push_back(nodes[k]);
            for (int c = child_start[k]; c < child_start[k + 1]; ++c) stack.push_back(children[c]);
        }
    }
    // A subtree ends where its last descendant's does: sizes summed from the deepest nodes up.
    std::vector<int> size(count, 1);
    std::vector<int> by_number(count);
    for (std::size_t k = 0; k < count; ++k) by_number[number[k]] = static_cast<int>(k);
    for (std::size_t n = count; n-- > 0;) {
        const int k = by_number[n];
        if (parent[k] >= 0) size[parent[k]] += size[k];
        subtree_end_[n] = static_cast<int>(n) + size[k];
    }

    for (std::size_t slot = 0; slot < slot_node.size(); ++slot) rows_.push_back({number[slot_node[slot]], static_cast<int>(slot)});
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.node < b.node; });
}

// A marker counts where get_sequence lets it: below a node that has a parent, in a column of
// the frame, with a letter (a space there leaves the column to the markers above).
void TreeColumnBands::sort_changes_into_bands(const familytree& tree) {
    const int columns = tree.ncol;
    const std::size_t bands = (static_cast<std::size_t>(columns) + width_ - 1) / width_;
    auto for_each_change = [&](auto&& take) {
        for (std::size_t n = 0; n < preorder_.size(); ++n) {
            const phylonode* node = preorder_[n];
            if (node->parent == nullptr) continue;
            for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
                const int column = tree.frame.pos_id[m->site];
                if (column >= 0 && column < columns && m->to != ' ')
                    take(static_cast<std::size_t>(column / width_), Change{static_cast<int>(n), column % width_, m->to});
            }
        }
    };
    band_start_.assign(bands + 1, 0);
    for_each_change([&](std::size_t band, const Change&) { ++band_start_[band + 1]; });
    for (std::size_t b = 0; b < bands; ++b) band_start_[b + 1] += band_start_[b];
    changes_.resize(band_start_[bands]);
    std::vector<std::size_t> filled(band_start_.begin(), band_start_.end() - 1);
    for_each_change([&](std::size_t band, const Change& change) { changes_[filled[band]++] = change; });
}

void TreeColumnBands::undo_changes_before(int node) {
    while (!undo_.empty() && undo_.back().until <= node) {
        letters_[undo_.back().offset] = undo_.back().letter;
        undo_.pop_back();
    }
}

void TreeColumnBands::fill(int first_column, int count, LociBand& band) {
    const std::size_t b = static_cast<std::size_t>(first_column / width_);
    letters_.assign(root_row_ + first_column, root_row_ + first_column + count);
    letters_.resize(width_, ' ');
    undo_.clear();
    auto change = changes_.begin() + static_cast<std::ptrdiff_t>(band_start_[b]);
    const auto changes_end = changes_.begin() + static_cast<std::ptrdiff_t>(band_start_[b + 1]);
    auto row = rows_.begin();
    while (row != rows_.end()) {
        const int node = std::min(change != changes_end ? change->node : INT_MAX, row->node);
        undo_changes_before(node);
        // The node's changes in reverse list order, so that the first in its list wins.
        auto past = change;
        while (past != changes_end && past->node == node) ++past;
        for (auto c = past; c != change;) {
            --c;
            undo_.push_back({subtree_end_[node], c->offset, letters_[c->offset]});
            letters_[c->offset] = c->letter;
        }
        change = past;
        // Each sequence's letters go to a block of their own first, so that the band, whose
        // cells of one column lie a whole row apart, is then written in slot order.
        for (; row != rows_.end() && row->node == node; ++row)
            std::copy_n(letters_.begin(), count, slot_letters_.begin() + static_cast<std::ptrdiff_t>(row->slot) * width_);
    }
    write_transposed(count, band);
}

// The slots' letter blocks turned into the band's rows, a group of slots at a time: the group's
// blocks stay in the cache while each row takes their letters side by side, so neither the
// reads nor the writes stride across the whole table.
void TreeColumnBands::write_transposed(int count, LociBand& band) const {
    constexpr std::size_t group = 32;
    const std::size_t slots = rows_.size();
    const std::size_t width = static_cast<std::size_t>(width_);  // a local: the stores below are chars
    for (std::size_t first = 0; first < slots; first += group) {
        const std::size_t members = std::min(slots - first, group);
        for (int r = 0; r < count; ++r) {
            const char* letter = slot_letters_.data() + first * width + static_cast<std::size_t>(r);
            char* cell = &band.cell(r, static_cast<int>(first));  // a slot's cells are two bytes apart
            for (std::size_t k = 0; k < members; ++k) cell[2 * k] = letter[k * width];
        }
    }
}

}  // namespace keldo
