#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "sequences/dna_data.h"
#include "sequences/loci_table.h"

namespace keldo {

void DNAdata::Save(const char* path) const {
    OutputFile out(path);
    for (int i = 0; i < nseq; ++i) {
        out.write(">", 1);
        out.write(seqname[i], std::strlen(seqname[i]));
        out.write("\n", 1);
        out.write(seq[i], std::strlen(seq[i]));
        out.write("\n", 1);
    }
    out.finish();
}

void DNAdata::SaveSiteID(const char* path, const int* positions, int first, int last) const {
    int rows = 0;  // the longest text of the range
    for (int i = first; i <= last; ++i) rows = std::max(rows, seqlen[i]);
    // Each text is read along its length, a band's rows at a time, rather than one byte per
    // text per row.
    write_loci_table(path, positions, first, last, rows, [&](int p0, int count, LociBand& band) {
        for (int i = first; i <= last; ++i) {
            const char* text = seq[i] + p0;
            const int held = std::clamp(seqlen[i] - p0, 0, count);
            const int j = i - first;
            for (int r = 0; r < held; ++r) band.cell(r, j) = text[r];
            for (int r = held; r < count; ++r) band.cell(r, j) = ' ';
        }
    });
}

}  // namespace keldo
