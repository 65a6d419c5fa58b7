#include "tree/placement_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tree/familytree.h"

namespace {

// (avalue, bvalue) as one key whose order is the lexicographic order of the pair: bvalue
// stays far inside 32 bits (it is bounded by the weights of the markers on one path).
constexpr std::int64_t key_of(std::int64_t avalue, std::int64_t bvalue) { return avalue * 4294967296LL + bvalue; }

bool same_eight_letters(const char* a, const char* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

}  // namespace

PlacementIndex::PlacementIndex(const familytree& tree, int block_size)
    : block_size_(std::max(block_size, 1)), root_(tree.top.lchild) {
    std::vector<std::int64_t> keys;
    std::vector<int> handles;
    // Pre-order, each node with the sum of what its ancestors' markers add below them.
    std::vector<std::pair<phylonode*, std::int64_t>> pending{{tree.top.lchild, 0}};
    while (!pending.empty()) {
        auto [node, inherited] = pending.back();
        pending.pop_back();
        Effect effect = branch_effect(tree, node);
        handles.push_back(register_node(node));
        keys.push_back(inherited + effect.own);
        index_markers(tree, node);
        if (node->rchild != nullptr) pending.emplace_back(node->rchild, inherited + effect.below);
        if (node->lchild != nullptr) pending.emplace_back(node->lchild, inherited + effect.below);
    }
    for (std::size_t first = 0; first < keys.size(); first += static_cast<std::size_t>(block_size_)) {
        const std::size_t end = std::min(keys.size(), first + static_cast<std::size_t>(block_size_));
        append_block({keys.begin() + first, keys.begin() + end}, {handles.begin() + first, handles.begin() + end});
    }
    root_handle_ = root_->search_handle;
    // Handles follow pre-order here, so a backward pass meets the children before the parent.
    for (int h = static_cast<int>(node_of_.size()) - 1; h >= 0; --h) {
        const phylonode* node = node_of_[h];
        for (const phylonode* child : {node->lchild, node->rchild})
            if (child != nullptr) place_of_[h].subtree_size += place_of_[child->search_handle].subtree_size;
    }
}

bool PlacementIndex::indexes(const familytree& tree) const {
    return root_ != nullptr && root_ == tree.top.lchild && root_->search_handle == root_handle_ &&
           node_of_[root_handle_] == root_;
}

// A marker whose `to` is the sequence's letter lowers avalue of its node and both values
// below; one whose `from` is the letter raises bvalue of its node and both values below.
// The root's own values are always (0, 0): its markers count only below it.
PlacementIndex::Effect PlacementIndex::effect_of(bool at_root, char from, char to, char state, int weight) {
    Effect effect;
    if (to == state) {
        if (!at_root) effect.own += key_of(-weight, 0);
        effect.below += at_root ? key_of(0, -weight) : key_of(-weight, -weight);
    }
    if (from == state) {
        if (!at_root) effect.own += key_of(0, weight);
        effect.below += at_root ? key_of(weight, 0) : key_of(weight, weight);
    }
    return effect;
}

// What a node's markers add for a sequence equal to the root sequence.
PlacementIndex::Effect PlacementIndex::branch_effect(const familytree& tree, const phylonode* node) const {
    Effect total;
    const bool at_root = node == root_;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        int weight = tree.site_weight[m->site];
        if (weight == 0) continue;
        Effect e = effect_of(at_root, m->from, m->to, tree.root_seq[tree.pos_id[m->site]], weight);
        total.own += e.own;
        total.below += e.below;
    }
    return total;
}

void PlacementIndex::apply(int handle, Effect effect, int sign) {
    const int position = position_of(handle);
    add_to_keys(position, position + 1, sign * effect.own);
    add_to_keys(position + 1, position + place_of_[handle].subtree_size, sign * effect.below);
}

void PlacementIndex::index_markers(const familytree& tree, const phylonode* node) {
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (tree.site_weight[m->site] == 0) continue;
        if (static_cast<int>(site_markers_.size()) <= m->site) site_markers_.resize(m->site + 1);
        site_markers_[m->site].push_back({node->search_handle, m->from, m->to});
    }
}

