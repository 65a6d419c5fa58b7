#include "tree/placement_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "tree/familytree.h"

namespace keldo {

namespace {

bool same_eight_letters(const char* a, const char* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

bool has_children(const phylonode* node) { return node->lchild != nullptr || node->rchild != nullptr; }

}  // namespace

PlacementIndex::PlacementIndex(const familytree& tree) : root_(tree.top.lchild) {
    sync_sites(tree);
    consistent_ = markers_describe_sequences(tree);
    // Handles in pre-order, so that a backward pass meets the children before the parent.
    std::vector<phylonode*> preorder;
    std::vector<phylonode*> pending{tree.top.lchild};
    while (!pending.empty()) {
        phylonode* node = pending.back();
        pending.pop_back();
        new_handle(node);
        preorder.push_back(node);
        if (node->rchild != nullptr) pending.push_back(node->rchild);
        if (node->lchild != nullptr) pending.push_back(node->lchild);
    }
    root_handle_ = root_->search_handle;
    for (const phylonode* node : preorder)
        if (node->parent != nullptr) parent_handle_[node->search_handle] = node->parent->search_handle;
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        const int h = (*it)->search_handle;
        heights_[h] = heights_from_children(*it, own_weights(tree, *it));
        for (const phylonode* child : {(*it)->lchild, (*it)->rchild})
            if (child != nullptr) subtree_size_[h] += subtree_size_[child->search_handle];
    }
    for (const phylonode* node : preorder) index_forward_markers(tree, node);
}

bool PlacementIndex::indexes(const familytree& tree) const {
    return root_ != nullptr && root_ == tree.top.lchild && root_->search_handle == root_handle_;
}

// Sites are numbered 0 to ncol-1; a merge that opens columns adds sites, whose root letter
// ('-') never changes afterwards.
void PlacementIndex::sync_sites(const familytree& tree) {
    for (int site = static_cast<int>(root_letter_.size()); site < tree.ncol; ++site) {
        const char letter = tree.frame.root_seq[tree.frame.pos_id[site]];
        root_letter_.push_back(letter);
        new_letter_.push_back(letter);
    }
}

// Whether every branch's markers at weighted sites are exactly the sites where the node
// differs from its parent (the root standing for the root sequence), as placement makes them.
// The bound of the search rests on it.
bool PlacementIndex::markers_describe_sequences(const familytree& tree) const {
    const int sites = static_cast<int>(root_letter_.size());
    std::vector<char> state = root_letter_;
    std::vector<const phylonode*> marked_by(root_letter_.size(), nullptr);
    std::vector<std::pair<int, char>> undo;  // (site, state before), per entered node in order
    struct Step {
        const phylonode* node;
        std::size_t undo_mark;
        bool entered;
    };
    std::vector<Step> pending;
    for (const marker* m = root_->markers->next; m != nullptr; m = m->next)
        if (m->site < 0 || m->site >= sites) return false;
    for (const phylonode* child : {root_->rchild, root_->lchild})
        if (child != nullptr) pending.push_back({child, 0, false});
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        if (step.entered) {
            while (undo.size() > step.undo_mark) {
                state[undo.back().first] = undo.back().second;
                undo.pop_back();
            }
            continue;
        }
        const std::size_t mark = undo.size();
        for (const marker* m = step.node->markers->next; m != nullptr; m = m->next) {
            if (m->site < 0 || m->site >= sites) return false;
            if (tree.frame.site_weight[m->site] == 0) continue;
            if (marked_by[m->site] == step.node || m->from != state[m->site] || m->from == m->to) return false;
            marked_by[m->site] = step.node;
            undo.emplace_back(m->site, state[m->site]);
            state[m->site] = m->to;
        }
        pending.push_back({step.node, mark, true});
        if (step.node->rchild != nullptr) pending.push_back({step.node->rchild, 0, false});
        if (step.node->lchild != nullptr) pending.push_back({step.node->lchild, 0, false});
    }
    return true;
}

