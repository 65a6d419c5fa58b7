// Times FASTA input and the two reports of the sequence store at full size: 2,000 aligned
// genomes of the example file's length, the loci table of which runs to about 66 MB.
// Usage: bench_sequences [--benchmark options] [genomes.fasta]
// Default: examples/global-genbank-45.fasta. The reports go to the temporary directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sequences/dna_data.h"

using namespace keldo;

namespace {

std::string genome_path = KELDO_SOURCE_DIR "/examples/global-genbank-45.fasta";

std::string output_path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_SequenceFileOpen(benchmark::State& state) {
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(genome_path));
    DNAdata store;
    for (auto _ : state) {
        store.nseq = 0;
        benchmark::DoNotOptimize(store.SequenceFileOpen(genome_path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SequenceFileOpen)->Unit(benchmark::kMillisecond);

// The same file compressed with gzip: the cost of inflating on top of reading.
void BM_SequenceFileOpenGzip(benchmark::State& state) {
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(genome_path));
    const std::string gzip_path = output_path("bench_keldo_input.fasta.gz");
    const std::string command = "gzip -c '" + genome_path + "' > '" + gzip_path + "'";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("gzip failed");
        return;
    }
    DNAdata store;
    for (auto _ : state) {
        store.nseq = 0;
        benchmark::DoNotOptimize(store.SequenceFileOpen(gzip_path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(gzip_path);
}
BENCHMARK(BM_SequenceFileOpenGzip)->Unit(benchmark::kMillisecond);

// A store of 2,000 slots filled from the genomes of the input file in turn.
struct FullStore {
    DNAdata store;
    std::vector<int> positions;
    FullStore() {
        DNAdata input;
        const int genomes = input.SequenceFileOpen(genome_path.c_str());
        for (int i = 0; i < 2000; ++i)
            store.AddSequence(input.GetSeq(i % genomes), std::to_string(i).c_str());
        positions.resize(65530);
        for (int p = 0; p < 65530; ++p) positions[p] = p + 1;
    }
};

void BM_SaveSiteID(benchmark::State& state) {
    static FullStore full;
    const std::string path = output_path("bench_keldo_loci.txt");
    for (auto _ : state) full.store.SaveSiteID(path.c_str(), full.positions.data(), 0, 1999);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveSiteID)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    static FullStore full;
    const std::string path = output_path("bench_keldo_alignment.txt");
    for (auto _ : state) full.store.Save(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) genome_path = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
