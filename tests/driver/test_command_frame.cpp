// The command line of both executables, run for real: argument counts, modes, --help,
// --version, unknown options, and messages that stay one line whatever bytes a name holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

using keldo_run::KeldoRun;
using keldo_run::program_command;
using keldo_run::run_shell;

using example_files::genomes;
using example_files::reference;
using example_files::root;

const std::string keldo_usage =
    "usage: keldo [options] <mode> <source> [<reference file> <root file>]\n"
    "Run \"keldo --help\" for the arguments and options.\n";
const std::string tree_usage =
    "usage: keldo-tree [options] <tree file> [<output folder>]\n"
    "Run \"keldo-tree --help\" for the arguments and options.\n";

// Usage errors print the one error line and the usage; --help and --version print to stdout.
// None of these reads or writes a file.
TEST(CommandFrame, UsageHelpAndVersion) {
    const std::string counts = "; keldo takes <mode> <source>, or <mode> <source> <reference file> <root file>\n";
    const struct {
        const char* what;
        const char* binary;
        std::vector<std::string> args;
        int status;
        std::string out;  // exact, or the start of it when `out_has` is set
        std::vector<std::string> out_has;
        std::string err;
    } cases[] = {
        {"no arguments", KELDO_BINARY, {}, 2, "", {}, keldo_usage},
        {"one argument", KELDO_BINARY, {"f"}, 2, "", {}, "keldo: error: 1 argument given" + counts + keldo_usage},
        {"root file forgotten", KELDO_BINARY, {"f", genomes, reference}, 2, "", {}, "keldo: error: 3 arguments given" + counts + keldo_usage},
        {"one argument too many", KELDO_BINARY, {"f", genomes, reference, root, "extra"}, 2, "", {},
         "keldo: error: 5 arguments given" + counts + keldo_usage},
        {"upper-case mode", KELDO_BINARY, {"F", genomes, reference, root}, 2, "", {},
         "keldo: error: mode \"F\" is none of d (a directory), f (a FASTA file), v (a VCF or BCF file) and h (an HSD file); modes are lower case\n" + keldo_usage},
        {"unknown mode", KELDO_BINARY, {"x", genomes}, 2, "", {},
         "keldo: error: mode \"x\" is none of d (a directory), f (a FASTA file), v (a VCF or BCF file) and h (an HSD file)\n" + keldo_usage},
        {"unknown long option", KELDO_BINARY, {"--newik", "f", genomes}, 2, "", {},
         "keldo: error: unknown option \"--newik\"\n" + keldo_usage},
        {"unknown short option after the arguments", KELDO_BINARY, {"f", genomes, "-x"}, 2, "", {},
         "keldo: error: unknown option \"-x\"\n" + keldo_usage},
        {"option without its value", KELDO_BINARY, {"f", genomes, "-o"}, 2, "", {},
         "keldo: error: option \"-o\" needs a value\n" + keldo_usage},
        {"--help", KELDO_BINARY, {"--help"}, 0, "usage: keldo [options] <mode> <source> [<reference file> <root file>]\n",
         {"\n  -o, --out-dir DIR  ", "\n  -q, --quiet  ", "\n  -h, --help  ", "\n  -V, --version  "}, ""},
        {"-h wins over the arguments", KELDO_BINARY, {"F", "-h"}, 0, "usage: keldo [options]", {"--out-dir"}, ""},
        {"--version", KELDO_BINARY, {"--version"}, 0, "keldo " KELDO_VERSION "\n", {}, ""},
        {"-V", KELDO_BINARY, {"-V"}, 0, "keldo " KELDO_VERSION "\n", {}, ""},
        {"keldo-tree without arguments", KELDO_TREE_BINARY, {}, 2, "", {}, tree_usage},
        {"keldo-tree with three arguments", KELDO_TREE_BINARY, {"a", "b", "c"}, 2, "", {},
         "keldo-tree: error: 3 arguments given; keldo-tree takes <tree file> [<output folder>]\n" + tree_usage},
        {"keldo-tree refuses an unknown option", KELDO_TREE_BINARY, {"KELDO_tree.txt", "--out"}, 2, "", {},
         "keldo-tree: error: unknown option \"--out\"\n" + tree_usage},
        {"keldo-tree --help", KELDO_TREE_BINARY, {"--help"}, 0, "usage: keldo-tree [options] <tree file> [<output folder>]\n",
         {"KELDO_tree.nwk", "\n  -h, --help  ", "\n  -V, --version  "}, ""},
        {"keldo-tree -V", KELDO_TREE_BINARY, {"-V"}, 0, "keldo-tree " KELDO_VERSION "\n", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const KeldoRun run = run_shell(dir, program_command(c.binary, c.args) + " </dev/null");
        EXPECT_EQ(run.status, c.status);
        if (c.out_has.empty()) EXPECT_EQ(run.out, c.out);
        else EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        for (const std::string& part : c.out_has) EXPECT_NE(run.out.find(part), std::string::npos) << part;
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a file or folder was made";
    }
}

// A newline or terminal escape in a name never splits the error line nor reaches the
// terminal: every message names it with the byte escaped.
TEST(CommandFrame, ControlBytesInNamesAreEscaped) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"source file", {"f", "no\nsuch\x1b[31m.fasta", reference, root},
         "keldo: error: cannot open \"no\\x0asuch\\x1b[31m.fasta\": No such file or directory\n"},
        {"reference file", {"f", genomes, "two\nseqs.fasta", root},
         "keldo: error: the reference file \"two\\x0aseqs.fasta\" holds 2 sequences; it must hold exactly one\n"},
        {"output folder", {"-o", "/dev/null/new\nfolder", "f", genomes, reference, root},
         "keldo: error: cannot create the folder \"/dev/null/new\\x0afolder\": Not a directory\n"},
        {"option", {"--out\ndir=x", "f", genomes}, "keldo: error: unknown option \"--out\\x0adir\"\n" + keldo_usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("two\nseqs.fasta", ">a\nACGT\n>b\nACGT\n");
        const KeldoRun run = keldo_run::run_keldo(dir, c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, c.err);
    }
}


// -q keeps the count and time lines and the errors, and drops the per-sequence lines and the
// warnings (here of a removed gap character and of a short sequence).
TEST(CommandFrame, QuietDropsSequenceLinesAndWarnings) {
    const std::string warning =
        "keldo: warning: \"gapped.fasta\": 1 gap character '-' removed from its sequences; keldo aligns the letters itself\n"
        "keldo: warning: \"gapped.fasta\": sequence 0 \">s\" holds 4 letters, under half the reference's 16569; it is "
        "placed like a whole genome, its missing part read as unknown\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;  // before the time line
        std::string err;
    } cases[] = {
        {{"f", "gapped.fasta", reference, root}, 0,
         "\n3 sequences read.\n\nSequence 1 is inserted\nSequence 0 is inserted\nSequence 2 is inserted\n", warning},
        {{"-q", "f", "gapped.fasta", reference, root}, 0, "\n3 sequences read.\n\n", ""},
        {{"f", "gapped.fasta", reference, root, "--quiet"}, 0, "\n3 sequences read.\n\n", ""},
        {{"-q", "d", "missing", reference, root}, 1, "", "keldo: error: cannot open directory \"missing\": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ScratchDir dir;
        dir.write("gapped.fasta", ">s\nAC-GT\n");
        const KeldoRun run = keldo_run::run_keldo(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.substr(0, run.out.find("Running time = ")), c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
