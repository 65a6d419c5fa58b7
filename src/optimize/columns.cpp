#include "optimize/columns.h"

#include <array>

namespace keldo {

namespace parsimony {

namespace {

int state_index(StateSet single) {
    int index = 0;
    while ((single >> index) != 1) ++index;
    return index;
}

}  // namespace

ColumnChoice choose_columns(const RowDifferences& rows) {
    ColumnChoice choice;
    for (int c = 0; c < rows.width(); ++c) {
        std::array<int, 5> counts{};
        const auto differing = rows.column(c);
        // The rows not listed hold the root's letter.
        const StateSet usual = RowDifferences::search_state(rows.root_row()[static_cast<std::size_t>(c)]);
        if (usual != missing) counts[state_index(usual)] += rows.sequences() - static_cast<int>(differing.size());
        for (const RowDifferences::Letter& leaf : differing) {
            const StateSet state = RowDifferences::search_state(leaf.letter);
            if (state != missing) ++counts[state_index(state)];
        }
        int present = 0;
        int shared = 0;
        for (int count : counts) {
            present += count > 0;
            shared += count > 1;
        }
        if (shared >= 2) choice.informative.push_back(c);
        else if (present > 1) choice.constant_changes += present - 1;
    }
    return choice;
}

}  // namespace parsimony

}  // namespace keldo
