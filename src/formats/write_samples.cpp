#include <cctype>

#include "formats/tsv_field.h"
#include "formats/writers.h"

namespace {

struct LetterCounts {
    long length = 0;
    long n = 0;
    long other = 0;
};

LetterCounts count_letters(std::string_view row) {
    LetterCounts counts;
    for (char c : row) {
        if (c == '-') continue;
        ++counts.length;
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'N') ++counts.n;
        else if (u != 'A' && u != 'C' && u != 'G' && u != 'T') ++counts.other;
    }
    return counts;
}

}  // namespace

void write_samples_tsv(const RunTree& tree, std::ostream& out) {
    std::vector<LetterCounts> counts(tree.samples.size());
    for_each_row(tree, [&](int node, std::string_view row) {
        const int input = tree.nodes[node].input;
        if (input >= 0 && input < static_cast<int>(counts.size())) counts[input] = count_letters(row);
    });
    out << "index\tname\theader\trole\tsource\tlength\tN\tother_non_ACGT\n";
    for (int i = 0; i < static_cast<int>(tree.samples.size()); ++i) {
        const RunSample& s = tree.samples[i];
        out << i << '\t' << tsv_field(s.name) << '\t' << tsv_field(s.header) << '\t' << role_name(tree.role(i)) << '\t'
            << tsv_field(s.source) << '\t' << counts[i].length << '\t' << counts[i].n << '\t' << counts[i].other << '\n';
    }
}
