#include "formats/tsv_field.h"
#include "formats/writers.h"

namespace keldo {

namespace {

struct LetterCounts {
    long length = 0;
    long n = 0;
    long other = 0;

    // Adds (sign 1) or takes away (sign -1) one letter of a row.
    void count(char c, int sign) {
        if (c == '-') return;
        length += sign;
        const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (u == 'N') n += sign;
        else if (u != 'A' && u != 'C' && u != 'G' && u != 'T') other += sign;
    }
};

// Every input's counts. The counts of the row being walked are updated from the columns that
// changed since the previous node, so each row is read in full only once, at the root.
std::vector<LetterCounts> letter_counts(const RunTree& tree) {
    std::vector<LetterCounts> counts(tree.samples.size());
    LetterCounts current;
    for_each_row_with_changes(tree, [&](int node, std::string_view row, std::span<const RunMarker> changes) {
        if (node == 0) {
            for (char c : row) current.count(c, 1);
        }
        for (const RunMarker& change : changes) {
            current.count(change.from, -1);
            current.count(change.to, 1);
        }
        const int input = tree.nodes[node].input;
        if (input >= 0 && input < static_cast<int>(counts.size())) counts[input] = current;
    });
    return counts;
}

}  // namespace

void write_samples_tsv(const RunTree& tree, std::ostream& out) {
    const std::vector<LetterCounts> counts = letter_counts(tree);
    out << "index\tname\theader\trole\tsource\tlength\tN\tother_non_ACGT\n";
    for (int i = 0; i < static_cast<int>(tree.samples.size()); ++i) {
        const RunSample& s = tree.samples[i];
        out << i << '\t' << tsv_field(s.name) << '\t' << tsv_field(s.header) << '\t' << role_name(tree.role(i)) << '\t'
            << tsv_field(s.source) << '\t' << counts[i].length << '\t' << counts[i].n << '\t' << counts[i].other << '\n';
    }
}

}  // namespace keldo
