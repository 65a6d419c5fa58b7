#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/error.h"
#include "support/occurrences.h"
#include "support/scratch_dir.h"
#include "view/html_view.h"

using namespace keldo;

namespace {

TreeView small_view(const std::string& title, const std::string& name) {
    TreeView view;
    view.title = title;
    view.nodes.resize(3);
    for (int i : {1, 2}) {
        view.nodes[i].parent = 0;
        view.nodes[i].is_sample = true;
    }
    view.nodes[1].name = name;
    view.nodes[1].length = 2;
    view.nodes[1].mutations = {"A263G", "C16519T"};
    view.nodes[2].name = "plain";
    view.nodes[2].top_haplogroup = title;  // a group name is a JSON key
    return view;
}

// Hostile names and titles stay data: one data element, one script, nothing fetched.
TEST(HtmlView, PageIsSelfContainedAndNamesCannotBreakOut) {
    std::ostringstream out;
    write_html_view(small_view("</title><script>alert(1)</script>", "</script><b onclick=alert(2)>"), out);
    const std::string page = out.str();
    EXPECT_EQ(occurrences(page, "<script"), 2u);   // the data element and the page's script
    EXPECT_EQ(occurrences(page, "</script>"), 2u);
    EXPECT_EQ(occurrences(page, "<title>"), 1u);
    EXPECT_EQ(occurrences(page, "</title>"), 1u);
    EXPECT_EQ(page.find("<b "), std::string::npos);
    EXPECT_NE(page.find("\"A263G\",\"C16519T\""), std::string::npos);
    for (const char* fetches : {"src=", "href=", "url(", "@import", "http:", "https:", "fetch(", "XMLHttpRequest"})
        EXPECT_EQ(page.find(fetches), std::string::npos) << fetches;
    for (unsigned char c : page) EXPECT_LT(c, 0x80);
}

// A sample's long lists are cut to their first 12 items and a count of the rest, so a page
// grows with the tree, not with how far samples stand from their haplogroups.
TEST(HtmlView, LongSampleListsAreCutWithACount) {
    TreeView view = small_view("t", "a");
    SampleDetails details;
    for (int i = 0; i < 30; ++i) details.private_mutations.push_back(std::to_string(1000 + i) + "T");
    details.missing_ranges = {"1-5", "9-12"};
    view.nodes[1].details = details;
    std::ostringstream out;
    write_html_view(view, out);
    const std::string page = out.str();
    EXPECT_NE(page.find("\"1010T\",\"1011T\",\"+18 more\"]"), std::string::npos);
    EXPECT_EQ(page.find("1012T"), std::string::npos);
    EXPECT_NE(page.find("\"mr\":[\"1-5\",\"9-12\"]"), std::string::npos);
}

TEST(HtmlView, ErrorsNameTheFileAndModelFaultsAreRefused) {
    ScratchDir dir;
    const std::string path = dir.at("missing-folder/KELDO_tree.html");
    try {
        write_html_view(small_view("t", "a"), path);
        ADD_FAILURE() << "no error";
    } catch (const KeldoError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    TreeView broken = small_view("t", "a");
    broken.nodes[2].parent = 5;
    std::ostringstream out;
    EXPECT_THROW(write_html_view(broken, out), std::logic_error);
}

}  // namespace