int PlacementIndex::new_handle(phylonode* node) {
    node->search_handle = static_cast<int>(heights_.size());
    heights_.emplace_back();
    node_of_.push_back(node);
    parent_handle_.push_back(-1);
    subtree_size_.push_back(1);
    present_below_.push_back(0);
    credited_by_.push_back(-1);
    return node->search_handle;
}

int PlacementIndex::letter_list(char letter) {
    switch (letter) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    case '-': return 4;
    default: return 5;
    }
}

void PlacementIndex::index_forward_markers(const familytree& tree, const phylonode* node) {
    if (node == root_) return;  // the root's markers lie on no path below a node
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (m->site < 0 || m->site >= static_cast<int>(root_letter_.size())) continue;
        if (tree.frame.site_weight[m->site] == 0 || m->to == root_letter_[m->site]) continue;
        const std::size_t list = static_cast<std::size_t>(m->site) * letter_lists + letter_list(m->to);
        if (forward_to_.size() <= list) forward_to_.resize(list + letter_lists);
        forward_to_[list].push_back({node->search_handle, m->to});
    }
}

void PlacementIndex::release_branch(const familytree& tree, const phylonode* node) {
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (m->site < 0 || tree.frame.site_weight[m->site] == 0) continue;
        const std::size_t list = static_cast<std::size_t>(m->site) * letter_lists + letter_list(m->to);
        if (list >= forward_to_.size()) continue;
        std::vector<ForwardMarker>& markers = forward_to_[list];
        for (std::size_t i = 0; i < markers.size(); ++i) {
            if (markers[i].handle != node->search_handle) continue;
            markers[i] = markers.back();
            markers.pop_back();
            break;
        }
    }
}

// For each letter of the new sequence that differs from the root's, credits its weight to every
// node above a marker that changes to it, once per node. A letter on many markers is taken as
// present everywhere.
void PlacementIndex::credit_letters_below(const familytree& tree) {
    present_everywhere_ = 0;
    present_in_large_ = 0;
    for (int site : differing_sites_) {
        const int weight = tree.frame.site_weight[site];
        const char letter = new_letter_[site];
        const std::size_t list = static_cast<std::size_t>(site) * letter_lists + letter_list(letter);
        if (weight == 0 || list >= forward_to_.size() || forward_to_[list].empty()) continue;
        const std::vector<ForwardMarker>& markers = forward_to_[list];
        if (markers.size() > common_letter_markers || letter_list(letter) == letter_lists - 1) {
            present_everywhere_ += weight;
            continue;
        }
        ++letter_stamp_;
        bool reaches_large = false;
        int budget = letter_walk_budget;
        for (const ForwardMarker& f : markers) {
            if (f.to != letter) continue;
            for (int h = parent_handle_[f.handle]; h >= 0; h = parent_handle_[h]) {
                if (credited_by_[h] == letter_stamp_) break;
                if (subtree_size_[h] > small_subtree || --budget < 0) {
                    reaches_large = true;
                    break;
                }
                if (present_below_[h] == 0) credited_.push_back(h);
                credited_by_[h] = letter_stamp_;
                present_below_[h] += weight;
            }
        }
        if (budget < 0) present_everywhere_ += weight;
        else if (reaches_large) present_in_large_ += weight;
    }
}

void PlacementIndex::clear_credits() {
    for (int h : credited_) present_below_[h] = 0;
    credited_.clear();
}

// A marker is "back" when it returns to the root's letter, "forward" otherwise.
PlacementIndex::Heights PlacementIndex::own_weights(const familytree& tree, const phylonode* node) const {
    Heights own;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (m->site < 0 || m->site >= static_cast<int>(root_letter_.size())) continue;
        const int weight = tree.frame.site_weight[m->site];
        if (m->to == root_letter_[m->site]) own.own_back += weight;
        else own.own_forward += weight;
    }
    return own;
}

