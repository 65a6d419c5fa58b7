#include "driver/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "optimize/optimize_tree.h"
#include "platform/error.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"

namespace {

const char usage[] =
    "usage: keldo <mode> <source> [<reference file> <root file>]\n"
    "  mode d: read every *.fasta file of the directory <source>\n"
    "  mode f: read the FASTA file <source>\n"
    "The reference (rCRS) and the root sequence are the last two sequences read.\n";

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// Reads a reference or root file, which must hold exactly one sequence: with more or fewer,
// the last two sequences read would silently no longer be the reference and the root.
void read_single_sequence_file(DNAdata& store, const char* path, const char* role) {
    int count = store.SequenceFileOpen(path);
    if (count != 1)
        throw KeldoError(std::string("the ") + role + " file " + quoted(path) + " holds " + std::to_string(count) +
                         " sequences; it must hold exactly one");
}

void read_input(DNAdata& store, int argc, char** argv) {
    const char* mode = argv[1];
    const char* source = argv[2];
    if (std::strcmp(mode, "d") == 0) {
        if (store.SequenceDirectoryOpen(source) == 0)
            std::fprintf(stderr, "keldo: warning: directory %s holds no sequences in *.fasta files\n", quoted(source).c_str());
    } else if (std::strcmp(mode, "f") == 0) {
        if (store.SequenceFileOpen(source) == 0)
            throw KeldoError("no sequences in " + quoted(source) + " (no line starting with '>')");
    } else {
        std::fprintf(stderr, "keldo: warning: mode %s is neither d nor f: nothing is read from %s\n", quoted(mode).c_str(),
                     quoted(source).c_str());
    }
    if (argc == 5) {
        read_single_sequence_file(store, argv[3], "reference");
        read_single_sequence_file(store, argv[4], "root");
    }
}

// Adds one sequence to the tree; a failure names the sequence it happened on.
void add_sequence(familytree& tree, const DNAdata& store, int index) {
    try {
        tree.add_tree(store.GetSeq(index), index);
    } catch (const KeldoError& error) {
        throw KeldoError("while adding sequence " + std::to_string(index) + " (" + store.seqname[index] + "): " + error.what());
    }
}

// The optional optimisation stage: "--optimize" and "--optimize-seconds S" before the mode
// ask for KELDO_tree.optimized.txt after the four files; they are taken out of argv.
struct OptimizeRequest {
    bool wanted = false;
    double seconds = default_optimize_seconds;
};

OptimizeRequest take_optimize_options(int& argc, char** argv) {
    OptimizeRequest request;
    while (argc > 1) {
        int used = 0;
        if (std::strcmp(argv[1], "--optimize") == 0) {
            used = 1;
        } else if (std::strcmp(argv[1], "--optimize-seconds") == 0) {
            char* end = nullptr;
            if (argc < 3 || (request.seconds = std::strtod(argv[2], &end), end == argv[2] || *end != '\0') ||
                !(request.seconds >= 0))
                throw KeldoError("--optimize-seconds needs a number of seconds (0 or more)");
            used = 2;
        } else {
            break;
        }
        request.wanted = true;
        for (int i = 1; i + used < argc; ++i) argv[i] = argv[i + used];
        argc -= used;
    }
    return request;
}

void write_optimized_if_asked(const OptimizeRequest& request, const familytree& tree) {
    if (!request.wanted) return;
    const OptimizeSummary summary = write_optimized_tree(tree, optimized_tree_file_name, request.seconds);
    std::fprintf(stderr, "keldo: optimize: %s\n", summary_line(summary).c_str());
}

int run(int argc, char** argv) {
    const OptimizeRequest optimize = take_optimize_options(argc, argv);
    if (argc < 3) throw KeldoError("a mode and a source are needed after the options");
    auto input = std::make_unique<DNAdata>();
    auto output = std::make_unique<DNAdata>();
    auto tree = std::make_unique<familytree>();

    read_input(*input, argc, argv);
    const int n = input->GetNumSeq();
    if (n < 2)
        throw KeldoError(std::to_string(n) + " sequence" + (n == 1 ? "" : "s") +
                         " read; keldo needs at least two (the reference and the root are the last two)");
    std::printf("\n%d sequences read.\n", n);

    tree->Is_human_mtdna();
    const std::time_t start = std::time(nullptr);
    add_sequence(*tree, *input, n - 2);  // the reference defines the frame
    for (int i = 0; i < n - 2; ++i) add_sequence(*tree, *input, i);
    add_sequence(*tree, *input, n - 1);  // the root comes last
    tree->SetCRS(n - 2);
    tree->SetRoot(n - 1);
    tree->count_all_nodes();
    tree->save_tree("KELDO_tree.txt");
    tree->print_tree_to_file("KELDO_dendrogram.txt");
    tree->SaveAlignedSeq(output.get());
    // Slot 0 is a sample too: the table starts there so that no sample is left out. Only
    // slots the export filled are tabulated (all n of them once the tree is built).
    const int tabulated = std::min(n, output->GetNumSeq());
    output->SaveSiteID("KELDO_loci.txt", tree->GetCRSInfo(), 0, tabulated - 1);
    output->Save("KELDO_Alignment.txt");
    write_optimized_if_asked(optimize, *tree);
    const std::time_t end = std::time(nullptr);
    std::printf("\nRunning time = %ld seconds", static_cast<long>(end - start));

    if (std::fflush(stdout) != 0) throw KeldoError(std::string("cannot write to standard output: ") + std::strerror(errno));
    std::getchar();  // waits for Enter when run from a console window

    input.reset();
    output.reset();
    tree.reset();
    return 0;
}

}  // namespace

int keldo_main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        return run(argc, argv);
    } catch (const KeldoError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "keldo: error: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "keldo: error: out of memory\n");
    } catch (const std::exception& fault) {
        // A broken internal rule (for example an edit script that does not cover both
        // sequences): report it rather than abort, and write nothing more.
        std::fflush(stdout);
        std::fprintf(stderr, "keldo: error: internal error: %s\n", fault.what());
    }
    return 1;
}