void PlacementIndex::forget_markers(const phylonode* node) {
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (static_cast<int>(site_markers_.size()) <= m->site) continue;
        std::vector<SiteMarker>& list = site_markers_[m->site];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].handle != node->search_handle) continue;
            list[i] = list.back();
            list.pop_back();
            break;
        }
    }
}

int PlacementIndex::position_of(int handle) const {
    return block_start_[rank_of_block_[place_of_[handle].block]] + place_of_[handle].slot;
}

std::pair<int, int> PlacementIndex::locate(int position) const {
    const auto after = std::upper_bound(block_start_.begin(), block_start_.end(), position);
    const int rank = static_cast<int>(after - block_start_.begin()) - 1;
    return {rank, position - block_start_[rank]};
}

std::int64_t PlacementIndex::key_at(int position) const {
    auto [rank, slot] = locate(position);
    const Block& block = blocks_[block_order_[rank]];
    return block.keys[slot] + block.added;
}

int PlacementIndex::handle_at(int position) const {
    auto [rank, slot] = locate(position);
    return blocks_[block_order_[rank]].handles[slot];
}

void PlacementIndex::find_least(Block& block) {
    const auto least = std::min_element(block.keys.begin(), block.keys.end());
    block.least = *least;
    block.least_slot = static_cast<int>(least - block.keys.begin());
}

// A handle for a node not yet in any block.
int PlacementIndex::register_node(phylonode* node) {
    const int handle = static_cast<int>(node_of_.size());
    node->search_handle = handle;
    node_of_.push_back(node);
    place_of_.push_back({-1, -1, 1});
    return handle;
}

void PlacementIndex::append_block(std::vector<std::int64_t> keys, std::vector<int> handles) {
    const int id = static_cast<int>(blocks_.size());
    for (std::size_t slot = 0; slot < handles.size(); ++slot) {
        place_of_[handles[slot]].block = id;
        place_of_[handles[slot]].slot = static_cast<int>(slot);
    }
    block_start_.push_back(node_count_);
    node_count_ += static_cast<int>(keys.size());
    blocks_.push_back({std::move(keys), std::move(handles)});
    find_least(blocks_.back());
    rank_of_block_.push_back(static_cast<int>(block_order_.size()));
    block_order_.push_back(id);
}

// After blocks were inserted or resized before or at `rank`: the ranks and first positions of
// the blocks from there on.
void PlacementIndex::renumber_from(int rank) {
    int position = rank == 0 ? 0 : block_start_[rank - 1] + static_cast<int>(blocks_[block_order_[rank - 1]].keys.size());
    block_start_.resize(block_order_.size());
    for (int r = rank; r < static_cast<int>(block_order_.size()); ++r) {
        const int id = block_order_[r];
        rank_of_block_[id] = r;
        block_start_[r] = position;
        position += static_cast<int>(blocks_[id].keys.size());
    }
}

// The second half of a block that grew too long becomes a block of its own behind it.
void PlacementIndex::split_block(int rank) {
    const int id = block_order_[rank];
    const int new_id = static_cast<int>(blocks_.size());
    blocks_.emplace_back();
    Block& block = blocks_[id];
    Block& second = blocks_[new_id];
    const auto half = static_cast<std::ptrdiff_t>(block.keys.size() / 2);
    second.keys.assign(block.keys.begin() + half, block.keys.end());
    second.handles.assign(block.handles.begin() + half, block.handles.end());
    second.added = block.added;
    block.keys.resize(static_cast<std::size_t>(half));
    block.handles.resize(static_cast<std::size_t>(half));
    find_least(block);
    find_least(second);
    for (std::size_t slot = 0; slot < second.handles.size(); ++slot) {
        place_of_[second.handles[slot]].block = new_id;
        place_of_[second.handles[slot]].slot = static_cast<int>(slot);
    }
    block_order_.insert(block_order_.begin() + rank + 1, new_id);
    rank_of_block_.push_back(-1);
    renumber_from(rank + 1);
}