PlacementIndex::Heights PlacementIndex::heights_from_children(const phylonode* node, Heights own) const {
    Heights h{own.own_back, own.own_forward, 0, 0, 0};
    for (const phylonode* child : {node->lchild, node->rchild}) {
        if (child == nullptr) continue;
        const Heights& c = heights_[child->search_handle];
        h.back = std::max(h.back, c.own_back + c.back);
        h.forward = std::max(h.forward, c.own_forward + c.forward);
        h.all = std::max(h.all, c.own_back + c.own_forward + c.all);
    }
    return h;
}

// The node's scores as the plain search computes them from its parent's, with the weights of
// the sites where it differs from the new sequence beside them.
PlacementIndex::Score PlacementIndex::score(const familytree& tree, const phylonode* node, const Score& parent) const {
    std::int64_t from = 0, to = 0, root_from = 0, root_to = 0;
    const int* weight = tree.frame.site_weight.get();
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        const int w = weight[m->site];
        const char letter = new_letter_[m->site];
        const std::int64_t to_hit = m->to == letter ? w : 0;
        const std::int64_t from_hit = m->from == letter ? w : 0;
        to += to_hit;
        from += from_hit;
        if (letter == root_letter_[m->site]) {
            root_to += to_hit;
            root_from += from_hit;
        }
    }
    Score s;
    s.avalue = parent.child_a - to;
    s.bvalue = parent.child_b + from;
    s.child_a = s.avalue + from;
    s.child_b = s.bvalue - to;
    s.mismatch = parent.mismatch + from - to;
    s.root_mismatch = parent.root_mismatch + root_from - root_to;
    return s;
}

// The lowest pair any node strictly below `node` can score. A site where the node has another
// letter than the new sequence stays unmatched below it unless a marker on the way down
// changes to that letter: back markers for the sites where the sequence has the root's letter,
// forward markers for the others, and neither count can fall below zero.
PlacementIndex::Pair PlacementIndex::bound_below(const phylonode* node, const Score& s) const {
    if (!has_children(node)) return {std::numeric_limits<std::int64_t>::max(), 0};
    const Heights& h = heights_[node->search_handle];
    const std::int64_t at_root_letters = s.root_mismatch;
    const std::int64_t elsewhere = s.mismatch - s.root_mismatch;
    const int handle = node->search_handle;
    const std::int64_t present = present_everywhere_ + present_below_[handle] +
                                 (subtree_size_[handle] > small_subtree ? present_in_large_ : 0);
    const std::int64_t forward = std::min<std::int64_t>(h.forward, present);
    const std::int64_t by_kind = std::max<std::int64_t>(0, at_root_letters - h.back) + std::max<std::int64_t>(0, elsewhere - forward);
    const std::int64_t unmatched = std::max(by_kind, s.mismatch - std::min<std::int64_t>(h.all, h.back + forward));
    return {unmatched + offset_a_, unmatched + offset_b_};
}

// A first good node: from the root down, always into the child that promises the lower pair,
// keeping the best pair met.
PlacementIndex::Pair PlacementIndex::greedy_bound(const familytree& tree, const Score& root) {
    Pair best{0, 0};
    const phylonode* node = root_;
    Score s = root;
    while (has_children(node)) {
        const phylonode* next = nullptr;
        Score next_score;
        Pair next_promise{};
        for (const phylonode* child : {node->lchild, node->rchild}) {
            if (child == nullptr) continue;
            Score cs = score(tree, child, s);
            ++visited_;
            const Pair own{cs.avalue, cs.bvalue};
            best = std::min(best, own);
            const Pair promise = std::min(own, bound_below(child, cs));
            if (next == nullptr || promise < next_promise) {
                next = child;
                next_score = cs;
                next_promise = promise;
            }
        }
        node = next;
        s = next_score;
    }
    return best;
}

