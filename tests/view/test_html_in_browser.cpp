#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/keldo_run.h"
#include "view/html_view.h"
#include "view/svg_view.h"
#include "view/text_escape.h"
#include "view/view_json.h"
#include "view/headless_chromium.h"
#include "view/example_view.h"
#include "view/synthetic_view.h"

using namespace keldo;

// The example's page opened in headless chromium with the network cut off. A harness page
// loads it in a frame, works it through its own controls (search box, clicks on the canvas)
// and writes what it saw as "key=value" lines into the DOM, which chromium dumps.
namespace {

// The harness script; PLAN is replaced by the nodes to work on, chosen from the model.
const char* const harness = R"html(<!DOCTYPE html>
<html><body><pre id="result">pending</pre>
<iframe id="page" src="KELDO_tree.html" style="width:1200px;height:850px;border:0"></iframe>
<script>
const plan = PLAN;
const frame = document.getElementById("page");
const lines = [];
const report = (key, value) => lines.push(key + "=" + value);
frame.addEventListener("load", () => {
  const w = frame.contentWindow, d = frame.contentDocument;
  const errors = [];
  w.addEventListener("error", (e) => errors.push(e.message));
  try {
    const view = w.keldoView;
    const canvas = d.getElementById("tree");
    const names = () => view.drawnLeaves().map((l) => l.name).join(",");
    const press = (x, y) => {
      const r = canvas.getBoundingClientRect();
      for (const type of ["mousedown", "mouseup"])
        canvas.dispatchEvent(new w.MouseEvent(type, { clientX: r.left + x, clientY: r.top + y, bubbles: true }));
    };
    report("drawn", names());
    const box = d.getElementById("search");
    box.value = plan.search;
    box.dispatchEvent(new w.Event("input"));
    report("search", view.matches().map((i) => view.nodes[i].n).join(","));
    report("search_count", d.getElementById("matches").textContent);
    box.value = "";
    box.dispatchEvent(new w.Event("input"));
    const branch = view.screenPosition(plan.branch);
    press((branch.branchStart + branch.x) / 2, branch.y);
    report("branch_details", d.getElementById("details").textContent.replace(/\s+/g, " "));
    const label = view.drawnLeaves().find((l) => l.node === plan.sample);
    press(label.x + 2, label.y);
    report("sample_details", d.getElementById("details").textContent.replace(/\s+/g, " "));
    const legend = d.getElementById("legend");
    report("legend", legend.hidden ? "(hidden)" : legend.textContent);
    const clade = view.screenPosition(plan.clade);
    press(clade.x, clade.y);
    report("collapsed", view.isCollapsed(plan.clade));
    report("after_collapse", names());
    const again = view.screenPosition(plan.clade);
    press(again.x, again.y);
    report("after_expand", names());
  } catch (e) {
    errors.push(String(e && e.stack || e));
  }
  report("errors", errors.join(" | "));
  document.getElementById("result").textContent = lines.join("\n");
});
</script></body></html>
)html";

std::map<std::string, std::string> results_in(const std::string& dom) {
    std::map<std::string, std::string> results;
    const size_t start = dom.find("<pre id=\"result\">");
    const size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) return results;
    std::string text = dom.substr(start + 17, end - start - 17);
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(at, eol - at);
        const size_t equals = line.find('=');
        if (equals != std::string::npos) results[line.substr(0, equals)] = line.substr(equals + 1);
        at = eol + 1;
    }
    return results;
}

std::set<std::string> split(const std::string& list) {
    std::set<std::string> items;
    for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) items.insert(list.substr(at, comma - at));
        at = comma + 1;
    }
    return items;
}

// The first inner node (other than the root) whose branch carries mutations, and the names of
// the samples below a node.
int inner_node_with_mutations(const TreeView& view, const std::vector<std::vector<int>>& children) {
    for (size_t i = 1; i < view.nodes.size(); ++i)
        if (!children[i].empty() && view.nodes[i].mutations.size() >= 2) return static_cast<int>(i);
    return -1;
}

