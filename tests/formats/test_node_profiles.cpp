#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/node_profiles.h"
#include "variants/profile.h"
#include "formats/run_tree.h"
#include "formats/writers.h"

using namespace keldo;

namespace {

// A random run in pre-order: each node hangs below a node on the path to the one before it.
// Rows hold repeats (so indels can move), gaps, N and an ambiguity code; the reference is
// one of the leaves.
RunTree random_run(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    RunTree t;
    const char* motifs[] = {"CCCCCCC", "ACACAC", "GATTACA", "T", "CCCCCTCTA", "G-A", "--"};
    while (t.root_row.size() < 300) t.root_row += motifs[pick(7)];
    const int nodes = 40 + pick(40);
    std::vector<int> path;
    const char letters[] = "ACGT-NRacg";
    for (int i = 0; i < nodes; ++i) {
        RunNode node;
        if (i > 0) {
            path.resize(1 + pick(static_cast<int>(path.size())));
            node.parent = path.back();
        }
        // A branch changes a column at most once. Runs of changes next to each other make
        // indels of several letters.
        std::vector<bool> changed(t.root_row.size(), false);
        for (int m = pick(i == 0 ? 1 : 8); m > 0; --m) {
            const int column = pick(t.columns());
            for (int k = 0; k < 1 + pick(4) && column + k < t.columns() && !changed[column + k]; ++k) {
                changed[column + k] = true;
                node.markers.push_back({column + k, '?', letters[pick(m % 2 ? 5 : 10)]});
            }
        }
        node.id = "node" + std::to_string(i);
        node.input = i;
        path.push_back(i);
        t.nodes.push_back(node);
        t.samples.push_back({"s" + std::to_string(i), "", ""});
        t.node_of_input.push_back(i);
    }
    t.reference = nodes - 1;
    t.root = 0;
    return t;
}

std::string text_of(const VariantProfile& profile) {
    std::ostringstream out;
    for (const Difference& d : profile.differences) out << static_cast<int>(d.kind) << d.position << d.bases << ' ';
    for (const MissingRange& r : profile.missing) out << r.first << '-' << r.last << ' ';
    return out.str();
}

}  // namespace

// The profiles follow the changes of each branch along the walk; they must be what comparing
// each node's whole row with the reference's gives, and the letter counts of the samples
// table what counting each row gives.
TEST(NodeProfiles, FollowingTheBranchesMatchesComparingWholeRows) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const RunTree t = random_run(seed);
        const std::string reference = row_of(t, t.node_of_input[t.reference]);
        for (const IndelPlacement placement : {IndelPlacement::three_prime, IndelPlacement::five_prime}) {
            const ProfileTree profiles = node_profiles(t, placement);
            for (int node = 0; node < static_cast<int>(t.nodes.size()); ++node)
                ASSERT_EQ(text_of(profiles.profile(node)), text_of(compare_to_reference(reference, row_of(t, node), placement, phylotree_variants())))
                    << "node " << node << "\n" << reference << "\n" << row_of(t, node);
        }
        std::ostringstream table;
        write_samples_tsv(t, table);
        std::istringstream rows(table.str());
        std::string line;
        std::getline(rows, line);
        for (int node = 0; std::getline(rows, line); ++node) {
            long length = 0, n = 0, other = 0;
            for (char c : row_of(t, node)) {
                const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                length += c != '-';
                n += u == 'N';
                other += c != '-' && u != 'N' && u != 'A' && u != 'C' && u != 'G' && u != 'T';
            }
            EXPECT_TRUE(line.ends_with("\t" + std::to_string(length) + "\t" + std::to_string(n) + "\t" + std::to_string(other)))
                << line;
        }
    }
}
