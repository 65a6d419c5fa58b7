#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/reference_rows.h"
#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "formats/sample_quality.h"
#include "haplogroups/bundled_phylotree.h"
#include "platform/error.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

char ambiguity_code(char a, char b) {
    static const std::map<std::string, char> codes = {{"AG", 'R'}, {"CT", 'Y'}, {"GT", 'K'},
                                                      {"AC", 'M'}, {"CG", 'S'}, {"AT", 'W'}};
    std::string pair{std::min(a, b), std::max(a, b)};
    return codes.at(pair);
}

// The substitutions PhyloTree expects of a haplogroup, as (position, letter).
std::vector<std::pair<int, char>> expected_substitutions(const char* haplogroup) {
    const Phylotree& tree = bundled_phylotree();
    std::vector<std::pair<int, char>> out;
    for (const std::string& item : tree.expected(*tree.find(haplogroup))) {
        const char last = item.back();
        if (item.find_first_not_of("0123456789") == item.size() - 1 && std::string("ACGT").find(last) != std::string::npos)
            out.push_back({std::stoi(item), last});
    }
    return out;
}

// rCRS as reference and root; every sample hangs on the root with the given markers.
RunTree star_over_rcrs(const std::vector<std::vector<RunMarker>>& samples) {
    RunTree tree;
    tree.root_row = rcrs_letters();
    for (int column = 0; column < tree.columns(); ++column) {
        tree.ref_pos.push_back(column + 1);
        tree.ref_ins.push_back(0);
    }
    const int n = static_cast<int>(samples.size());
    tree.reference = n;
    tree.root = n + 1;
    for (int i = 0; i < n + 2; ++i) tree.samples.push_back({"s" + std::to_string(i), "s" + std::to_string(i), "q.fasta"});
    tree.nodes.push_back({-1, n + 1, "node0", 0, {}});
    tree.node_of_input.assign(n + 2, -1);
    tree.node_of_input[n + 1] = 0;
    for (int i = 0; i <= n; ++i) {
        tree.node_of_input[i] = static_cast<int>(tree.nodes.size());
        const std::vector<RunMarker> markers = i < n ? samples[i] : std::vector<RunMarker>{};
        tree.nodes.push_back({0, i, "node" + std::to_string(i + 1), static_cast<int>(markers.size()), markers});
    }
    return tree;
}

RunQuality checked(const RunTree& tree, const std::vector<std::string>& alignment_flags = {}) {
    RunProfiles profiles(tree);
    return check_samples(tree, profiles, classify_run(tree, profiles), alignment_flags);
}

}  // namespace

// An rCRS genome (H2a2a1) mixed with L2a1 at every position where they differ; the first half
// of rCRS joined to the second half of L2a1; L2a1 itself; rCRS with H1's 3010A.
TEST(SampleQuality, MixtureAndRecombinantAreFlaggedAndPlainGenomesNot) {
    const std::string rcrs = rcrs_letters();
    std::vector<RunMarker> mixed, recombined, l2;
    for (const auto& [position, letter] : expected_substitutions("L2a1")) {
        const char from = rcrs[position - 1];
        if (from == letter) continue;
        mixed.push_back({position - 1, from, ambiguity_code(from, letter)});
        if (position > static_cast<int>(rcrs.size()) / 2) recombined.push_back({position - 1, from, letter});
        l2.push_back({position - 1, from, letter});
    }
    const RunTree tree = star_over_rcrs({mixed, recombined, l2, {{3009, 'G', 'A'}}});
    const RunQuality quality = checked(tree);
    ASSERT_EQ(quality.samples.size(), 4u);
    const SampleQuality& mixture = quality.samples[0];
    EXPECT_TRUE(mixture.mixture);
    EXPECT_EQ(mixture.major, "H2a2a1");
    EXPECT_EQ(mixture.minor.substr(0, 2), "L2") << mixture.minor;
    EXPECT_GT(mixture.ambiguous, 20);
    const SampleQuality& recombinant = quality.samples[1];
    EXPECT_TRUE(recombinant.recombinant);
    EXPECT_FALSE(recombinant.mixture);
    EXPECT_FALSE(recombinant.foreign_region.empty());
    for (int plain : {2, 3}) {
        EXPECT_FALSE(quality.samples[plain].flagged()) << plain;
        EXPECT_EQ(quality.samples[plain].ambiguous, 0);
    }
    EXPECT_EQ(quality.samples[3].haplogroup.substr(0, 2), "H1");

    std::ostringstream out;
    write_quality_tsv(tree, quality, out);
    std::istringstream lines(out.str());
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(header, "index\tsample\thaplogroup\tflags\tambiguous\tmajor\tminor\tforeign_region\tforeign_call\tprivate\t"
                      "private_limit\tcovered\tartefact_changes");
    EXPECT_EQ(first.substr(0, first.find("\t\t")), "0\ts0\t" + mixture.haplogroup + "\tmixture\t" +
                                                     std::to_string(mixture.ambiguous) + "\tH2a2a1\t" + mixture.minor);
    EXPECT_EQ(quality.summary.size(), 2u);
}

