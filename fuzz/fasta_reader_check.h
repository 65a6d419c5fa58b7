#pragma once

// Reads arbitrary bytes as a FASTA file into a store and compares the result with a plain
// model of the format: lines split at LF, one CR before the LF dropped, a line starting with
// '>' names a new sequence (its first 255 bytes), other lines are joined into the current
// sequence without spaces and tabs. The read must fail exactly when the model says the
// input is beyond the limits or not text: a zero byte, text before the first header, more
// than 2,000 sequences or a sequence of more than 65,529 letters.
// Shared by the fuzz target and the test that replays its corpus.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"
#include "sequences/dna_data.h"

namespace fasta_reader_check {

struct Model {
    bool rejected = false;
    std::vector<std::string> names, texts;
};

inline Model model_of(const std::string& bytes) {
    Model model;
    if (bytes.find('\0') != std::string::npos) {
        model.rejected = true;
        return model;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') {
            model.names.push_back(line.substr(0, DNAdata::name_width - 1));
            model.texts.emplace_back();
            continue;
        }
        std::string letters;
        for (char c : line)
            if (c != ' ' && c != '\t') letters += c;
        if (model.names.empty()) {
            if (letters.find_first_not_of('\r') != std::string::npos) model.rejected = true;
        } else {
            model.texts.back() += letters;
        }
    }
    if (model.names.size() > static_cast<size_t>(DNAdata::max_sequences)) model.rejected = true;
    for (const std::string& text : model.texts)
        if (text.size() > static_cast<size_t>(DNAdata::max_length)) model.rejected = true;
    return model;
}

// Reads the bytes into the store (emptied first) through a file in memory. Returns null when
// the store agrees with the model, or what differs.
inline const char* check(DNAdata& store, const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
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
    try {
        count = store.SequenceFileOpen(path.c_str());
    } catch (const KeldoError&) {
        rejected = true;
    }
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