// Puts a new node's key at `position`; the nodes from there on move one place back.
int PlacementIndex::new_handle(phylonode* node, int position, std::int64_t key) {
    const int handle = register_node(node);
    auto [rank, slot] = position == node_count_
                            ? std::pair<int, int>{static_cast<int>(block_order_.size()) - 1, -1}
                            : locate(position);
    const int id = block_order_[rank];
    Block& block = blocks_[id];
    if (slot < 0) slot = static_cast<int>(block.keys.size());
    block.keys.insert(block.keys.begin() + slot, key - block.added);
    block.handles.insert(block.handles.begin() + slot, handle);
    for (int s = slot; s < static_cast<int>(block.handles.size()); ++s) place_of_[block.handles[s]].slot = s;
    place_of_[handle].block = id;
    find_least(block);
    ++node_count_;
    for (int r = rank + 1; r < static_cast<int>(block_start_.size()); ++r) ++block_start_[r];
    if (static_cast<int>(block.keys.size()) > 2 * block_size_) split_block(rank);
    return handle;
}

// Adds `delta` to the keys of positions first..end-1: whole blocks take it in their `added`.
void PlacementIndex::add_to_keys(int first, int end, std::int64_t delta) {
    if (first >= end || delta == 0) return;
    for (int rank = locate(first).first; rank < static_cast<int>(block_order_.size()); ++rank) {
        const int start = block_start_[rank];
        if (start >= end) break;
        Block& block = blocks_[block_order_[rank]];
        const int size = static_cast<int>(block.keys.size());
        if (first <= start && start + size <= end) {
            block.added += delta;
            continue;
        }
        const int to = std::min(end, start + size) - start;
        for (int slot = std::max(first, start) - start; slot < to; ++slot) block.keys[slot] += delta;
        find_least(block);
    }
}

int PlacementIndex::block_end(int rank) const {
    return block_start_[rank] + static_cast<int>(blocks_[block_order_[rank]].keys.size());
}

// `rank`: the block that holds `position`; a step past the last position changes nothing.
void PlacementIndex::add_step(int position, int rank, std::int64_t change) {
    if (change == 0 || position >= node_count_) return;
    position_steps_[position] += change;
    touched_positions_.push_back(position);
    BlockSteps& block = block_steps_[rank];
    if (!block.touched) {
        block.touched = true;
        touched_ranks_.push_back(rank);
    }
    block.sum += change;
    if (position == block_start_[rank]) return;
    block.open = true;
    if (change < 0) block.falls += change;
}

// The corrections of the merged sequence as changes of a running sum over the pre-order. A
// node's own correction covers its position, its `below` part the rest of its subtree.
void PlacementIndex::gather_steps(const familytree& tree) {
    position_steps_.resize(static_cast<std::size_t>(node_count_));
    block_steps_.resize(block_order_.size());
    const char* seq = tree.new_seq.get();
    const char* root = tree.root_seq.get();
    const int ncol = tree.ncol;
    for (int c = 0; c < ncol; ++c) {
        // Most columns agree with the root: a word of them is passed over with one test.
        if (c + 8 <= ncol && same_eight_letters(seq + c, root + c)) {
            c += 7;
            continue;
        }
        if (seq[c] == root[c]) continue;
        int site = tree.loci_id[c];
        if (site >= static_cast<int>(site_markers_.size())) continue;
        int weight = tree.site_weight[site];
        for (const SiteMarker& m : site_markers_[site]) {
            const bool at_root = m.handle == root_handle_;
            const Effect now = effect_of(at_root, m.from, m.to, seq[c], weight);
            const Effect base = effect_of(at_root, m.from, m.to, root[c], weight);
            const Effect correction{now.own - base.own, now.below - base.below};
            const Place& place = place_of_[m.handle];
            const int rank = rank_of_block_[place.block];
            const int first = block_start_[rank] + place.slot;
            const int end = first + place.subtree_size;
            add_step(first, rank, correction.own);
            add_step(first + 1, first + 1 < block_end(rank) ? rank : rank + 1, correction.below - correction.own);
            if (end < node_count_) add_step(end, end < block_end(rank) ? rank : locate(end).first, -correction.below);
        }
    }
}