std::set<std::string> samples_below(const TreeView& view, int node) {
    std::set<std::string> names;
    for (size_t i = node; i < view.nodes.size(); ++i) {
        if (i != static_cast<size_t>(node)) {
            int p = view.nodes[i].parent;
            while (p > node) p = view.nodes[p].parent;
            if (p != node) break;  // pre-order: the clade has ended
        }
        if (view.nodes[i].is_sample) names.insert(view.nodes[i].name);
    }
    return names;
}

struct Plan {
    std::string search;
    int branch;   // an inner node whose branch is clicked, then its node (collapse, expand)
    int sample;   // a sample whose label is clicked
};

// Works the page KELDO_tree.html in `dir` through the harness, which it writes beside it.
std::map<std::string, std::string> run_harness(const ScratchDir& dir, const Plan& plan) {
    std::string page = harness;
    page.replace(page.find("PLAN"), 4,
                 "{\"search\":" + json_string(plan.search) + ",\"branch\":" + std::to_string(plan.branch) +
                     ",\"clade\":" + std::to_string(plan.branch) + ",\"sample\":" + std::to_string(plan.sample) + "}");
    dir.write("harness.html", page);
    const auto run = headless_chromium::run(dir.at("harness.html"), {"--dump-dom"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto results = results_in(run.out);
    EXPECT_FALSE(results.empty()) << "the harness wrote no results:\n" << run.out << run.err;
    EXPECT_EQ(results["errors"], "");
    for (const std::string& line : headless_chromium::console_lines(run.err)) ADD_FAILURE() << "console: " << line;
    return results;
}

std::set<std::string> sample_names(const TreeView& view) {
    std::set<std::string> samples;
    for (const ViewNode& node : view.nodes)
        if (node.is_sample) samples.insert(node.name);
    return samples;
}

int node_named(const TreeView& view, const std::string& name) {
    for (size_t i = 0; i < view.nodes.size(); ++i)
        if (view.nodes[i].name == name || view.nodes[i].haplogroup == name) return static_cast<int>(i);
    return -1;
}

// Drawn leaves, branch details and collapsing, checked against the model.
void expect_tree_interactions(const TreeView& view, const Plan& plan, std::map<std::string, std::string>& results) {
    const std::set<std::string> samples = sample_names(view);
    const std::string drawn = results["drawn"];
    EXPECT_EQ(split(drawn), samples);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), ',') + 1, static_cast<long>(samples.size())) << drawn;

    for (const std::string& mutation : view.nodes[plan.branch].mutations)
        EXPECT_NE(results["branch_details"].find(mutation), std::string::npos) << mutation << " not in "
                                                                               << results["branch_details"];
    EXPECT_NE(results["sample_details"].find(view.nodes[plan.sample].name), std::string::npos)
        << results["sample_details"];

    const std::set<std::string> clade = samples_below(view, plan.branch);
    ASSERT_GE(clade.size(), 2u);
    EXPECT_EQ(results["collapsed"], "true");
    std::set<std::string> after = split(results["after_collapse"]);
    for (const std::string& name : clade) EXPECT_EQ(after.count(name), 0u) << name << " still drawn";
    EXPECT_EQ(after.size(), samples.size() - clade.size() + 1);  // the clade's row remains
    EXPECT_EQ(split(results["after_expand"]), samples);
}

// The bundled example run through keldo with its pictures of the built tree, once for the
// tests below.
class ExampleRunPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new ScratchDir();
        const std::string examples = std::string(KELDO_SOURCE_DIR) + "/examples/";
        const auto run = keldo_run::run_keldo(*run_, {"--no-optimize", "--html", "--svg", "--samples", "f", examples + "global-genbank-45.fasta",
                                                      examples + "rCRS.fasta", examples + "RSRS.fasta"});
        status_ = run.status;
        err_ = run.err;
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << err_; }

    static const ScratchDir& run() { return *run_; }

private:
    static inline ScratchDir* run_ = nullptr;
    static inline int status_ = -1;
    static inline std::string err_;
};

