#include "tree/placement_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tree/familytree.h"

namespace keldo {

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

PlacementIndex::PlacementIndex(const familytree& tree) : root_(tree.top.lchild) {
    correction_steps_.assign(1, 0);  // one step past the last position
    // Handles in pre-order, each node's markers listed by site.
    std::vector<phylonode*> pending{tree.top.lchild};
    while (!pending.empty()) {
        phylonode* node = pending.back();
        pending.pop_back();
        const int handle = new_handle(node);
        span_[handle].position = static_cast<int>(keys_.size());
        keys_.push_back(0);
        handle_at_.push_back(handle);
        index_markers(tree, node);
        if (node->rchild != nullptr) pending.push_back(node->rchild);
        if (node->lchild != nullptr) pending.push_back(node->lchild);
    }
    root_handle_ = root_->search_handle;
    // Handles follow pre-order here, so a backward pass meets the children before the parent.
    std::vector<int> leaves(node_of_.size(), 0);
    for (int h = static_cast<int>(node_of_.size()) - 1; h >= 0; --h) {
        const phylonode* node = node_of_[h];
        span_[h].size = 1;
        for (const phylonode* child : {node->lchild, node->rchild}) {
            if (child == nullptr) continue;
            span_[h].size += span_[child->search_handle].size;
            leaves[h] += leaves[child->search_handle];
        }
        if (leaves[h] == 0) leaves[h] = 1;
    }
    choose_base_letters(tree, leaves);
    make_keys(tree);
    built_nodes_ = node_of_.size();
}

// At each site, a leaf has the letter of the nearest marker of the site on its way up, or the
// root's letter below none. In pre-order the markers of a site nest like their subtrees: the
// nearest enclosing marker of each one is on a stack, and takes its leaves off its own.
void PlacementIndex::choose_base_letters(const familytree& tree, const std::vector<int>& leaves) {
    base_by_site_.assign(site_markers_.size(), 0);
    std::vector<SiteMarker> markers;
    std::vector<int> own;
    std::vector<int> enclosing;
    std::vector<std::pair<char, long>> letters;
    for (std::size_t site = 0; site < site_markers_.size(); ++site) {
        if (site_markers_[site].empty()) continue;
        markers = site_markers_[site];
        std::sort(markers.begin(), markers.end(),
                  [](const SiteMarker& x, const SiteMarker& y) { return x.handle < y.handle; });
        own.assign(markers.size(), 0);
        enclosing.clear();
        long outside = leaves[root_handle_];
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const int h = markers[i].handle;
            while (!enclosing.empty()) {
                const int top = markers[enclosing.back()].handle;
                if (h < top + span_[top].size) break;
                enclosing.pop_back();
            }
            own[i] = leaves[h];
            if (enclosing.empty())
                outside -= leaves[h];
            else
                own[enclosing.back()] -= leaves[h];
            enclosing.push_back(static_cast<int>(i));
        }
        const char root_letter = tree.frame.root_seq[tree.frame.pos_id[site]];
        letters.assign(1, {root_letter, outside});
        for (std::size_t i = 0; i < markers.size(); ++i) {
            auto same = std::find_if(letters.begin(), letters.end(), [&](const auto& l) { return l.first == markers[i].to; });
            if (same == letters.end())
                letters.emplace_back(markers[i].to, own[i]);
            else
                same->second += own[i];
        }
        auto most = letters.begin();  // the root's letter unless another has more leaves
        for (auto l = letters.begin(); l != letters.end(); ++l)
            if (l->second > most->second) most = l;
        if (most->first != root_letter) base_by_site_[site] = most->first;
    }
}

// Handles follow pre-order here, so a node's parent has its key before the node.
void PlacementIndex::make_keys(const familytree& tree) {
    std::vector<std::int64_t> below(node_of_.size(), 0);
    for (std::size_t h = 0; h < node_of_.size(); ++h) {
        const phylonode* node = node_of_[h];
        const std::int64_t inherited = node == root_ ? 0 : below[node->parent->search_handle];
        const Effect effect = branch_effect(tree, node);
        keys_[h] = inherited + effect.own;
        below[h] = inherited + effect.below;
    }
}

char PlacementIndex::base_letter(const familytree& tree, int site) const {
    if (site < static_cast<int>(base_by_site_.size()) && base_by_site_[site] != 0) return base_by_site_[site];
    return tree.frame.root_seq[tree.frame.pos_id[site]];
}

const char* PlacementIndex::base_text(const familytree& tree) {
    if (base_text_columns_ != tree.ncol) {
        base_text_.resize(static_cast<std::size_t>(tree.ncol) + 1);
        for (int c = 0; c < tree.ncol; ++c) base_text_[c] = base_letter(tree, tree.frame.loci_id[c]);
        base_text_[tree.ncol] = '\0';
        base_text_columns_ = tree.ncol;
    }
    return base_text_.data();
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

// What a node's markers add for the base sequence.
PlacementIndex::Effect PlacementIndex::branch_effect(const familytree& tree, const phylonode* node) const {
    Effect total;
    const bool at_root = node == root_;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        int weight = tree.frame.site_weight[m->site];
        if (weight == 0) continue;
        Effect e = effect_of(at_root, m->from, m->to, base_letter(tree, m->site), weight);
        total.own += e.own;
        total.below += e.below;
    }
    return total;
}

void PlacementIndex::add_to_keys(int first, int end, std::int64_t delta) {
    for (int p = first; p < end; ++p) keys_[p] += delta;
}

