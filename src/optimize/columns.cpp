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

ColumnChoice choose_columns(const RowStates& seq_states, int width) {
    ColumnChoice choice;
    for (int c = 0; c < width; ++c) {
        std::array<int, 5> counts{};
        for (int id = 0; id < seq_states.size(); ++id) {
            const StateSet state = seq_states.at(id, c);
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
