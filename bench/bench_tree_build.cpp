// Builds the whole mutation tree from genomes, in the driver's order (reference first, then
// the samples in file order, the root last), and reports the time per inserted genome at 100,
// 500, 2,000, 20,000, 200,000 and 500,000 genomes and at the end (processor time), split into
// alignment with merge and placement, and the peak memory of the process. Before a placement
// both searches run on their own, timed apart: the plain one that scores every node and the
// indexed one that placement uses; the run stops with an error if they ever choose different
// nodes. The plain search costs a walk over the whole tree, so beyond 2,000 genomes it runs
// before every hundredth placement only, and its column is the mean over those.
//
//   bench_tree_build SAMPLES.fasta [REFERENCE.fasta ROOT.fasta] [GENOMES]
//
// The reference and root default to the bundled rCRS and RSRS. At most GENOMES genomes
// (default 2,000), reference and root included, are built; the samples are read one at a time.
#include <sys/resource.h>

#include <algorithm>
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

using namespace keldo;

namespace {

struct Record {
    std::string name;
    std::string text;
};

// Reads a FASTA file one record at a time, so that a set of 200,000 genomes is never held whole.
class FastaStream {
public:
    explicit FastaStream(const std::string& path) : in(path) {
        if (!in) throw std::runtime_error("cannot open " + path);
    }
    bool next(Record& record) {
        while (pending.empty() || pending[0] != '>') {
            if (!std::getline(in, pending)) return false;
        }
        record.name = pending.substr(1);
        record.text.clear();
        while (std::getline(in, pending)) {
            if (!pending.empty() && pending.back() == '\r') pending.pop_back();
            if (!pending.empty() && pending[0] == '>') return true;
            record.text += pending;
        }
        pending.clear();
        return true;
    }

private:
    std::ifstream in;
    std::string pending;
};

Record first_record(const std::string& path) {
    FastaStream stream(path);
    Record record;
    if (!stream.next(record)) throw std::runtime_error("no sequence in " + path);
    return record;
}

int count_records(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    int count = 0;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '>') ++count;
    return count;
}

bool is_checkpoint(int genomes) {
    for (int size : {100, 500, 2000, 20000, 200000, 500000})
        if (genomes == size) return true;
    return false;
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
    if (argc < 2 || argc > 5 || argc == 3) {
        std::fprintf(stderr, "usage: %s SAMPLES.fasta [REFERENCE.fasta ROOT.fasta] [GENOMES]\n", argv[0]);
        return 2;
    }
    try {
        std::string source_dir = KELDO_SOURCE_DIR;
        const bool own_ends = argc >= 4;
        Record reference = first_record(own_ends ? argv[2] : source_dir + "/examples/rCRS.fasta");
        Record root = first_record(own_ends ? argv[3] : source_dir + "/examples/RSRS.fasta");
        const int max_genomes = argc == 3 || argc == 5 ? std::stoi(argv[argc - 1]) : 2000;
        if (max_genomes < 3) throw std::runtime_error("GENOMES must be at least 3");
        const int n = std::min(count_records(argv[1]), max_genomes - 2) + 2;
        std::printf("%d samples from %s\n", n - 2, argv[1]);
        FastaStream samples(argv[1]);

        long memory_before_tree = peak_memory_kib();
        auto tree = std::make_unique<familytree>();
        tree->Is_human_mtdna();

        // Indices as the driver gives them (samples 0..n-3, reference n-2, root n-1), inserted
        // in the driver's order.
        const std::vector<int> order = insertion_order(n);
        Record sample;
        auto record_of = [&](int index) -> const Record& {
            if (index == n - 2) return reference;
            if (index == n - 1) return root;
            if (!samples.next(sample)) throw std::runtime_error("the samples ended early");
            return sample;
        };
        int plain_count = 0, plain_window_count = 0;

        double align_total = 0, place_total = 0, align_window = 0, place_window = 0;
        double search_total = 0, search_window = 0, plain_total = 0, plain_window = 0;
        int window_start = 1;
        auto start = cpu_seconds();
        auto checkpoint = [&](int genomes) {
            int inserted = genomes - 1;  // the first genome is not aligned or placed
            int window = genomes - window_start;
            char line[320];
            std::snprintf(line, sizeof line,
                          "%5d genomes: %6.2f ms per genome (align+merge %6.2f, place %6.3f, search %6.3f, plain "
                          "search %6.3f); last %4d: %6.2f ms (align+merge %6.2f, place %6.3f, search %6.3f, plain "
                          "search %6.3f); %5d columns",
                          genomes, 1e3 * (align_total + place_total) / inserted, 1e3 * align_total / inserted,
                          1e3 * place_total / inserted, 1e3 * search_total / inserted, 1e3 * plain_total / std::max(plain_count, 1),
                          window, 1e3 * (align_window + place_window) / window, 1e3 * align_window / window,
                          1e3 * place_window / window, 1e3 * search_window / window,
                          1e3 * plain_window / std::max(plain_window_count, 1), tree->ncol);
            std::printf("%s\n", line);
            std::fflush(stdout);
            align_window = place_window = search_window = plain_window = 0;
            plain_window_count = 0;
            window_start = genomes;
        };
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int index = order[k];
            const char* text = record_of(index).text.c_str();
            if (k == 0) {
                tree->add_tree(text, index);
                continue;
            }
            auto t0 = cpu_seconds();
            tree->InputNewSequence(text);
            double align = seconds_since(t0);
            // Both searches alone, timed apart; placing repeats the indexed one.
            if (tree->top.lchild->lchild != nullptr) {
                auto ts = cpu_seconds();
                const phylonode* indexed = find_best_node(*tree);
                double search = seconds_since(ts);
                if (k < 2000 || k % 100 == 0) {
                    auto tp = cpu_seconds();
                    const phylonode* plain = tree->calculate_abvalue_from_node(tree->top.lchild);
                    double plain_search = seconds_since(tp);
                    if (plain != indexed)
                        throw std::runtime_error("the searches disagree on genome " + std::to_string(index));
                    plain_total += plain_search;
                    plain_window += plain_search;
                    ++plain_count;
                    ++plain_window_count;
                }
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
            if (is_checkpoint(genomes) || k + 1 == order.size()) checkpoint(genomes);
        }
        double total = seconds_since(start);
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