void PlacementIndex::apply(int handle, Effect effect, int sign) {
    const int position = span_[handle].position;
    add_to_keys(position, position + 1, sign * effect.own);
    add_to_keys(position + 1, position + span_[handle].size, sign * effect.below);
}

void PlacementIndex::index_markers(const familytree& tree, const phylonode* node) {
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (tree.frame.site_weight[m->site] == 0) continue;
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

// Gives a node its handle; the caller gives it its key and place in pre-order.
int PlacementIndex::new_handle(phylonode* node) {
    const int handle = static_cast<int>(node_of_.size());
    span_.push_back({-1, 1});
    correction_steps_.push_back(0);
    node->search_handle = handle;
    node_of_.push_back(node);
    return handle;
}

// Puts two new nodes with the same key at the positions `first` < `second` they will have;
// the nodes between them move one place back, those behind the second two places, in one
// pass over the arrays.
void PlacementIndex::insert_pair(int first, int first_handle, int second, int second_handle, std::int64_t key) {
    const int count = static_cast<int>(keys_.size());
    keys_.resize(count + 2);
    handle_at_.resize(count + 2);
    std::move_backward(keys_.begin() + (second - 1), keys_.begin() + count, keys_.end());
    std::move_backward(keys_.begin() + first, keys_.begin() + (second - 1), keys_.begin() + second);
    std::move_backward(handle_at_.begin() + (second - 1), handle_at_.begin() + count, handle_at_.end());
    std::move_backward(handle_at_.begin() + first, handle_at_.begin() + (second - 1), handle_at_.begin() + second);
    keys_[first] = keys_[second] = key;
    handle_at_[first] = first_handle;
    handle_at_[second] = second_handle;
    for (int p = first; p < count + 2; ++p) span_[handle_at_[p]].position = p;
}

phylonode* PlacementIndex::best_node(const familytree& tree) {
    const char* seq = tree.frame.new_seq.get();
    const char* base = base_text(tree);
    const int ncol = tree.ncol;
    for (int c = 0; c < ncol; ++c) {
        // Most columns agree with the base: a word of them is passed over with one test.
        if (c + 8 <= ncol && same_eight_letters(seq + c, base + c)) {
            c += 7;
            continue;
        }
        if (seq[c] == base[c]) continue;
        int site = tree.frame.loci_id[c];
        if (site >= static_cast<int>(site_markers_.size())) continue;
        int weight = tree.frame.site_weight[site];
        const std::vector<SiteMarker>& markers = site_markers_[site];
        for (std::size_t i = 0; i < markers.size(); ++i) {
            prefetch_correction(markers, i);
            const SiteMarker& m = markers[i];
            const bool at_root = m.handle == root_handle_;
            const Effect now = effect_of(at_root, m.from, m.to, seq[c], weight);
            const Effect made = effect_of(at_root, m.from, m.to, base[c], weight);
            add_correction(m.handle, {now.own - made.own, now.below - made.below});
        }
    }
    return node_of_[corrected_min()];
}

// In a large tree the nodes of a site's markers lie far apart in memory: their spans are
// asked for some markers ahead, and the steps they will change a few markers ahead, so that
// the misses of several corrections overlap.
void PlacementIndex::prefetch_correction(const std::vector<SiteMarker>& markers, std::size_t i) const {
    constexpr std::size_t span_ahead = 16, steps_ahead = 8;
    if (i + span_ahead < markers.size()) __builtin_prefetch(&span_[markers[i + span_ahead].handle]);
    if (i + steps_ahead < markers.size()) {
        const Span ahead = span_[markers[i + steps_ahead].handle];
        __builtin_prefetch(&correction_steps_[ahead.position], 1);
        __builtin_prefetch(&correction_steps_[ahead.position + ahead.size], 1);
    }
}

// A node's own correction covers its position, its `below` part the rest of its subtree: as
// steps of the running correction, they change it at three positions.
void PlacementIndex::add_correction(int handle, Effect correction) {
    const int first = span_[handle].position;
    correction_steps_[first] += correction.own;
    correction_steps_[first + 1] += correction.below - correction.own;
    correction_steps_[first + span_[handle].size] -= correction.below;
}

// One pass in pre-order adds the running correction to each key and keeps the first
// smallest; it clears the steps behind it for the next search.
int PlacementIndex::corrected_min() {
    const int count = static_cast<int>(keys_.size());
    std::int64_t correction = 0;
    std::int64_t best_key = 0;
    int best_position = -1;
    for (int p = 0; p < count; ++p) {
        correction += correction_steps_[p];
        correction_steps_[p] = 0;
        const std::int64_t key = keys_[p] + correction;
        if (best_position < 0 || key < best_key) {
            best_key = key;
            best_position = p;
        }
    }
    correction_steps_[count] = 0;
    return handle_at_[best_position];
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
    const int position = span_[handle].position;
    const std::int64_t start = keys_[position];
    const int size = span_[handle].size;
    const int inner_handle = new_handle(inner);
    const int leaf_handle = new_handle(leaf);
    insert_pair(position, inner_handle, inner->lchild == node ? position + 1 + size : position + 1, leaf_handle, start);
    span_[inner_handle].size = size + 2;
    // The root may hang below the tree's top node, which the index does not hold.
    for (const phylonode* up = inner->parent;; up = up->parent) {
        span_[up->search_handle].size += 2;
        if (up == root_) break;
    }
    for (phylonode* changed : {inner, node, leaf}) {
        apply(changed->search_handle, branch_effect(tree, changed), 1);
        index_markers(tree, changed);
    }
}

}  // namespace keldo
