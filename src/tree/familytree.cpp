#include "tree/familytree.h"

#include <cstdint>
#include <cstring>

#include "align/lagan_alignment.h"
#include "tree/placement_index.h"

namespace keldo {

namespace {

// Columns of a fresh frame: a human mitogenome and its insertions fit without growing.
constexpr std::size_t initial_frame_columns = 1 << 15;

}  // namespace

familytree::familytree() {
    top.SetNode(-1);
    reserve_columns(initial_frame_columns);
}

familytree::~familytree() = default;

void familytree::reserve_columns(std::size_t columns) {
    frame.reserve(columns, static_cast<std::size_t>(max_columns), [this](std::size_t site) { return default_site_weight(site); });
}

phylonode* familytree::node_of(int index) const {
    if (index < 0) return nullptr;
    if (static_cast<std::size_t>(index) < seq_nodes.size()) return seq_nodes[index];
    auto found = sparse_seq_nodes.find(index);
    return found == sparse_seq_nodes.end() ? nullptr : found->second;
}

void familytree::set_node_of(int index, phylonode* node) {
    const auto at = static_cast<std::size_t>(index);
    if (at < seq_nodes.size()) {
        seq_nodes[at] = node;
        return;
    }
    // The dense table may reach twice the indices recorded so far (plus a start), which keeps
    // it proportional to the sequences while a gap-free numbering still lands in it.
    const std::size_t dense_limit = 2 * (seq_nodes.size() + sparse_seq_nodes.size()) + 1024;
    if (at >= dense_limit) {
        sparse_seq_nodes[index] = node;
        return;
    }
    seq_nodes.resize(at + 1, nullptr);
    seq_nodes[at] = node;
    // Indices kept aside until now move into the table that covers them.
    auto covered = sparse_seq_nodes.begin();
    while (covered != sparse_seq_nodes.end() && static_cast<std::size_t>(covered->first) <= at) {
        seq_nodes[covered->first] = covered->second;
        covered = sparse_seq_nodes.erase(covered);
    }
}

void familytree::release_markers(phylonode* node) {
    pool.release_markers(node->markers->next);
    node->markers->next = nullptr;
}

void familytree::free_familytree() {
    placement_index.reset();
    top.lchild = nullptr;
    seq_nodes.clear();
    sparse_seq_nodes.clear();
    pool.clear();
}

void familytree::join_tree(phylonode* child, phylonode* parent, int side) {
    if (parent != nullptr) {
        if (side == 0) parent->lchild = child;
        else if (side == 1) parent->rchild = child;
    }
    if (child != nullptr) child->parent = parent;
}

namespace {

// The root's letter wherever no marker wrote one (a blank), eight columns to a word: a blank
// byte becomes the root's byte through a mask, without a branch per column.
void fill_unmarked(char* out, const char* root, int ncol) {
    constexpr std::uint64_t blanks = 0x2020202020202020ULL, low7 = 0x7f7f7f7f7f7f7f7fULL;
    int c = 0;
    for (; c + 8 <= ncol; c += 8) {
        std::uint64_t own, rooted;
        std::memcpy(&own, out + c, sizeof own);
        std::memcpy(&rooted, root + c, sizeof rooted);
        const std::uint64_t zero_where_blank = own ^ blanks;
        // The top bit of each byte that is zero, and only of those.
        const std::uint64_t top = ~(((zero_where_blank & low7) + low7) | zero_where_blank | low7);
        const std::uint64_t mask = (top >> 7) * 0xff;
        const std::uint64_t merged = (rooted & mask) | (own & ~mask);
        std::memcpy(out + c, &merged, sizeof merged);
    }
    for (; c < ncol; ++c)
        if (out[c] == ' ') out[c] = root[c];
}

}  // namespace

// The nearest marker on the path to the root decides each column; untouched columns take
// the root's state. A space marks a column not yet decided.
void familytree::get_sequence(const phylonode* node, char* out) const {
    std::memset(out, ' ', ncol);
    for (const phylonode* n = node; n->parent != nullptr; n = n->parent) {
        for (const marker* m = n->markers->next; m != nullptr; m = m->next) {
            char& cell = out[frame.pos_id[m->site]];
            if (cell == ' ') cell = m->to;
        }
    }
    fill_unmarked(out, frame.root_seq.get(), ncol);
    out[ncol] = '\0';
}

// Sites of the human mtDNA control region (1-576 and 16024-16576 in reference numbering)
// do not count when a new sequence is placed.
int familytree::default_site_weight(std::size_t site) const {
    if (!human_mtdna) return 1;
    const std::size_t base = site + 1;
    const bool control_region = (base >= 1 && base <= 576) || (base >= 16024 && base <= 16576);
    return control_region ? 0 : 1;
}

void familytree::Is_human_mtdna() {
    placement_index.reset();
    human_mtdna = true;
    for (std::size_t s = 0; s < frame.capacity(); ++s)
        if (default_site_weight(s) == 0) frame.site_weight[s] = 0;
}

}  // namespace keldo