// The pre-order walk of the plain search, passing over every subtree whose bound cannot beat
// the best node so far. `bound` is the pair of some node of the tree; until a node with that
// pair or a lower one is met, one equal to it is taken, so the first in pre-order wins ties.
phylonode* PlacementIndex::bounded_search(const familytree& tree, const Score& root, Pair bound) {
    phylonode* best = nullptr;
    auto consider = [&](phylonode* node, Pair pair) {
        if (pair < bound || (pair == bound && best == nullptr)) {
            best = node;
            bound = pair;
        }
    };
    auto hopeless = [&](Pair below) { return bound < below || (below == bound && best != nullptr); };
    struct Step {
        phylonode* node;
        Score parent;
    };
    std::vector<Step> pending;
    auto descend = [&](phylonode* node, const Score& s) {
        if (!has_children(node) || hopeless(bound_below(node, s))) return;
        if (node->rchild != nullptr) pending.push_back({node->rchild, s});
        if (node->lchild != nullptr) pending.push_back({node->lchild, s});
    };
    phylonode* root_node = tree.top.lchild;
    ++visited_;
    consider(root_node, {0, 0});
    descend(root_node, root);
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        Score s = score(tree, step.node, step.parent);
        ++visited_;
        consider(step.node, {s.avalue, s.bvalue});
        descend(step.node, s);
    }
    return best;
}

phylonode* PlacementIndex::best_node(familytree& tree) {
    sync_sites(tree);
    phylonode* root_node = tree.top.lchild;
    if (!consistent_) return tree.calculate_abvalue_from_node(root_node);
    visited_ = 0;
    const char* seq = tree.frame.new_seq.get();
    const char* root = tree.frame.root_seq.get();
    const int ncol = tree.ncol;
    std::int64_t root_mismatch_weight = 0;
    for (int c = 0; c < ncol; ++c) {
        // Most columns agree with the root: a word of them is passed over with one test.
        if (c + 8 <= ncol && same_eight_letters(seq + c, root + c)) {
            c += 7;
            continue;
        }
        if (seq[c] == root[c]) continue;
        const int site = tree.frame.loci_id[c];
        new_letter_[site] = seq[c];
        differing_sites_.push_back(site);
        root_mismatch_weight += tree.frame.site_weight[site];
    }
    // The root scores (0, 0); its own markers count only for its children.
    Score root_score;
    for (const marker* m = root_node->markers->next; m != nullptr; m = m->next) {
        const int w = tree.frame.site_weight[m->site];
        if (m->from == new_letter_[m->site]) root_score.child_a += w;
        if (m->to == new_letter_[m->site]) root_score.child_b -= w;
    }
    root_score.mismatch = root_mismatch_weight;
    offset_a_ = root_score.child_a - root_mismatch_weight;
    offset_b_ = root_score.child_b - root_mismatch_weight;
    credit_letters_below(tree);
    phylonode* best = bounded_search(tree, root_score, greedy_bound(tree, root_score));
    clear_credits();
    for (int site : differing_sites_) new_letter_[site] = root_letter_[site];
    differing_sites_.clear();
    return best;
}

void PlacementIndex::add_split(const familytree& tree, phylonode* node) {
    sync_sites(tree);
    phylonode* inner = node->parent;
    phylonode* leaf = inner->lchild == node ? inner->rchild : inner->lchild;
    new_handle(inner);
    new_handle(leaf);
    parent_handle_[inner->search_handle] = inner->parent->search_handle;
    parent_handle_[node->search_handle] = inner->search_handle;
    parent_handle_[leaf->search_handle] = inner->search_handle;
    subtree_size_[inner->search_handle] = subtree_size_[node->search_handle] + 2;
    // Once a subtree is large, only that it is large matters.
    for (int h = parent_handle_[inner->search_handle]; h >= 0 && subtree_size_[h] <= small_subtree; h = parent_handle_[h])
        subtree_size_[h] += 2;
    for (phylonode* changed : {leaf, node, inner}) {
        heights_[changed->search_handle] = heights_from_children(changed, own_weights(tree, changed));
        index_forward_markers(tree, changed);
    }
    // The heights above change only as far as some path below them changed.
    for (phylonode* up = inner->parent; up != nullptr; up = up->parent) {
        Heights& h = heights_[up->search_handle];
        const Heights updated = heights_from_children(up, h);
        if (updated == h) break;
        h = updated;
    }
}

}  // namespace keldo
