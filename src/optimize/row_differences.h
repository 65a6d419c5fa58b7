#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "optimize/state_code.h"

namespace keldo {

namespace parsimony {

// Every sequence's aligned row, held as the letters where it differs from the root
// sequence's row, column by column. At 50,000 simulated genomes a genome differs from the
// root in a few hundred of 17,600 columns: the rows themselves took 880 MB, and reading them
// whole for every column was most of the optimisation's time after the search.
class RowDifferences {
public:
    // One sequence's letter where it differs from the root's.
    struct Letter {
        int sequence;
        char letter;
    };

    RowDifferences() = default;
    // `read_row(id, out)` writes the aligned row of sequence `id` (`width` letters and a
    // zero) into `out`. Each row is read twice, to count and then to copy its differences, and never kept.
    RowDifferences(int width, int sequences, int root_id, const std::function<void(int id, char* out)>& read_row);
    // From rows held in memory, all of the same length.
    RowDifferences(const std::vector<std::string>& rows, int root_id);

    int width() const { return static_cast<int>(root_row_.size()); }
    int sequences() const { return static_cast<int>(first_.size()); }
    const std::string& root_row() const { return root_row_; }
    // The sequences that differ from the root in `column`, by increasing id.
    std::span<const Letter> column(int column) const {
        const auto c = static_cast<std::size_t>(column);
        return {letters_.data() + starts_[c], letters_.data() + starts_[c + 1]};
    }
    // Whether `column` lies within the sequence's letters: the gaps before its first letter and
    // after its last one (a partial genome) are missing data, not gaps.
    bool within(int sequence, int column) const {
        const auto id = static_cast<std::size_t>(sequence);
        return column >= first_[id] && column <= last_[id];
    }
    // The sequences with gaps before their first letter or after their last one.
    const std::vector<int>& partial_rows() const { return partial_; }
    // The state of a letter as the search counts it (substitutions only: every gap missing),
    // and as the changes per branch count it (gaps within the sequence a state).
    static StateSet search_state(char letter) {
        const StateSet state = state_of(letter);
        return state == gap_state ? missing : state;
    }
    StateSet frame_state(int sequence, char letter, int column) const {
        return within(sequence, column) ? state_of(letter) : missing;
    }

private:
    std::string root_row_;
    std::vector<std::size_t> starts_;  // per column, where its letters begin; one more at the end
    std::vector<Letter> letters_;
    std::vector<int> first_;  // per sequence: its first and last letter that is not a gap
    std::vector<int> last_;
    std::vector<int> partial_;
};

}  // namespace parsimony

}  // namespace keldo
