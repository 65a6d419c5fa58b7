#include "optimize/spr_search.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "optimize/deadline.h"
#include "optimize/edge_sets.h"
#include "optimize/fitch_join.h"

namespace keldo {

namespace parsimony {

namespace {

// A column whose set changed below a node, with the set it had before.
struct Dirty {
    int column;
    StateSet old;
};

struct Candidate {
    long cost;
    int target;  // lower end of the branch
};

constexpr int candidates_kept = 16;

// The search state. `down_` holds every node's Fitch set of the subtree below it and `sets_`
// the up and edge sets derived from it; both are kept exact across moves (after a move only
// along the paths it touched). The edge sets rank regraft positions, and every move is
// checked exactly on `down_` before it is kept.
class SprSearch {
public:
    SprSearch(ParsimonyTree& tree, StateMatrix& down, const std::vector<int>& weights, int radius)
        : tree_(tree), down_(down), weight_(weights), score_(weighted_sets()), sets_(tree_, down_),
          moved_(tree.size()), mismatch_(down.width), radius_(radius), is_changed_(tree.size(), 0) {}

    long score() const { return score_; }
    bool improve(int pruned);
    // Per node: whether it lies within `reach` branches of a node whose sets changed since the
    // last call (every node when `reach` spans the tree); forgets those changes.
    std::vector<char> near_changes(int reach);

private:
    long weighted_sets();
    long cost(int column, bool changes) const { return changes ? weight_[column] : 0; }
    void record_rewired(int pruned, int target);
    long removal_saving(int pruned) const;
    void rank_positions(int pruned, long saving, std::array<Candidate, candidates_kept>& best);
    void walk(int start, int from, long saving, std::array<Candidate, candidates_kept>& best);
    void consider(long cost, int target, long saving, std::array<Candidate, candidates_kept>& best) const;
    // Moves the walk from one end of a branch to the other: towards the upper end (the
    // parent) when `upwards`.
    void cross(const EdgeChangeList& branch, bool upwards);
    void cross_between(int from, int to) {
        if (tree_.parent[from] == to) cross(sets_.changes[from], true);
        else cross(sets_.changes[to], false);
    }
    // The mismatches at `child`, one branch below the walk, the walk staying where it is: for
    // a branch it will not go beyond.
    long cost_below(int child) const;

    long detach(int pruned);
    long attach(int pruned, int junction, int target);
    long propagate(int node, int child, std::vector<Dirty> dirty);

