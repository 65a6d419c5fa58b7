// Replays the corpora of the export and pipeline fuzz targets through their own checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../fuzz/export_check.h"
#include "../../fuzz/pipeline_check.h"
#include "support/fuzz_corpus.h"

using namespace keldo;

namespace {

template <class Check>
void ReplayCorpus(const char* name, Check check) {
    const std::vector<CorpusFile> corpus = fuzz_corpus(name);
    for (const CorpusFile& file : corpus)
        EXPECT_EQ(check(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()), "") << file.name;
    EXPECT_FALSE(corpus.empty());
}

}  // namespace

TEST(ExportCorpus, EveryLoadedTreeExportsTheSameTwice) { ReplayCorpus("export", export_check::check); }

TEST(PipelineCorpus, EveryRunReadsBackTheSame) { ReplayCorpus("pipeline", pipeline_check::check); }

// The input is cut into sequences as documented: one a line, empty lines skipped, at most
// six sequences of at most 300 letters, odd bytes made letters.
TEST(PipelineCorpus, BytesBecomeShortSequences) {
    const struct {
        std::string bytes;
        std::vector<std::string> sequences;
    } cases[] = {
        {"ACGT\n\nNRYA\n", {"ACGT", "NRYA"}},
        {"ac\x01\xff", {"CTCT"}},
        {"A\nC\nG\nT\nA\nC\nG\nT", {"A", "C", "G", "T", "A", "C"}},
        {std::string(400, 'G') + "\nT", {std::string(300, 'G'), "T"}},
        {"\n\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pipeline_check::sequences_of(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.sequences)
            << c.bytes;
}
