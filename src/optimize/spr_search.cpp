#include "optimize/spr_search.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace parsimony {

namespace {

// Two cells share no state: a change on the branch between them.
bool differ(StateSet a, StateSet b) { return (a & b) == 0; }

// The state of an inner node placed between `a` and `b` with `x` hanging from it that
// costs fewest changes on its three branches; ties go to `b`'s state, then the lowest.
StateSet median_state(StateSet a, StateSet b, StateSet x) {
    const StateSet common = a & b;
    if (common != 0) return lowest_state((common & x) != 0 ? common & x : common);
    if ((x & b) != 0) return lowest_state(x & b);
    if ((x & a) != 0) return lowest_state(x & a);
    return lowest_state(b);
}

struct Move {
    long gain = 0;
    int target = -1;  // the lower end of the branch to regraft on
};

class SprSearch {
public:
    SprSearch(ParsimonyTree& tree, StateMatrix& matrix)
        : tree_(tree), matrix_(matrix), changed_(tree.size()), mismatch_(matrix.width) {}

    // Fresh most parsimonious states and the changed columns of every branch.
    void infer_states() {
        const std::vector<int> order = tree_.postorder();
        fitch_sets(tree_, matrix_, order);
        assign_states(tree_, matrix_, order);
        for (int node : order) list_changes(node);
    }

    Move best_move(int pruned);
    void apply(int pruned, int target);

private:
    void list_changes(int node) {
        std::vector<int>& list = changed_[node];
        list.clear();
        const StateSet* own = matrix_.of(node);
        const StateSet* up = matrix_.of(tree_.parent[node]);
        for (int k = 0; k < matrix_.width; ++k)
            if (differ(own[k], up[k])) list.push_back(k);
    }

    // The columns that change along the branch between neighbours v and w.
    const std::vector<int>& branch(int v, int w) const { return tree_.parent[v] == w ? changed_[v] : changed_[w]; }

    // Moves the walk onto a node with states `to`: only the columns of the crossed branch
    // can change whether the pruned subtree's state differs.
    void cross(const std::vector<int>& columns, const StateSet* to) {
        for (int k : columns) {
            const std::uint8_t now = differ(pruned_states_[k], to[k]);
            mismatches_ += static_cast<long>(now) - mismatch_[k];
            mismatch_[k] = now;
        }
    }

    // Regrafting on the branch from the walk's node to `w` costs the columns where the
    // pruned state differs from both ends.
    long regraft_cost(const std::vector<int>& columns, const StateSet* w_states) const {
        long lost = 0;
        for (int k : columns) lost += mismatch_[k] && !differ(pruned_states_[k], w_states[k]);
        return mismatches_ - lost;
    }

    void walk(int start, int from, Move& best, long saving);

    ParsimonyTree& tree_;
    StateMatrix& matrix_;
    std::vector<std::vector<int>> changed_;  // per node: columns changed on the branch above it
    std::vector<std::uint8_t> mismatch_;     // per column: pruned state differs from the walk's node
    long mismatches_ = 0;
    const StateSet* pruned_states_ = nullptr;
};

struct Frame {
    int node;
    int from;
    int next;  // the neighbour to look at next: 0 left, 1 right, 2 parent
};

void SprSearch::walk(int start, int from, Move& best, long saving) {
    std::vector<Frame> stack{{start, from, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == 3) {
            const int node = frame.node;
            const int came_from = frame.from;
            stack.pop_back();
            if (!stack.empty()) cross(branch(node, came_from), matrix_.of(came_from));
            continue;
        }
        const int v = frame.node;
        const int which = frame.next++;
        const int w = which == 0 ? tree_.left[v] : which == 1 ? tree_.right[v] : tree_.parent[v];
        if (w < 0 || w == frame.from) continue;
        const std::vector<int>& columns = branch(v, w);
        const long cost = regraft_cost(columns, matrix_.of(w));
        if (saving - cost > best.gain) best = {saving - cost, tree_.parent[v] == w ? v : w};
        if (w != 0 && !tree_.is_leaf(w)) {
            cross(columns, matrix_.of(w));
            stack.push_back({w, v, 0});
        }
    }
}

Move SprSearch::best_move(int pruned) {
    Move best;
    const int p = tree_.parent[pruned];
    if (pruned == 0 || p <= 0) return best;
    const int q = tree_.sibling(pruned);
    const int g = tree_.parent[p];
    const StateSet* xq = matrix_.of(q);
    const StateSet* xp = matrix_.of(p);
    const StateSet* xg = matrix_.of(g);
    long joined = 0;  // changes on the branch q-g that replaces p
    for (int k : changed_[q]) joined += differ(xq[k], xg[k]);
    for (int k : changed_[p]) joined += !differ(xq[k], xp[k]) && differ(xq[k], xg[k]);
    const long saving = static_cast<long>(changed_[pruned].size() + changed_[p].size() + changed_[q].size()) - joined;
    if (saving <= 0) return best;

    pruned_states_ = matrix_.of(pruned);
    mismatches_ = 0;
    for (int k = 0; k < matrix_.width; ++k) {
        mismatch_[k] = differ(pruned_states_[k], xp[k]);
        mismatches_ += mismatch_[k];
    }
    // The branches p-q and p-g become the one branch q-g, the subtree's own place.
    if (!tree_.is_leaf(q)) {
        cross(changed_[q], xq);
        walk(q, p, best, saving);
        cross(changed_[q], xp);
    }
    if (g != 0) {
        cross(changed_[p], xg);
        walk(g, p, best, saving);
    }
    return best;
}

void SprSearch::apply(int pruned, int target) {
    const int p = tree_.parent[pruned];
    const int q = tree_.sibling(pruned);
    const int g = tree_.parent[p];
    tree_.replace_child(g, p, q);
    const int above = tree_.parent[target];
    tree_.replace_child(above, target, p);
    if (tree_.left[p] == pruned) tree_.right[p] = target;
    else tree_.left[p] = target;
    tree_.parent[target] = p;

    StateSet* xp = matrix_.of(p);
    const StateSet* below = matrix_.of(target);
    const StateSet* up = matrix_.of(above);
    const StateSet* x = matrix_.of(pruned);
    for (int k = 0; k < matrix_.width; ++k) xp[k] = median_state(below[k], up[k], x[k]);
    for (int node : {p, q, pruned, target}) list_changes(node);
}

}  // namespace

SearchResult spr_search(ParsimonyTree& tree, StateMatrix& matrix, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    SearchResult result;
    SprSearch search(tree, matrix);
    search.infer_states();
    while (!result.out_of_time) {
        long moves = 0;
        for (int node = 1; node < tree.size(); ++node) {
            if (clock::now() >= deadline) {
                result.out_of_time = true;
                break;
            }
            const Move move = search.best_move(node);
            if (move.gain <= 0) continue;
            search.apply(node, move.target);
            ++moves;
        }
        ++result.rounds;
        result.moves += moves;
        search.infer_states();
        if (moves == 0) break;
    }
    return result;
}

}  // namespace parsimony
