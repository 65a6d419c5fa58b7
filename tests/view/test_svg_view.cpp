#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/keldo_run.h"
#include "support/occurrences.h"
#include "support/scratch_dir.h"
#include "view/example_view.h"
#include "view/svg_view.h"
#include "view/synthetic_view.h"
#include "view/tree_layout.h"

using namespace keldo;

namespace {

// The example's figure and one with hostile names both parse as XML and render.
TEST(SvgView, FiguresAreWellFormedXmlAndRender) {
    if (!keldo_run::command_works("command -v xmllint && command -v rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert is not installed";
    ScratchDir dir;
    const TreeView example = example_view();
    write_svg_view(example, dir.at("example.svg"));
    TreeView hostile = synthetic_view(2, 2);
    hostile.title = "a < b & \"c\" \x01 \xC3\xA9";
    hostile.nodes.back().name = "]]></text><!-- \xFF";
    hostile.nodes[1].haplogroup = "L3'4";
    write_svg_view(hostile, dir.at("hostile.svg"));
    for (const char* file : {"example.svg", "hostile.svg"}) {
        const std::string svg = keldo_run::shell_quoted(dir.at(file));
        EXPECT_TRUE(keldo_run::command_works("xmllint --noout " + svg)) << file;
        EXPECT_TRUE(keldo_run::command_works("rsvg-convert -o " + keldo_run::shell_quoted(dir.at(std::string(file) + ".png")) + " " + svg))
            << file;
    }
    const std::string text = read_whole_file(dir.at("example.svg"));
    for (const ViewNode& node : example.nodes) {
        if (node.is_sample) {
            EXPECT_EQ(occurrences(text, ">" + node.name + "</text>"), 1u) << node.name;
        }
    }
    EXPECT_NE(text.find("20 mutation events</text>"), std::string::npos);
    EXPECT_EQ(text.find("<rect x="), std::string::npos);  // no haplogroups, no legend
}

// A branch shows its support and the age of the clade it leads to on hover, either alone or
// both; a weak support is drawn faint whatever else the branch shows.
TEST(SvgView, BranchesShowTheirSupportAndCladeAgeOnHover) {
    const struct {
        std::optional<double> support;
        std::optional<AgeEstimate> age;
        const char* marks;
    } cases[] = {
        {0.95, std::nullopt, "\"><title>support 0.95</title></path>"},
        {std::nullopt, AgeEstimate{61234, 50000, 72456}, "\"><title>age 61.2 ky (50.0-72.5)</title></path>"},
        {0.5, AgeEstimate{61234, 50000, 72456},
         "\" stroke-opacity=\"0.35\"><title>support 0.50, age 61.2 ky (50.0-72.5)</title></path>"},
    };
    for (const auto& c : cases) {
        TreeView view = synthetic_view(2, 2);
        view.nodes[1].support = c.support;
        view.nodes[1].age = c.age;
        std::ostringstream out;
        write_svg_view(view, out);
        EXPECT_EQ(occurrences(out.str(), c.marks), 1u) << c.marks << "\n" << out.str();
        EXPECT_EQ(occurrences(out.str(), "<title>"), 1u);
    }
}

// Collapsing never exceeds the row limit when the labels allow it, opens the largest clades
// first, and every leaf stays accounted for in exactly one row.
TEST(SvgView, CollapsingToHaplogroupsRespectsTheRowLimit) {
    const TreeView view = synthetic_view(3, 4);  // 81 leaves; 3 clades A-C with 3 sub-clades each
    const struct {
        int max_rows;
        int expected_rows;
    } cases[] = {{1, 3}, {3, 3}, {8, 7}, {9, 9}, {30, 25}, {33, 33}, {81, 81}, {1000, 81}};
    for (const auto& c : cases) {
        const auto collapsed = collapse_to_haplogroups(view, c.max_rows);
        const TreeLayout layout = layout_tree(view, collapsed);
        EXPECT_EQ(layout.rows, c.expected_rows) << "limit " << c.max_rows;
        int leaves = 0;
        for (size_t i = 0; i < view.nodes.size(); ++i)
            if (layout.shown[i] && (layout.children[i].empty() || collapsed[i])) leaves += layout.leaves[i];
        EXPECT_EQ(leaves, 81) << "limit " << c.max_rows;
    }
    std::ostringstream out;
    write_svg_view(view, out, SvgOptions{.collapse_to_rows = 9});
    EXPECT_NE(out.str().find(">A1 (9)</text>"), std::string::npos);
    EXPECT_EQ(out.str().find(">s0</text>"), std::string::npos);
    EXPECT_EQ(occurrences(out.str(), "<rect x="), 3u);  // legend: A, B, C
}

// Ages for drawing against time: dated clades at their age (never older than their parent),
// samples at 0, the root sequence at the root, an undated node between its parent and the
// oldest dated clade below it; an undated root above its oldest dated clade.
TEST(SvgView, TimeAxisPlacesNodesByAge) {
    auto node = [](int parent, int length, std::optional<double> age, bool sample) {
        ViewNode n;
        n.parent = parent;
        n.length = length;
        n.is_sample = sample;
        if (age) n.age = AgeEstimate{*age, *age * 0.8, *age * 1.2};
        return n;
    };
    TreeView view;
    view.nodes = {node(-1, 0, 100000, false), node(0, 0, {}, true),    node(0, 2, {}, false), node(2, 2, 40000, false),
                  node(3, 3, {}, true),       node(3, 1, {}, true),    node(2, 4, {}, true),  node(0, 1, 120000, false),
                  node(7, 2, {}, true),       node(7, 0, {}, true)};
    const std::vector<double> ages = ages_for_drawing(view);
    // Node 2: 40,000 plus 5/7 of the 60,000 above it (5 events down to its deepest leaf, 2 up).
    const std::vector<double> expected = {100000, 100000, 40000 + 60000.0 * 5 / 7, 40000, 0, 0, 0, 100000, 0, 0};
    ASSERT_EQ(ages.size(), expected.size());
    for (size_t i = 0; i < ages.size(); ++i) EXPECT_NEAR(ages[i], expected[i], 1e-6) << "node " << i;

    std::ostringstream timed, plain;
    write_svg_view(view, timed, SvgOptions{.time_axis = true});
    write_svg_view(view, plain);
    EXPECT_NE(timed.str().find(">thousand years ago</text>"), std::string::npos);
    EXPECT_EQ(timed.str().find("mutation events</text>"), std::string::npos);
    EXPECT_EQ(plain.str().find("thousand years"), std::string::npos);

    TreeView undated_root;
    undated_root.nodes = {node(-1, 0, {}, false), node(0, 2, 30000, false), node(1, 3, {}, true), node(1, 1, {}, true),
                          node(0, 5, {}, true)};
    EXPECT_NEAR(ages_for_drawing(undated_root)[0], 30000.0 * (1 + 2.0 / 3), 1e-6);
    EXPECT_TRUE(ages_for_drawing(synthetic_view(2, 2)).empty());
}

}  // namespace