    ParsimonyTree& tree_;
    StateMatrix& down_;
    const std::vector<int>& weight_;  // per column: what one change there costs
    long score_ = 0;
    EdgeSets sets_;
    TreeChanges moved_;             // what the move being applied changes
    bool recording_ = false;        // down set changes go into moved_
    std::vector<std::uint8_t> mismatch_;  // per column: the pruned set misses the walk's edge set
    long mismatches_ = 0;
    const StateSet* pruned_sets_ = nullptr;
    int radius_;  // how many branches away from its place a subtree may move
    std::vector<int> changed_;  // nodes whose sets a move changed since near_changes
    std::vector<char> is_changed_;  // per node: in changed_
    std::vector<int> fresh_;  // the nodes the last move changed, repeats possible
};

// Fills in the down sets; returns their weighted number of changes.
long SprSearch::weighted_sets() {
    const std::vector<int> order = tree_.postorder();
    fitch_sets(tree_, down_, order);
    auto changes_between = [&](int a, int b) {
        long total = 0;
        for (int k = 0; k < down_.width; ++k) total += cost(k, disjoint(down_.of(a)[k], down_.of(b)[k]));
        return total;
    };
    long total = order.empty() ? 0 : changes_between(0, tree_.left[0]);
    for (int node : order)
        if (!tree_.is_leaf(node)) total += changes_between(tree_.left[node], tree_.right[node]);
    return total;
}

// Exact: the pruned subtree joins the rest where the branch q-g (which replaces its parent)
// has the set join(down q, up p).
long SprSearch::removal_saving(int pruned) const {
    const int p = tree_.parent[pruned];
    const StateSet* s = down_.of(pruned);
    const StateSet* q = down_.of(tree_.sibling(pruned));
    const PackedSets::Row up = sets_.up.of(p);
    long saving = 0;
    for (int k = 0; k < down_.width; ++k) saving += cost(k, disjoint(s[k], join(q[k], up[k])));
    return saving;
}

void SprSearch::cross(const EdgeChangeList& branch, bool upwards) {
    for (const EdgeChange& change : branch) {
        const int k = change.column;
        const std::uint8_t now = disjoint(pruned_sets_[k], upwards ? change.above : change.below);
        mismatches_ += cost(k, now) - cost(k, mismatch_[k]);
        mismatch_[k] = now;
    }
}

long SprSearch::cost_below(int child) const {
    long total = mismatches_;
    for (const EdgeChange& change : sets_.changes[child]) {
        const int k = change.column;
        total += cost(k, disjoint(pruned_sets_[k], change.below)) - cost(k, mismatch_[k]);
    }
    return total;
}

void SprSearch::consider(long cost, int target, long saving, std::array<Candidate, candidates_kept>& best) const {
    if (cost >= saving || cost >= best.back().cost) return;
    int slot = candidates_kept - 1;
    while (slot > 0 && best[slot - 1].cost > cost) {
        best[slot] = best[slot - 1];
        --slot;
    }
    best[slot] = {cost, target};
}

struct Frame {
    int node;
    int from;
    int next;  // the neighbour to look at next: 0 left, 1 right, 2 parent
};

// Visits every branch reachable from `start` without passing `from`; the walk holds the
// mismatches against the edge set above its current node.
void SprSearch::walk(int start, int from, long saving, std::array<Candidate, candidates_kept>& best) {
    std::vector<Frame> stack{{start, from, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == 3) {
            const int node = frame.node;
            const int came_from = frame.from;
            stack.pop_back();
            if (!stack.empty()) cross_between(node, came_from);
            continue;
        }
        const int v = frame.node;
        const int which = frame.next++;
        if (which == 0 && !tree_.is_leaf(v)) {
            // The children's lists and links are read next: ask for them while the first is
            // crossed. At 50,000 genomes the walk waits mostly on memory.
            for (const int child : {tree_.left[v], tree_.right[v]}) {
                __builtin_prefetch(&sets_.changes[child]);
                __builtin_prefetch(&tree_.left[child]);
                __builtin_prefetch(&tree_.right[child]);
            }
        }
        const int w = which == 0 ? tree_.left[v] : which == 1 ? tree_.right[v] : tree_.parent[v];
        if (w <= 0 || w == frame.from) continue;
        const bool last = tree_.is_leaf(w) || static_cast<int>(stack.size()) >= radius_;
        if (last && which < 2) {
            consider(cost_below(w), w, saving, best);
            continue;
        }
        cross_between(v, w);
        consider(mismatches_, w, saving, best);
        if (last) cross_between(w, v);
        else stack.push_back({w, v, 0});
    }
}

void SprSearch::rank_positions(int pruned, long saving, std::array<Candidate, candidates_kept>& best) {
    const int p = tree_.parent[pruned];
    const int q = tree_.sibling(pruned);
    const int g = tree_.parent[p];
    pruned_sets_ = down_.of(pruned);
    mismatches_ = 0;
    for (int k = 0; k < down_.width; ++k) {
        mismatch_[k] = disjoint(pruned_sets_[k], sets_.edge(q, k));
        mismatches_ += cost(k, mismatch_[k]);
    }
    // q's own branch is where the subtree already hangs: only the branches beyond it count.
    if (!tree_.is_leaf(q)) walk(q, p, saving, best);
    if (g == 0) return;
    cross(sets_.changes[q], true);
    cross(sets_.changes[p], true);
    consider(mismatches_, g, saving, best);
    walk(g, p, saving, best);
}

// Recomputes the down sets on the path above `node`, whose child `child` changed in the
// dirty columns; returns the change of the score.
long SprSearch::propagate(int node, int child, std::vector<Dirty> dirty) {
    long delta = 0;
    std::vector<Dirty> next;
    while (!dirty.empty()) {
        const StateSet* changed = down_.of(child);
        if (node == 0) {
            const StateSet* root = down_.of(0);
            for (const Dirty& d : dirty)
                delta += cost(d.column, disjoint(root[d.column], changed[d.column])) - cost(d.column, disjoint(root[d.column], d.old));
            break;
        }
        const StateSet* other = down_.of(tree_.left[node] == child ? tree_.right[node] : tree_.left[node]);
        StateSet* own = down_.of(node);
        next.clear();
        for (const Dirty& d : dirty) {
            const int k = d.column;
            delta += cost(k, disjoint(changed[k], other[k])) - cost(k, disjoint(d.old, other[k]));
            const StateSet now = join(changed[k], other[k]);
            if (now != own[k]) {
                next.push_back({k, own[k]});
                own[k] = now;
                if (recording_) moved_.add_down(node, k);
            }
        }
        std::swap(dirty, next);
        child = node;
        node = tree_.parent[node];
    }
    return delta;
}

// Takes the pruned subtree's parent out of the tree (it keeps the pruned subtree on its side).
long SprSearch::detach(int pruned) {
    const int p = tree_.parent[pruned];
    const int q = tree_.sibling(pruned);
    const int g = tree_.parent[p];
    const StateSet* s = down_.of(pruned);
    const StateSet* qs = down_.of(q);
    const StateSet* ps = down_.of(p);
    long delta = 0;
    std::vector<Dirty> dirty;
    for (int k = 0; k < down_.width; ++k) {
        delta -= cost(k, disjoint(s[k], qs[k]));
        if (qs[k] != ps[k]) dirty.push_back({k, ps[k]});
    }
    tree_.replace_child(g, p, q);
    if (tree_.left[p] == pruned) tree_.right[p] = -1;
    else tree_.left[p] = -1;
    tree_.parent[p] = -1;
    return delta + propagate(g, q, std::move(dirty));
}

// Puts the detached junction with the pruned subtree on the branch above `target`.
long SprSearch::attach(int pruned, int junction, int target) {
    const int above = tree_.parent[target];
    tree_.replace_child(above, target, junction);
    if (tree_.left[junction] == pruned) tree_.right[junction] = target;
    else tree_.left[junction] = target;
    tree_.parent[target] = junction;
    const StateSet* s = down_.of(pruned);
    const StateSet* t = down_.of(target);
    StateSet* own = down_.of(junction);
    long delta = 0;
    std::vector<Dirty> dirty;
    for (int k = 0; k < down_.width; ++k) {
        delta += cost(k, disjoint(s[k], t[k]));
        own[k] = join(s[k], t[k]);
        if (own[k] != t[k]) dirty.push_back({k, t[k]});
    }
    return delta + propagate(above, junction, std::move(dirty));
}

// Notes the nodes whose parent or sibling a move of `pruned` to the branch above `target`
// changes; called before the move and after it, as the neighbours differ.
void SprSearch::record_rewired(int pruned, int target) {
    const int p = tree_.parent[pruned];
    for (int node : {pruned, p, tree_.sibling(pruned), target}) {
        moved_.rewired.push_back(node);
        const int above = tree_.parent[node];
        if (above > 0) moved_.rewired.push_back(tree_.sibling(node));
    }
}

// Moves one subtree to the ranked position that lowers the score most, if any does.
bool SprSearch::improve(int pruned) {
    const int p = tree_.parent[pruned];
    if (pruned == 0 || p <= 0) return false;
    const long saving = removal_saving(pruned);
    if (saving <= 0) return false;
    std::array<Candidate, candidates_kept> best;
    best.fill({saving, -1});
    rank_positions(pruned, saving, best);
    const int q = tree_.sibling(pruned);
    // Every ranked position is scored exactly, the subtree taken out once and put on each
    // in turn; it goes back to its place, and then to the best position.
    long best_delta = 0;
    int best_target = -1;
    if (best.front().target >= 0) {
        const long removed = detach(pruned);
        for (const Candidate& candidate : best) {
            if (candidate.target < 0) break;
            const long delta = removed + attach(pruned, p, candidate.target);
            if (delta < best_delta) {
                best_delta = delta;
                best_target = candidate.target;
            }
            detach(pruned);
        }
        attach(pruned, p, q);
    }
    if (best_target < 0) return false;
    record_rewired(pruned, best_target);
    recording_ = true;
    score_ += detach(pruned) + attach(pruned, p, best_target);
    recording_ = false;
    record_rewired(pruned, best_target);
    sets_.refresh_after(moved_, &fresh_);
    for (int node : fresh_) {
        if (is_changed_[node]) continue;
        is_changed_[node] = 1;
        changed_.push_back(node);
    }
    fresh_.clear();
    moved_.clear();
    return true;
}

// A breadth-first walk over the tree's branches from every changed node at once.
std::vector<char> SprSearch::near_changes(int reach) {
    const int nodes = tree_.size();
    std::vector<char> near(static_cast<std::size_t>(nodes), reach >= nodes ? 1 : 0);
    if (reach < nodes) {
        std::vector<int> distance(static_cast<std::size_t>(nodes), -1);
        std::vector<int> queue;
        for (int node : changed_) {
            distance[node] = 0;
            queue.push_back(node);
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            near[node] = 1;
            if (distance[node] == reach) continue;
            for (int next : {tree_.left[node], tree_.right[node], tree_.parent[node]}) {
                if (next < 0 || distance[next] >= 0) continue;
                distance[next] = distance[node] + 1;
                queue.push_back(next);
            }
        }
    }
    for (int node : changed_) is_changed_[node] = 0;
    changed_.clear();
    return near;
}

}  // namespace

SearchResult spr_search(ParsimonyTree& tree, StateMatrix& matrix, double seconds,
                        const std::function<void(long score)>& after_move, std::vector<int> weights, int radius) {
    weights.resize(static_cast<std::size_t>(matrix.width), 1);
    using clock = std::chrono::steady_clock;
    const auto deadline = deadline_after<clock>(clock::now(), seconds);
    SearchResult result;
    {
        SprSearch search(tree, matrix, weights, radius);
        // After the first round a subtree is tried again only where the tree around it (as far
        // as it may move, and a branch more either way) changed in the round before: elsewhere
        // its best position was already found. On a simulated set of 10,000 most of the later
        // rounds' time went into subtrees far from every move.
        const int reach = radius >= tree.size() ? radius : radius + 2;  // unbounded stays so
        std::vector<char> retry(static_cast<std::size_t>(tree.size()), 1);
        while (!result.out_of_time) {
            long moves = 0;
            for (int node = 1; node < tree.size(); ++node) {
                if (!retry[node]) continue;
                if (clock::now() >= deadline) {
                    result.out_of_time = true;
                    break;
                }
                if (!search.improve(node)) continue;
                ++moves;
                if (after_move) after_move(search.score());
            }
            ++result.rounds;
            result.moves += moves;
            if (moves == 0) break;
            retry = search.near_changes(reach);
        }
    }
    const std::vector<int> order = tree.postorder();
    fitch_sets(tree, matrix, order);
    assign_states(tree, matrix, order);
    return result;
}

}  // namespace parsimony

}  // namespace keldo