// Twelve samples of H with one private change each, one with fifteen, one covering half the
// genome: the run's own spread sets the limit.
TEST(SampleQuality, ManyPrivateChangesAndPartialSamples) {
    const std::string rcrs = rcrs_letters();
    auto change_at = [&](int position) {
        const char from = rcrs[position - 1];
        return RunMarker{position - 1, from, from == 'A' ? 'G' : from == 'G' ? 'A' : from == 'C' ? 'T' : 'C'};
    };
    std::vector<std::vector<RunMarker>> samples;
    for (int i = 0; i < 12; ++i) samples.push_back({change_at(5000 + 7 * i)});
    std::vector<RunMarker> many;
    for (int i = 0; i < 15; ++i) many.push_back(change_at(600 + 509 * i));
    samples.push_back(many);
    std::vector<RunMarker> half;
    for (int column = 4000; column < 12000; ++column) half.push_back({column, rcrs[column], 'N'});
    samples.push_back(half);
    const RunQuality quality = checked(star_over_rcrs(samples));
    ASSERT_EQ(quality.samples.size(), 14u);
    EXPECT_FALSE(quality.samples[0].many_private);
    EXPECT_TRUE(quality.samples[12].many_private) << quality.samples[12].private_changes << " > "
                                                   << quality.samples[12].private_limit;
    EXPECT_TRUE(quality.samples[13].partial);
    EXPECT_EQ(quality.samples[13].covered, static_cast<int>(rcrs.size()) - 8000);
    EXPECT_FALSE(quality.samples[13].recombinant);
}

// What the run's alignment found (a reversed, rotated or unrelated sequence) is listed with
// the other flags, so that one file names every sample that needs a look.
TEST(SampleQuality, AlignmentFindingsAreFlagsToo) {
    const std::vector<std::vector<RunMarker>> plain(3);
    const RunTree tree = star_over_rcrs(plain);
    const RunQuality quality = checked(tree, {"", "reversed", "unrelated"});
    ASSERT_EQ(quality.samples.size(), 3u);
    EXPECT_FALSE(quality.samples[0].flagged());
    EXPECT_TRUE(quality.samples[1].flagged());
    std::ostringstream out;
    write_quality_tsv(tree, quality, out);
    EXPECT_NE(out.str().find("\n1\ts1\tH2a2a1\treversed\t"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\n2\ts2\tH2a2a1\tunrelated\t"), std::string::npos) << out.str();
    EXPECT_NE(quality.summary[1].find("reversed, rotated or unrelated 2"), std::string::npos) << quality.summary[1];
}

// The artefact-prone changes at their edges: any change at the two phantom hotspots and 3107;
// indels in the five length-heteroplasmy tracts (an insertion right before a tract too), not
// substitutions there.
TEST(SampleQuality, ArtefactProneChanges) {
    for (const char* key : {"16085T", "16197A", "16182d", "16189d", "16193.1C", "302.1C", "303d", "315.1C", "456d", "463d",
                            "514d", "524d", "567.1C", "568d", "573.2C", "3107C"})
        EXPECT_TRUE(artefact_prone_change(key)) << key;
    for (const char* key : {"16084T", "16086T", "16198T", "16181d", "16194d", "302d", "316d", "455d", "464d", "513d", "525d",
                            "574.1C", "16189C", "310C", "460C", "514T", "3106T", "3108.1T", "263G"})
        EXPECT_FALSE(artefact_prone_change(key)) << key;
}

// Private changes of that kind are noted in their own column, and do not flag the sample; a
// change beside a hotspot (16086C) goes unnoted.
TEST(SampleQuality, ArtefactProneChangesAreNotedNotFlagged) {
    const std::vector<RunMarker> noted = {{3009, 'G', 'A'}, {16084, 'C', 'T'}, {16196, 'C', 'T'}, {569, 'C', '-'}};
    const RunTree tree = star_over_rcrs({noted, {{3009, 'G', 'A'}, {16086, 'T', 'C'}}});
    const RunQuality quality = checked(tree);
    ASSERT_EQ(quality.samples.size(), 2u);
    EXPECT_EQ(quality.samples[0].artefact_changes, (std::vector<std::string>{"573d", "16085T", "16197T"}));
    EXPECT_FALSE(quality.samples[0].flagged());
    EXPECT_TRUE(quality.samples[1].artefact_changes.empty());
    std::ostringstream out;
    write_quality_tsv(tree, quality, out);
    EXPECT_NE(out.str().find("\t573d 16085T 16197T\n"), std::string::npos) << out.str();
    EXPECT_NE(quality.summary[1].find("artefact-prone positions 1"), std::string::npos) << quality.summary[1];
}
