#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"

using namespace keldo;

// The bundled example run pinned byte for byte: the tree file and the dendrogram verbatim,
// the two large files by SHA-256, and the console without its time line.
namespace {

const std::string golden_dir = std::string(KELDO_SOURCE_DIR) + "/tests/golden/";

std::string sha256_of(const std::string& path) {
    return keldo_run::output_of("sha256sum " + keldo_run::shell_quoted(path)).substr(0, 64);
}

std::string expected_sha256(const std::string& file) {
    std::istringstream sums(read_whole_file(golden_dir + "SHA256SUMS"));
    std::string digest, name;
    while (sums >> digest >> name)
        if (name == file) return digest;
    return "missing from SHA256SUMS";
}

std::string without_time_line(const std::string& console) {
    size_t at = console.find("Running time = ");
    return at == std::string::npos ? console : console.substr(0, at);
}

// The same bytes in the working directory and in a folder given with -o.
TEST(GoldenOutputs, BundledExampleRunIsByteIdentical) {
    const std::vector<std::string> inputs = example_files::run_args();
    for (const std::string& out_dir : {std::string(), std::string("out/run")}) {
        SCOPED_TRACE("output folder \"" + out_dir + "\"");
        ScratchDir dir;
        std::vector<std::string> args = inputs;
        if (!out_dir.empty()) args.insert(args.begin(), {"-o", out_dir});
        auto run = keldo_run::run_keldo(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(without_time_line(run.out), read_whole_file(golden_dir + "console.txt"));
        const std::string folder = out_dir.empty() ? std::string() : out_dir + "/";
        for (const char* file : {"KELDO_tree.txt", "KELDO_dendrogram.txt"})
            EXPECT_TRUE(read_whole_file(dir.at(folder + file)) == read_whole_file(golden_dir + file)) << file << " differs";
        for (const char* file : {"KELDO_loci.txt", "KELDO_Alignment.txt"})
            EXPECT_EQ(sha256_of(dir.at(folder + file)), expected_sha256(file)) << file;
    }
}

}  // namespace
