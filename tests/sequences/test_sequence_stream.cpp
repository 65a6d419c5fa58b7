// A store that keeps only the names reads its texts again from their files, a batch at a
// time, as the same texts a store that keeps them holds; a file that changed in between, or
// fails to read part-way, is named in the error.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "sequences/dna_data.h"
#include "sequences/sequence_stream.h"
#include "support/gzip_file.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

std::vector<std::string> kept_texts(const DNAdata& store) {
    std::vector<std::string> texts;
    for (int i = 0; i < store.GetNumSeq(); ++i) texts.emplace_back(store.GetSeq(i));
    return texts;
}

std::vector<std::string> streamed_texts(const DNAdata& store, int batch) {
    SequenceStream stream(store, store.GetNumSeq());
    std::vector<std::string> texts;
    for (std::vector<const char*> got; !(got = stream.next(batch)).empty();)
        for (const char* text : got) texts.emplace_back(text);
    return texts;
}

std::string records(int first, int count, std::size_t length) {
    std::string text;
    for (int k = first; k < first + count; ++k) {
        text += ">s" + std::to_string(k) + " sample\n";
        for (std::size_t at = 0; at < length; at += 60) text += std::string(std::min<std::size_t>(60, length - at), "ACGTN"[k % 5]) + "\n";
    }
    return text;
}

void read_files(DNAdata& store, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) store.SequenceFileOpen(path.c_str());
}

TEST(SequenceStream, GivesTheTextsOfAStoreThatKeepsThem) {
    ScratchDir dir;
    const std::string plain = dir.write("a.fasta", records(0, 7, 100));
    const std::string whole_piece_and_more = dir.write("b.fasta", records(7, 2, 700000));  // a record beyond one read
    const std::string gz = dir.at("c.fasta.gz");
    write_gzip_file(gz, records(9, 5, 300));
    const std::string single = dir.write("d.fasta", records(14, 1, 50));
    const struct {
        const char* what;
        std::vector<std::string> files;
        bool added_between;  // a sequence added directly, whose text is always kept
    } cases[] = {
        {"one plain file", {plain}, false},
        {"gzip", {gz}, false},
        {"records longer than a read", {whole_piece_and_more, plain}, false},
        {"files of a folder and the reference and root files after them", {plain, gz, single, single}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata kept, names_only;
        names_only.keep_texts = false;
        for (DNAdata* store : {&kept, &names_only}) {
            read_files(*store, {c.files.front()});
            if (c.added_between) store->AddSequence("ACGTTT", ">added");
            read_files(*store, {c.files.begin() + 1, c.files.end()});
        }
        ASSERT_EQ(names_only.GetNumSeq(), kept.GetNumSeq());
        const int n = kept.GetNumSeq();
        if (n > 2) {
            EXPECT_EQ(names_only.GetSeq(0), nullptr) << "a text of a regular file was kept";
        }
        // The last two read are held: they may be the reference and the root.
        EXPECT_STREQ(names_only.GetSeq(n - 1), kept.GetSeq(n - 1));
        EXPECT_STREQ(names_only.GetSeq(n - 2), kept.GetSeq(n - 2));
        EXPECT_EQ(names_only.seqlen, kept.seqlen);
        EXPECT_EQ(names_only.sequnknown, kept.sequnknown);
        for (int batch : {1, 3, 1000}) EXPECT_EQ(streamed_texts(names_only, batch), kept_texts(kept)) << "batch " << batch;
    }
}

TEST(SequenceStream, FileChangedSinceItWasReadIsNamed) {
    const std::string before = records(0, 4, 120);
    std::string renamed = before, moved_line_end = before;
    renamed.replace(renamed.find(">s2"), 3, ">x2");
    moved_line_end.erase(moved_line_end.find("\n>s2") - 1, 1);  // s1 one letter shorter...
    moved_line_end.insert(moved_line_end.find("\n>s3"), "A");   // ...s2 one longer, the same size
    const struct {
        const char* what;
        std::string after;
        bool same_time;  // the time of change set back: only the records tell
        std::string error;
    } cases[] = {
        {"appended to", before + ">s4\nAC\n", false, "its size or time of change is not what it was"},
        {"a header changed", renamed, true, "sequence 2 is now \">x2 sample\", not \">s2 sample\""},
        {"a record's length changed", moved_line_end, true, "sequence 1 \">s1 sample\" now holds 119 letters, not 120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.write("s.fasta", before);
        DNAdata store;
        store.keep_texts = false;
        store.SequenceFileOpen(path.c_str());
        const auto time = std::filesystem::last_write_time(path);
        dir.write("s.fasta", c.after);
        if (c.same_time) std::filesystem::last_write_time(path, time);
        SequenceStream stream(store, store.GetNumSeq());
        std::string message = "(nothing thrown)";
        try {
            while (!stream.next(1).empty()) {
            }
        } catch (const KeldoError& error) {
            message = error.what();
        }
        EXPECT_EQ(message, "\"" + path + "\" changed while keldo was using it: " + c.error +
                               "; leave the input files as they are until the run ends, and run keldo again");
    }
}

// A pipe reads only once: its texts are kept whatever the store's setting.
TEST(SequenceStream, PipeKeepsItsTexts) {
    ScratchDir dir;
    const std::string fifo = dir.at("pipe.fasta");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = records(0, 5, 90);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    DNAdata store, kept;
    store.keep_texts = false;
    store.SequenceFileOpen(fifo.c_str());
    writer.join();
    kept.SequenceFileOpen(dir.write("file.fasta", text).c_str());
    EXPECT_NE(store.GetSeq(0), nullptr);
    EXPECT_EQ(streamed_texts(store, 2), kept_texts(kept));
}

}  // namespace
