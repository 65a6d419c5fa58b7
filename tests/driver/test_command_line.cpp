#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

using keldo_run::KeldoRun;
using keldo_run::output_files;
using keldo_run::run_keldo;
using keldo_run::shell_quoted;

using example_files::reference;
using example_files::root;

std::string sequences(int count, int length) {
    std::string text;
    for (int i = 0; i < count; ++i) text += ">s" + std::to_string(i) + "\n" + std::string(length, 'A') + "\n";
    return text;
}

TEST(CommandLine, ErrorsGiveOneMessageAndNoOutputFiles) {
    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;
        std::vector<std::string> args;
        int status;
        std::string message;  // what stderr must hold
    } cases[] = {
        {"missing file", {}, {"f", "missing.fasta", reference, root}, 1,
         "keldo: error: cannot open \"missing.fasta\": No such file or directory\n"},
        {"directory in file mode", [](const ScratchDir& d) { std::filesystem::create_directory(d.path() / "dir"); },
         {"f", "dir", reference, root}, 1,
         "keldo: error: cannot read \"dir\": it is a directory, not a file\n"},
        {"empty file", [](const ScratchDir& d) { d.write("empty.fasta", ""); }, {"f", "empty.fasta", reference, root}, 1,
         "keldo: error: no sequences in \"empty.fasta\" (no line starting with '>')\n"},
        {"no header", [](const ScratchDir& d) { d.write("blank.fasta", "\n  \n"); }, {"f", "blank.fasta", reference, root}, 1,
         "keldo: error: no sequences in \"blank.fasta\" (no line starting with '>')\n"},
        {"text before the first header", [](const ScratchDir& d) { d.write("pre.fasta", "ACGT\n>a\nAC\n"); },
         {"f", "pre.fasta", reference, root}, 1,
         "keldo: error: \"pre.fasta\": not a FASTA file: text before the first header line (a line starting with '>') at line 1, "
         "column 1\n"},
        {"missing directory", {}, {"d", "nowhere", reference, root}, 1,
         "keldo: error: cannot open directory \"nowhere\": No such file or directory\n"},
        {"file in directory mode", [](const ScratchDir& d) { d.write("a.fasta", ">a\nA\n"); }, {"d", "a.fasta", reference, root}, 1,
         "keldo: error: cannot open directory \"a.fasta\": not a directory\n"},
        {"missing root file", [](const ScratchDir& d) { d.write("a.fasta", ">a\nA\n"); }, {"f", "a.fasta", reference, "none.fasta"},
         1, "keldo: error: cannot open \"none.fasta\": No such file or directory\n"},
        {"reference file with two sequences", [](const ScratchDir& d) { d.write("two.fasta", sequences(2, 5)); },
         {"f", reference, "two.fasta", root}, 1,
         "keldo: error: the reference file \"two.fasta\" holds 2 sequences; it must hold exactly one\n"},
        {"too few sequences", {}, {"f", reference}, 1,
         "keldo: error: 1 sequence read; keldo needs at least two (the reference and the root are the last two)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.prepare) c.prepare(dir);
        KeldoRun run = run_keldo(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(run.out, "");
        for (const char* name : output_files) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
    }
}

TEST(CommandLine, FrameBeyondTheOldCapBuilds) {
    // Two insertions of 16,000 letters at different places of a 35,000-letter reference
    // open more columns than the frame holds when the root, the third sequence, comes in.
    std::mt19937 random(7);
    auto letters = [&](int count) {
        std::string text(count, 'A');
        for (char& c : text) c = "ACGT"[random() % 4];
        return text;
    };
    const std::string x = letters(35000), z = letters(16000), w = letters(16000);
    ScratchDir dir;
    dir.write("in.fasta", ">sample\n" + x.substr(0, 10000) + z + x.substr(10000) + "\n>ref\n" + x + "\n>root one\n" +
                              x.substr(0, 25000) + w + x.substr(25000) + "\n");
    KeldoRun run = run_keldo(dir, {"f", "in.fasta"});
    // A frame of 67,000 columns was once refused here; the frame now grows and the run ends well.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 19), "\n3 sequences read.\n");
    for (const char* name : output_files) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
}

TEST(CommandLine, DirectoryWithoutPermissions) {
    using std::filesystem::perms;
    const struct {
        const char* name;
        perms permissions;
        std::string message;
    } cases[] = {
        {"locked", perms::owner_read | perms::group_read | perms::others_read,
         "keldo: error: cannot enter directory \"locked\": Permission denied\n"},
        {"closed", perms::none, "keldo: error: cannot open directory \"closed\": Permission denied\n"},
    };
    std::vector<std::string> launcher;
    if (!keldo_run::ordinary_user_launcher(launcher)) GTEST_SKIP() << "running as root, and keldo cannot be run as an ordinary user here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::filesystem::permissions(dir.path(), perms::all);
        std::filesystem::create_directory(dir.path() / c.name);
        dir.write(std::string(c.name) + "/a.fasta", ">a\nA\n");
        std::filesystem::permissions(dir.path() / c.name, c.permissions);
        KeldoRun run = run_keldo(dir, {"d", c.name, reference, root}, launcher);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
}

TEST(CommandLine, ReadsPerModeAndReportsTheCount) {
    using example_files::genomes;
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string count_line;
        std::string err;
    } cases[] = {
        {"file with reference and root", {"f", genomes, reference, root}, "\n47 sequences read.\n", ""},
        // With three arguments the last two sequences read serve as reference and root;
        // the directory's files are read in byte order of their names, other files ignored.
        {"directory without reference arguments", {"d", "in"}, "\n2 sequences read.\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::filesystem::create_directory(dir.path() / "in");
        std::filesystem::copy_file(reference, dir.path() / "in" / "1-reference.FASTA");
        std::filesystem::copy_file(root, dir.path() / "in" / "2-root.fasta");
        dir.write("in/c.txt", ">ignored\nACGT\n");
        KeldoRun run = run_keldo(dir, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, c.count_line.size()), c.count_line);
        EXPECT_NE(run.out.find("\nRunning time = "), std::string::npos);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
