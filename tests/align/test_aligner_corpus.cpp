// Replays the aligner's fuzz corpus through the fuzz target's own check of the edit script.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../../fuzz/aligner_check.h"
#include "support/fuzz_corpus.h"

TEST(AlignerCorpus, EveryScriptIsSound) {
    auto aligner = std::make_unique<LaganAlignment>();
    const std::vector<CorpusFile> corpus = fuzz_corpus("aligner");
    for (const CorpusFile& file : corpus) {
        const char* fault =
            aligner_check::check(*aligner, reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
        EXPECT_EQ(fault, nullptr) << file.name << ": " << fault;
    }
    EXPECT_FALSE(corpus.empty());
}

// The check itself must catch the faults it looks for.
TEST(AlignerCorpus, CheckFindsBrokenScripts) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> runs;
        const char* fault;
    } cases[] = {
        {"sound", {{BLK, 2}, {POI, 1}, {DEL, 1}, {INS, 2}}, nullptr},
        {"empty run", {{BLK, 2}, {POI, 0}, {POI, 1}, {DEL, 1}, {INS, 2}}, "run shorter than one column"},
        {"POI on equal letters", {{POI, 1}, {BLK, 1}, {POI, 1}, {DEL, 1}, {INS, 2}}, "POI column pairs equal letters"},
        {"BLK on different letters", {{BLK, 3}, {DEL, 1}, {INS, 2}}, "BLK column pairs letters of different seed values"},
        {"first sequence left over", {{BLK, 2}, {POI, 1}, {INS, 2}}, "script does not cover the first sequence"},
        {"second sequence overrun", {{BLK, 2}, {POI, 1}, {DEL, 1}, {INS, 3}}, "script runs past the end of the second sequence"},
    };
    const std::string a = "ACGT", b = "ACTCG";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FragmentChain chain;
        for (auto it = c.runs.rbegin(); it != c.runs.rend(); ++it) chain.insert(it->first, it->second);
        const char* fault = aligner_check::check_script(a, b, chain);
        EXPECT_STREQ(fault, c.fault);
    }
}
