// Replays the aligner's fuzz corpus through the fuzz target's own check of the edit script.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../../fuzz/aligner_check.h"
#include "support/fuzz_corpus.h"

using namespace keldo;

// Once at the fuzzer's short limit, and once at the long one, where the longer inputs give
// stretches for the linear-memory path (the slow case the fuzzer leaves out).
TEST(AlignerCorpus, EveryScriptIsSound) {
    auto aligner = std::make_unique<LaganAlignment>();
    const std::vector<CorpusFile> corpus = fuzz_corpus("aligner");
    for (const size_t limit : {aligner_check::max_letters, aligner_check::long_letters}) {
        for (const CorpusFile& file : corpus) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
            EXPECT_EQ(aligner_check::check(*aligner, bytes, file.bytes.size(), limit), "") << file.name << " limit " << limit;
        }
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
        {"sound", {{BLK, 2}, {POI, 1}, {DEL, 1}, {INS, 2}}, ""},
        {"empty run", {{BLK, 2}, {POI, 0}, {POI, 1}, {DEL, 1}, {INS, 2}}, "run of length 0"},
        {"unknown kind", {{BLK, 2}, {7, 1}}, "unknown run kind 7"},
        {"POI on equal letters", {{POI, 1}, {BLK, 1}, {POI, 1}, {DEL, 1}, {INS, 2}}, "POI column pairs equal letters at 0,0"},
        {"BLK on different letters", {{BLK, 3}, {DEL, 1}, {INS, 2}}, "BLK column pairs different letters at 2,2"},
        {"first sequence left over", {{BLK, 2}, {POI, 1}, {INS, 2}}, "script covers 3 of 4 and 5 of 5 letters"},
        {"second sequence overrun", {{BLK, 2}, {POI, 1}, {DEL, 1}, {INS, 3}}, "script runs past the end of the second sequence"},
    };
    const std::string a = "ACGT", b = "ACTCG";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edit_script::ScriptFault(a, b, c.runs, edit_script::BlockRule::same_seed_value), c.fault);
    }
    // 'N' and 'A' share a seed value: a BLK may pair them in an anchor, never in a global alignment.
    const edit_script::Runs block = {{BLK, 2}};
    EXPECT_EQ(edit_script::ScriptFault("NC", "AC", block, edit_script::BlockRule::same_seed_value), "");
    EXPECT_EQ(edit_script::ScriptFault("NC", "AC", block), "BLK column pairs different letters at 0,0");
}
