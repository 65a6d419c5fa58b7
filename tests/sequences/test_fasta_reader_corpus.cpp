// Replays the FASTA reader's fuzz corpus through the fuzz target's own check: each file is
// read exactly as the plain model of the format reads it, or rejected where the model
// rejects it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../../fuzz/fasta_reader_check.h"
#include "support/fuzz_corpus.h"

using namespace keldo;

TEST(FastaReaderCorpus, EveryFileReadsAsTheModelSays) {
    auto store = std::make_unique<DNAdata>();
    const std::vector<CorpusFile> corpus = fuzz_corpus("fasta_reader");
    for (const CorpusFile& file : corpus) {
        const char* fault =
            fasta_reader_check::check(*store, reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
        EXPECT_EQ(fault, nullptr) << file.name << ": " << fault;
    }
    EXPECT_FALSE(corpus.empty());
}

// The model itself, on the cases that decide between reading and rejecting.
TEST(FastaReaderCorpus, ModelReadsTheFormat) {
    using fasta_reader_check::model_of;
    const auto crlf = model_of(">a b\r\nac GT\r\n\tT-\r\r>\r\nn\r\n");
    EXPECT_FALSE(crlf.rejected);
    EXPECT_EQ(crlf.names, (std::vector<std::string>{">a b", ">"}));
    EXPECT_EQ(crlf.texts, (std::vector<std::string>{"ACGTT", "N"}));
    EXPECT_TRUE(model_of(">a\nAC\n>\r\n").rejected);  // a record without a letter
    EXPECT_TRUE(model_of(std::string(">a\nA\0C\n", 8)).rejected);
    EXPECT_TRUE(model_of("AC\n>a\n").rejected);
    EXPECT_TRUE(model_of("-\n>a\n").rejected);
    EXPECT_TRUE(model_of(">a\nA1\n").rejected);
    EXPECT_TRUE(model_of(">a\nA\x80\n").rejected);
    EXPECT_FALSE(model_of(" \t\r\n\n>a\nA\n").rejected);
    EXPECT_FALSE(model_of("\xef\xbb\xbf>a\nA\n").rejected);
}
