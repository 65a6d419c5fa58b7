#pragma once

// Reads arbitrary bytes as a FASTA file into a store and compares the result with a plain
// model of the format: lines end at LF, CR LF or CR alone, a UTF-8 byte order mark at the
// start is skipped, a line starting with '>' names a new sequence (its first 255 bytes), other
// lines are joined into the current sequence, letters folded to upper case, spaces, tabs and
// '-' dropped. The read must fail exactly when the model says the input is not FASTA text or
// beyond the limits: a zero byte, text before the first header, a byte in a sequence line
// that is no letter and is not dropped, a record without a letter, more than 2,000 sequences or a sequence of more than
// 65,529 letters. Input in gzip form is read but not compared: the model does not inflate.
// Shared by the fuzz target and the test that replays its corpus.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/messages.h"
#include "sequences/dna_data.h"

namespace keldo {

namespace fasta_reader_check {

struct Model {
    bool rejected = false;
    std::vector<std::string> names, texts;
};

inline Model model_of(std::string bytes) {
    Model model;
    if (bytes.find('\0') != std::string::npos) {
        model.rejected = true;
        return model;
    }
    if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0) bytes.erase(0, 3);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!line.empty() && line[0] == '>') {
            model.names.push_back(line.substr(0, DNAdata::name_width - 1));
            model.texts.emplace_back();
            continue;
        }
        std::string letters;
        for (char c : line) {
            if (c == ' ' || c == '\t' || (c == '-' && !model.names.empty())) continue;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c < 'A' || c > 'Z') model.rejected = true;
            letters += c;
        }
        if (model.names.empty()) {
            if (!letters.empty()) model.rejected = true;
        } else {
            model.texts.back() += letters;
        }
    }
    if (model.names.size() > static_cast<size_t>(DNAdata::max_sequences)) model.rejected = true;
    for (const std::string& text : model.texts)
        if (text.empty() || text.size() > static_cast<size_t>(DNAdata::max_length)) model.rejected = true;
    return model;
}

inline bool is_gzip(const std::string& bytes) { return bytes.compare(0, 2, "\x1f\x8b") == 0; }

// Reads the bytes into the store (emptied first) through a file in memory. Returns null when
// the store agrees with the model, or what differs.
inline const char* check(DNAdata& store, const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (is_gzip(bytes)) return nullptr;
    const Model model = model_of(bytes);
    const int fd = memfd_create("fasta", 0);
    if (fd < 0) return nullptr;  // no in-memory files here: nothing to check
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return nullptr;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    store.nseq = 0;
    int count = -1;
    bool rejected = false;
    const bool quiet = warnings_quiet();
    set_warnings_quiet(true);  // a warning of dropped gaps is no fault
    try {
        count = store.SequenceFileOpen(path.c_str());
    } catch (const KeldoError&) {
        rejected = true;
    }
    set_warnings_quiet(quiet);
    close(fd);
    if (rejected != model.rejected) return rejected ? "input rejected that the model reads" : "input read that the model rejects";
    if (rejected) return store.nseq == 0 ? nullptr : "a rejected file changed the count of the store";
    if (count != static_cast<int>(model.names.size()) || store.nseq != count) return "count of sequences differs";
    for (int k = 0; k < count; ++k) {
        if (model.names[k] != store.seqname[k]) return "a name differs";
        if (std::strlen(store.seq[k]) != model.texts[k].size() || model.texts[k] != store.seq[k]) return "a sequence differs";
    }
    return nullptr;
}

}  // namespace fasta_reader_check

}  // namespace keldo
