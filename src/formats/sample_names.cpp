#include "formats/sample_names.h"

#include <fstream>
#include <string>

#include "formats/name_text.h"
#include "platform/error.h"
#include "platform/text.h"
#include "sequences/dna_data.h"

namespace keldo {

namespace {

// The header's first word without '>'; a header without one is named by its index.
std::string first_word(const std::string& header, int index) {
    std::size_t start = header.find_first_not_of(" \t\r");
    std::size_t end = start == std::string::npos ? start : header.find_first_of(" \t\r", start);
    std::string word = start == std::string::npos ? "" : header.substr(start, end - start);
    return word.empty() ? std::to_string(index) : word;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Every text made safe for the files (see name_text.h), then the names made unique: two
// names that differed only in a byte made safe still end up distinct.
std::vector<RunSample> named(std::vector<RunSample> samples) {
    std::vector<std::string> names;
    for (RunSample& s : samples) {
        s.name = clean_name(s.name);
        s.header = clean_text(s.header);
        s.source = clean_text(s.source);
        names.push_back(s.name);
    }
    names = unique_labels(names);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i].name = names[i];
    return samples;
}

}  // namespace

std::vector<RunSample> samples_from_store(const DNAdata& store) {
    std::vector<RunSample> samples;
    for (int i = 0; i < store.GetNumSeq(); ++i) {
        std::string header = store.seqname[i];
        if (!header.empty() && header[0] == '>') header.erase(0, 1);
        const std::string source = i < static_cast<int>(store.seqsource.size()) ? store.seqsource[i] : "";
        samples.push_back({first_word(header, i), header, source});
    }
    return named(std::move(samples));
}

std::vector<RunSample> samples_from_table(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw KeldoError("cannot read the names file " + quoted(path));
    std::vector<RunSample> samples;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 || line.empty()) continue;  // the header row
        const auto fields = split_tabs(line);
        const std::string where = "names file " + quoted(path) + ", line " + std::to_string(number) + ": ";
        if (fields.size() < 5) throw KeldoError(where + "expected index, name, header, role and source separated by tabs");
        if (fields[0] != std::to_string(samples.size()))
            throw KeldoError(where + "index " + quoted(fields[0]) + " where " + std::to_string(samples.size()) + " was expected");
        samples.push_back({fields[1].empty() ? fields[0] : fields[1], fields[2], fields[4]});
    }
    if (in.bad()) throw KeldoError("cannot read the names file " + quoted(path));
    return named(std::move(samples));
}

}  // namespace keldo
