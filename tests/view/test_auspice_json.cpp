#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/occurrences.h"
#include "view/auspice_json.h"
#include "view/synthetic_view.h"

using namespace keldo;

// The Auspice dataset's text, checked for what the viewer keys on; tests/view/browser
// renders real runs' datasets in Auspice itself.
namespace {

std::string auspice_text(const TreeView& view, int genome_length = 16569) {
    std::ostringstream out;
    write_auspice_json(view, genome_length, out);
    return out.str();
}

std::vector<std::string> names_in(const std::string& text) {
    std::vector<std::string> names;
    const std::regex name("\\{\"name\":\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// Every node once, under a unique name (an inner node's name steps aside for a sample that
// holds it), its distance from the root in events, its branch's changes as the model has
// them; the haplogroup colourings list only the groups with a colour.
TEST(AuspiceJson, NodesKeepNamesDistancesChangesAndColourings) {
    TreeView view = synthetic_view(3, 3);
    view.nodes[5].name = "node1";                // a sample named like an inner node
    view.nodes[1].top_haplogroup = "L2'3'4'6";  // a joined clade: no colour of its own
    const std::string text = auspice_text(view, 16569);

    const std::vector<std::string> names = names_in(text);
    ASSERT_EQ(names.size(), view.nodes.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names[5], "node1");
    EXPECT_EQ(names[1], "node1_");

    // s0 hangs below nodes 1 and 2: lengths 2, 3 and 1 in the synthetic tree.
    const ViewNode& s0 = view.nodes[3];
    ASSERT_EQ(s0.name, "s0");
    const int div = view.nodes[1].length + view.nodes[2].length + s0.length;
    EXPECT_NE(text.find("{\"name\":\"s0\",\"node_attrs\":{\"div\":" + std::to_string(div) + ","), std::string::npos);
    EXPECT_NE(text.find("\"mutations\":{\"nuc\":[\"A103G\"]}"), std::string::npos);

    EXPECT_NE(text.find("\"version\":\"v2\""), std::string::npos);
    EXPECT_NE(text.find("\"genome_annotations\":{\"nuc\":{\"start\":1,\"end\":16569,"), std::string::npos);
    EXPECT_NE(text.find("\"scale\":[[\"C\",\"#44AA99\"],[\"A\",\"#EE7733\"],[\"B\",\"#EE3377\"]]"), std::string::npos);
    EXPECT_EQ(text.find("{\"value\":\"L2'3'4'6\"}"), std::string::npos);
    EXPECT_EQ(text.find("support"), std::string::npos);  // no colouring for what the model lacks
    EXPECT_EQ(occurrences(text, "{"), occurrences(text, "}"));
    EXPECT_EQ(occurrences(text, "["), occurrences(text, "]"));
}

TEST(AuspiceJson, SupportBecomesAColouringWhereTheModelHasIt) {
    TreeView view = synthetic_view(2, 2);
    view.nodes[1].support = 0.25;
    const std::string text = auspice_text(view);
    EXPECT_NE(text.find("{\"key\":\"support\",\"title\":\"Branch support\",\"type\":\"continuous\"}"), std::string::npos);
    EXPECT_NE(text.find("\"support\":{\"value\":0.25}"), std::string::npos);
    EXPECT_EQ(occurrences(text, "\"support\":{\"value\""), 1u);
}

// A dated clade's age is a continuous colouring with its 95% interval as confidence, which
// Auspice shows on hover; undated nodes carry none.
TEST(AuspiceJson, AgesBecomeAColouringWithTheirInterval) {
    TreeView view = synthetic_view(2, 2);
    EXPECT_EQ(auspice_text(view).find("age"), std::string::npos);
    view.nodes[1].age = AgeEstimate{61234.4, 50000.6, 72000.2};
    const std::string text = auspice_text(view);
    EXPECT_NE(text.find("{\"key\":\"age\",\"title\":\"Clade age (years)\",\"type\":\"continuous\"}"), std::string::npos);
    EXPECT_NE(text.find("\"age\":{\"value\":61234,\"confidence\":[50001,72000]}"), std::string::npos) << text;
    EXPECT_EQ(occurrences(text, "\"age\":{\"value\""), 1u);
}

// A caterpillar deeper than any call stack: nested objects are closed in order, without
// recursion.
TEST(AuspiceJson, DeepTreesAreWrittenWhole) {
    TreeView view;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        ViewNode node;
        node.parent = i - 1;
        node.length = i == 0 ? 0 : 1;
        view.nodes.push_back(node);
    }
    view.nodes.back().is_sample = true;
    view.nodes.back().name = "tip";
    const std::string text = auspice_text(view);
    EXPECT_NE(text.find("{\"name\":\"tip\",\"node_attrs\":{\"div\":" + std::to_string(depth - 1) + "}"), std::string::npos);
    EXPECT_EQ(occurrences(text, "{"), occurrences(text, "}"));
    EXPECT_EQ(text.substr(text.size() - 6), "]}]}}\n");
}

}  // namespace
