// Times the exchange files (--all-outputs) of a finished run: the snapshot of the tree, the
// nodes' profiles and each writer, from a tree file that keldo wrote (give the one of a
// 2,000-genome run for the full-size figures).
// Usage: bench_formats [--benchmark options] <KELDO_tree.txt> [KELDO_samples.tsv]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "formats/node_profiles.h"
#include "formats/run_tree_from_familytree.h"
#include "formats/sample_names.h"
#include "formats/writers.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"

using namespace keldo;

namespace {

std::string tree_path;
std::string names_path;

// An output stream that drops what it is given, so that only the writers are timed.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

const RunTree& run() {
    static const RunTree snapshot = [] {
        auto tree = std::make_unique<familytree>();
        load_tree(*tree, tree_path.c_str());
        tree->SetCRS(tree->nseq - 2);
        std::vector<RunSample> samples;
        if (!names_path.empty()) samples = samples_from_table(names_path.c_str());
        return snapshot_run(*tree, samples, tree->nseq - 2, tree->nseq - 1);
    }();
    return snapshot;
}

void BM_Snapshot(benchmark::State& state) {
    auto tree = std::make_unique<familytree>();
    load_tree(*tree, tree_path.c_str());
    tree->SetCRS(tree->nseq - 2);
    for (auto _ : state) benchmark::DoNotOptimize(snapshot_run(*tree, {}, tree->nseq - 2, tree->nseq - 1));
}

template <void (*Writer)(const RunTree&, std::ostream&)>
void BM_Writer(benchmark::State& state) {
    const RunTree& tree = run();
    NullBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state) Writer(tree, out);
}

void BM_Profiles(benchmark::State& state) {
    const RunTree& tree = run();
    for (auto _ : state) benchmark::DoNotOptimize(node_profiles(tree, IndelPlacement::three_prime));
}

}  // namespace

BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Profiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writer<write_samples_tsv>)->Name("BM_Samples")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writer<write_newick>)->Name("BM_Newick")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writer<write_mutations_tsv>)->Name("BM_Mutations")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writer<write_hsd>)->Name("BM_HaploGrep")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writer<write_vcf>)->Name("BM_Vcf")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_formats [--benchmark options] <KELDO_tree.txt> [KELDO_samples.tsv]\n");
        return 2;
    }
    tree_path = argv[1];
    if (argc > 2) names_path = argv[2];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