// keldo's page is the example's model, drawn, searched, clicked and collapsed by its names.
TEST_F(ExampleRunPictures, PageDrawsSearchesShowsDetailsAndCollapses) {
    if (!headless_chromium::available()) GTEST_SKIP() << "chromium is not installed; the browser test needs it";
    const TreeView view = example_classified_view();
    std::ostringstream expected;
    write_html_view(view, expected);
    ASSERT_TRUE(read_whole_file(run().at("KELDO_tree.html")) == expected.str()) << "keldo's page is not the example's model";
    const Plan plan{"km986608", inner_node_with_mutations(view, children_of(view)), node_named(view, "FJ713601.1")};
    ASSERT_GE(plan.branch, 0);
    ASSERT_GE(plan.sample, 0);
    auto results = run_harness(run(), plan);
    expect_tree_interactions(view, plan, results);
    EXPECT_EQ(results["search"], "KM986608.1");
    EXPECT_EQ(results["search_count"], "1 match");
    EXPECT_NE(results["legend"].find("L3"), std::string::npos);  // clades coloured by top-level haplogroup
}

// keldo-tree draws the same pictures from the tree file, given the run's samples table.
TEST_F(ExampleRunPictures, KeldoTreeWithNamesDrawsTheSamePictures) {
    ScratchDir again;
    const auto run_tree = keldo_run::run_shell(
        again, keldo_run::program_command(KELDO_TREE_BINARY, {"--no-optimize", "--html", "--svg", "--names", run().at("KELDO_samples.tsv"),
                                                              run().at("KELDO_tree.txt"), "."}));
    ASSERT_EQ(run_tree.status, 0) << run_tree.err;
    for (const char* file : {"KELDO_tree.html", "KELDO_tree.svg"})
        EXPECT_TRUE(read_whole_file(again.at(file)) == read_whole_file(run().at(file))) << file << " differs";
}

// With haplogroups: the search finds a clade's samples by its label, the legend lists the
// top-level groups and a sample's details show what the classifier reported.
TEST(HtmlViewInBrowser, LabelledTreeSearchesByHaplogroupAndShowsSampleDetails) {
    if (!headless_chromium::available()) GTEST_SKIP() << "chromium is not installed; the browser test needs it";
    TreeView view = synthetic_view(3, 3);
    const int sample = node_named(view, "s4");
    SampleDetails& details = *view.nodes[sample].details;
    details.score = 0.93;
    details.private_mutations = {"T16519C", "A3107d"};
    details.missing_ranges = {"16182-16193"};
    const Plan plan{"b2", node_named(view, "B"), sample};
    ScratchDir dir;
    write_html_view(view, dir.at("KELDO_tree.html"));
    auto results = run_harness(dir, plan);
    expect_tree_interactions(view, plan, results);
    const std::set<std::string> b2 = samples_below(view, node_named(view, "B2"));
    EXPECT_EQ(split(results["search"]), b2);
    EXPECT_EQ(results["search_count"], "3 matches");
    EXPECT_EQ(results["legend"], "CAB");  // phylogenetic order: C under M, A under N, B under R
    for (const char* shown : {"s4", "A2", "0.93", "T16519C", "A3107d", "16182-16193"})
        EXPECT_NE(results["sample_details"].find(shown), std::string::npos) << shown << " not in "
                                                                             << results["sample_details"];
}

// Chromium draws keldo's page and figure; the screenshots stay as test artifacts.
TEST_F(ExampleRunPictures, ScreenshotsOfThePageAndFigureAreSaved) {
    if (!headless_chromium::available()) GTEST_SKIP() << "chromium is not installed; the browser test needs it";
    const std::filesystem::path artifacts = std::filesystem::current_path() / "test-artifacts";
    std::filesystem::create_directories(artifacts);
    for (const char* file : {"KELDO_tree.html", "KELDO_tree.svg"}) {
        const std::string shot = (artifacts / (std::string(file) + ".png")).string();
        std::filesystem::remove(shot);
        const auto run = headless_chromium::run(ExampleRunPictures::run().at(file), {"--screenshot=" + shot});
        ASSERT_EQ(run.status, 0) << file << "\n" << run.err;
        ASSERT_TRUE(std::filesystem::exists(shot)) << file << "\n" << run.err;
        EXPECT_GT(std::filesystem::file_size(shot), 10000u) << file;
        for (const std::string& line : headless_chromium::console_lines(run.err)) ADD_FAILURE() << file << ": " << line;
    }
}

}  // namespace
