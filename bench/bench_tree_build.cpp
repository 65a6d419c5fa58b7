// Builds the whole mutation tree from real genomes, in the driver's order (reference first,
// then the samples in file order, the root last), and reports the time per inserted genome
// at 100, 500 and 2,000 genomes (processor time), split into alignment with merge and
// placement, and the peak memory of the process. Before every placement both searches run on
// their own, timed apart: the plain one that scores every node and the indexed one that
// placement uses; the run stops with an error if they ever choose different nodes.
//
//   bench_tree_build SAMPLES.fasta [REFERENCE.fasta ROOT.fasta]
//
// The reference and root default to the bundled rCRS and RSRS. At most 1,998 samples are
// used, so that with reference and root the run stays within 2,000 sequences.
#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "driver/pipeline.h"
#include "tree/familytree.h"
#include "tree/placement.h"

namespace {

struct Record {
    std::string name;
    std::string text;
};

std::vector<Record> read_fasta(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Record> records;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') records.push_back({line.substr(1), ""});
        else if (!records.empty()) records.back().text += line;
    }
    return records;
}

// Processor time of this process: the machine may be shared, and wall time would count the
// other programs' turns too.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double seconds_since(double start) { return cpu_seconds() - start; }

long peak_memory_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s SAMPLES.fasta [REFERENCE.fasta ROOT.fasta]\n", argv[0]);
        return 2;
    }
    try {
        std::string source_dir = KELDO_SOURCE_DIR;
        std::vector<Record> samples = read_fasta(argv[1]);
        Record reference = read_fasta(argc == 4 ? argv[2] : source_dir + "/examples/rCRS.fasta").at(0);
        Record root = read_fasta(argc == 4 ? argv[3] : source_dir + "/examples/RSRS.fasta").at(0);
        const int max_samples = 1998;
        if (static_cast<int>(samples.size()) > max_samples) samples.resize(max_samples);
        const int n = static_cast<int>(samples.size()) + 2;
        std::printf("%d samples from %s\n", n - 2, argv[1]);

        long memory_before_tree = peak_memory_kib();
        auto tree = std::make_unique<familytree>();
        tree->Is_human_mtdna();

        // Indices as the driver gives them (samples 0..n-3, reference n-2, root n-1), inserted
        // in the driver's order.
        auto record_of = [&](int index) { return index == n - 2 ? &reference : index == n - 1 ? &root : &samples[index]; };
        std::vector<std::pair<int, const Record*>> order;
        for (int index : insertion_order(n)) order.emplace_back(index, record_of(index));

        double align_total = 0, place_total = 0, align_window = 0, place_window = 0;
        double search_total = 0, search_window = 0, plain_total = 0, plain_window = 0;
        int window_start = 1;
        auto start = cpu_seconds();
        std::vector<std::string> report;
        auto checkpoint = [&](int genomes) {
            int inserted = genomes - 1;  // the first genome is not aligned or placed
            int window = genomes - window_start;
            char line[256];
            std::snprintf(line, sizeof line,
                          "%5d genomes: %6.2f ms per genome (align+merge %6.2f, place %6.3f, search %6.3f, plain "
                          "search %6.3f); last %4d: %6.2f ms (align+merge %6.2f, place %6.3f, search %6.3f, plain "
                          "search %6.3f); %5d columns",
                          genomes, 1e3 * (align_total + place_total) / inserted, 1e3 * align_total / inserted,
                          1e3 * place_total / inserted, 1e3 * search_total / inserted, 1e3 * plain_total / inserted,
                          window, 1e3 * (align_window + place_window) / window, 1e3 * align_window / window,
                          1e3 * place_window / window, 1e3 * search_window / window, 1e3 * plain_window / window,
                          tree->ncol);
            report.emplace_back(line);
            align_window = place_window = search_window = plain_window = 0;
            window_start = genomes;
        };
        for (std::size_t k = 0; k < order.size(); ++k) {
            auto [index, record] = order[k];
            const char* text = record->text.c_str();
            if (k == 0) {
                tree->add_tree(text, index);
                continue;
            }
            auto t0 = cpu_seconds();
            tree->InputNewSequence(text);
            double align = seconds_since(t0);
            // Both searches alone, timed apart; placing repeats the indexed one.
            if (tree->top.lchild->lchild != nullptr) {
                auto tp = cpu_seconds();
                const phylonode* plain = tree->calculate_abvalue_from_node(tree->top.lchild);
                double plain_search = seconds_since(tp);
                auto ts = cpu_seconds();
                const phylonode* indexed = find_best_node(*tree);
                double search = seconds_since(ts);
                if (plain != indexed)
                    throw std::runtime_error("the searches disagree on genome " + std::to_string(index));
                plain_total += plain_search;
                plain_window += plain_search;
                search_total += search;
                search_window += search;
            }
            auto t1 = cpu_seconds();
            place_merged_sequence(*tree, index);
            ++tree->nseq;
            double place = seconds_since(t1);
            align_total += align;
            align_window += align;
            place_total += place;
            place_window += place;
            int genomes = static_cast<int>(k) + 1;
            if (genomes == 100 || genomes == 500 || genomes == 2000 ||
                (k + 1 == order.size() && genomes != 100 && genomes != 500))
                checkpoint(genomes);
        }
        double total = seconds_since(start);
        std::printf("\n");
        for (const std::string& line : report) std::printf("%s\n", line.c_str());
        std::printf("whole build: %.2f s processor time for %d genomes (searches timed apart too)\n", total, n);
        long markers = 0, nodes = 0;
        std::vector<const phylonode*> pending{tree->top.lchild};
        while (!pending.empty()) {
            const phylonode* node = pending.back();
            pending.pop_back();
            ++nodes;
            for (const marker* m = node->markers->next; m != nullptr; m = m->next) ++markers;
            if (node->lchild != nullptr) pending.push_back(node->lchild);
            if (node->rchild != nullptr) pending.push_back(node->rchild);
        }
        std::printf("tree: %ld nodes, %ld markers; the indexed search chose the plain search's node every time\n",
                    nodes, markers);
        std::printf("peak memory: %ld KiB (%ld KiB before the tree was built)\n", peak_memory_kib(),
                    memory_before_tree);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_tree_build: %s\n", error.what());
        return 1;
    }
    return 0;
}
