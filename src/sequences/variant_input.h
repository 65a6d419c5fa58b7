#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace keldo {

class DNAdata;
class EditedTexts;
class ReferenceChanges;

// Samples given as variants against a reference (VCF/BCF calls, HaploGrep HSD profiles) are
// turned into sequences of that reference and appended to a store, one per sample, named as
// the file names them; a store that does not keep its texts holds them as their edits. Every error names the file and the record or line and is
// thrown as KeldoError before anything is appended.

struct ReferenceSequence {
    std::string name;  // the first word of its FASTA header, without '>'
    std::string text;  // upper case
};

// The one sequence of a reference FASTA file.
ReferenceSequence read_reference_sequence(const std::string& path);

// Options of the VCF reader.
struct VcfReading {
    // Positions no record lists read N instead of the reference's base, for call sets that
    // list only the variants of covered positions.
    bool missing_as_n = false;
    // When above 0 (at most 1, above 0.5): a FORMAT allele fraction (AF, else HF) of a call of
    // one ALT allele decides it: at least this fraction, the ALT; at most 1 minus it, the
    // reference; between, the IUPAC code of the two (the reference at an indel).
    double major_fraction = 0;
};

// Reads a VCF (plain, gzip or bgzip) or BCF file with htslib; returns the number of samples.
int read_vcf_samples(DNAdata& store, const std::string& path, const ReferenceSequence& reference,
                     const VcfReading& options = {});

// Reads a HaploGrep HSD file (SampleID, Range, Haplogroup, then one variant per column);
// returns the number of samples.
int read_hsd_samples(DNAdata& store, const std::string& path, const ReferenceSequence& reference);

// The letter for two different bases, as IUPAC writes their mixture; 0 for any other pair.
char iupac_mixture(char first, char second);

// The samples of one variant file as its reader collects them: their names and their texts as
// edits of the reference, appended to the store together once the whole file was read.
class EditedSamples {
public:
    // The samples share the reference with the store's samples of earlier variant files when
    // it is the same text, so that a folder of many files holds it once.
    EditedSamples(const DNAdata& store, const ReferenceSequence& reference);
    void add(const std::string& name, const ReferenceChanges& changes);
    int count() const { return static_cast<int>(headers_.size()); }
    // Appends the samples read from `path`, each named as a FASTA header of its name would be.
    void append_to(DNAdata& store, const std::string& path);

private:
    std::vector<std::string> headers_;
    std::shared_ptr<EditedTexts> texts_;
};

// What a file name says a file holds: .vcf, .vcf.gz, .bcf are VCF/BCF, .hsd and .hsd.gz HSD
// (any letter case).
enum class VariantFileKind { none, vcf, hsd };
VariantFileKind variant_file_kind(const std::string& name);

// The names of a folder's variant files, in byte order.
std::vector<std::string> list_variant_files(const std::string& dir);

// Reads a folder's FASTA files (*.fasta, *.fasta.gz) and variant files together, in byte order
// of their names, the variant files applied to `reference`; returns the sequences read.
int read_mixed_directory(DNAdata& store, const std::string& dir, const ReferenceSequence& reference);

}  // namespace keldo