void PlacementIndex::clear_steps() {
    for (int position : touched_positions_) position_steps_[position] = 0;
    for (int rank : touched_ranks_) block_steps_[rank] = {};
    touched_positions_.clear();
    touched_ranks_.clear();
}

// Blocks without a step after their first position have one correction throughout, so their
// smallest key and its first slot decide; the others are kept with a value that none of
// their keys can go below: the smallest key with the correction at the start and every
// later fall.
void PlacementIndex::read_closed_blocks(Best& best) {
    open_blocks_.clear();
    std::int64_t correction = 0;
    for (int rank = 0; rank < static_cast<int>(block_order_.size()); ++rank) {
        const Block& block = blocks_[block_order_[rank]];
        const BlockSteps& steps = block_steps_[rank];
        const int start = block_start_[rank];
        const std::int64_t at_start = steps.touched ? correction + position_steps_[start] : correction;
        correction += steps.sum;
        if (steps.open) {
            open_blocks_.push_back({block.least + block.added + at_start + steps.falls, rank, at_start});
            continue;
        }
        const std::int64_t key = block.least + block.added + at_start;
        if (best.beaten_by(key, start + block.least_slot)) best = {key, start + block.least_slot};
    }
}

// The open blocks, lowest bound first, until no bound can beat the best key.
void PlacementIndex::read_open_blocks(Best& best) {
    std::sort(open_blocks_.begin(), open_blocks_.end(),
              [](const OpenBlock& a, const OpenBlock& b) { return a.bound < b.bound; });
    for (const OpenBlock& open : open_blocks_) {
        if (best.position >= 0 && open.bound > best.key) break;
        if (best.position >= 0 && open.bound == best.key && block_start_[open.rank] > best.position) continue;
        read_open_block(open, best);
    }
}

void PlacementIndex::read_open_block(const OpenBlock& open, Best& best) const {
    const Block& block = blocks_[block_order_[open.rank]];
    const int start = block_start_[open.rank];
    std::int64_t correction = open.correction + block.added;
    for (int slot = 0; slot < static_cast<int>(block.keys.size()); ++slot) {
        if (slot > 0) correction += position_steps_[start + slot];
        const std::int64_t key = block.keys[slot] + correction;
        if (best.beaten_by(key, start + slot)) best = {key, start + slot};
    }
}

phylonode* PlacementIndex::best_node(const familytree& tree) {
    gather_steps(tree);
    Best best;
    read_closed_blocks(best);
    read_open_blocks(best);
    clear_steps();
    return node_of_[handle_at(best.position)];
}

phylonode* PlacementIndex::best_node_by_full_pass(const familytree& tree) {
    gather_steps(tree);
    std::int64_t correction = 0;
    Best best;
    for (int position = 0; position < node_count_; ++position) {
        correction += position_steps_[position];
        const std::int64_t key = key_at(position) + correction;
        if (best.beaten_by(key, position)) best = {key, position};
    }
    clear_steps();
    return node_of_[handle_at(best.position)];
}

void PlacementIndex::release_branch(const familytree& tree, phylonode* node) {
    apply(node->search_handle, branch_effect(tree, node), -1);
    forget_markers(node);
}

void PlacementIndex::add_split(const familytree& tree, phylonode* node) {
    phylonode* inner = node->parent;
    phylonode* leaf = inner->lchild == node ? inner->rchild : inner->lchild;
    const int handle = node->search_handle;
    // With its markers released, the node's key is what its ancestors add: the key of the
    // new inner node and leaf before their own markers.
    const int position = position_of(handle);
    const std::int64_t start = key_at(position);
    const int size = place_of_[handle].subtree_size;
    int inner_handle = new_handle(inner, position, start);
    new_handle(leaf, inner->lchild == node ? position + 1 + size : position + 1, start);
    place_of_[inner_handle].subtree_size = size + 2;
    for (const phylonode* up = inner->parent; up != nullptr; up = up->parent)
        place_of_[up->search_handle].subtree_size += 2;
    for (phylonode* changed : {inner, node, leaf}) {
        apply(changed->search_handle, branch_effect(tree, changed), 1);
        index_markers(tree, changed);
    }
}
