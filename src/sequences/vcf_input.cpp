#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/reference_changes.h"
#include "sequences/variant_input.h"

namespace keldo {

namespace {

// htslib reports its own problems on stderr; while a file is read only keldo's one message
// should reach the user, so its log is silenced and restored afterwards.
class QuietHtslib {
public:
    QuietHtslib() : level_(hts_get_log_level()) { hts_set_log_level(HTS_LOG_OFF); }
    ~QuietHtslib() { hts_set_log_level(level_); }
    QuietHtslib(const QuietHtslib&) = delete;
    QuietHtslib& operator=(const QuietHtslib&) = delete;

private:
    htsLogLevel level_;
};

struct HtsFileCloser {
    void operator()(htsFile* file) const { hts_close(file); }
};
struct HeaderFreer {
    void operator()(bcf_hdr_t* header) const { bcf_hdr_destroy(header); }
};
struct RecordFreer {
    void operator()(bcf1_t* record) const { bcf_destroy(record); }
};
// htslib hands back its FORMAT arrays from malloc, to be released with free.
struct BufferFreer {
    void operator()(void* buffer) const { std::free(buffer); }  // NOLINT(cppcoreguidelines-no-malloc)
};

// One allele of a sample's call: an index into the record's alleles, or missing.
constexpr int missing_allele = -1;

// What one sample's call does to the reference, after the rules of the converter the 1000
// Genomes FASTA sets were made with: one allele other than REF applies that allele; a missing
// call puts N on a single-base site and keeps the reference at an indel; two different
// single-base alleles at a single-base site give their IUPAC code; any other mixture keeps the
// reference.
class VcfReader {
public:
    VcfReader(const std::string& path, const ReferenceSequence& reference, const VcfReading& options)
        : path_(path), reference_(reference), options_(options) {}

    // Collects every sample of the file into `into`.
    void read(EditedSamples& into) {
        const QuietHtslib quiet;
        open();
        const int samples = bcf_hdr_nsamples(header_.get());
        if (samples == 0) fail("its header names no sample (a sites-only VCF holds no genotypes)");
        changes_.resize(samples);
        listed_.assign(reference_.text.size() + 1, false);
        std::unique_ptr<bcf1_t, RecordFreer> record(bcf_init());
        int status;
        while ((status = bcf_read(file_.get(), header_.get(), record.get())) == 0) {
            ++record_number_;
            take(*record);
        }
        if (status < -1 || record->errcode != 0)
            fail("record " + std::to_string(record_number_ + 1) + " cannot be read: the file is damaged or cut short");
        collect(into);
    }

private:
    void open() {
        file_.reset(hts_open(path_.c_str(), "r"));
        if (!file_) throw KeldoError(quoted(path_) + ": cannot be opened as VCF or BCF");
        const htsFormat* format = hts_get_format(file_.get());
        if (format->category != variant_data) fail("not a VCF or BCF file");
        // A bgzip file must end in the empty block that marks its end: one without it was cut off.
        if (hts_check_EOF(file_.get()) == 0) fail("truncated: the BGZF end-of-file block is missing");
        header_.reset(bcf_hdr_read(file_.get()));
        if (!header_) fail("its header cannot be read");
    }

    [[noreturn]] void fail(const std::string& problem) const { throw KeldoError(quoted(path_) + ": " + problem); }

    std::string record_name(const bcf1_t& record) const {
        return "record " + std::to_string(record_number_) + " (" + bcf_seqname_safe(header_.get(), &record) + ":" +
               std::to_string(record.pos + 1) + ")";
    }

    [[noreturn]] void fail_at(const bcf1_t& record, const std::string& problem) const {
        fail(record_name(record) + ": " + problem);
    }

    std::string reference_label() const {
        return reference_.name.empty() ? "the reference" : "the reference " + quoted(reference_.name);
    }

    bool known_contig(const std::string& name) const {
        return name == "chrM" || name == "MT" || name == "M" || name == "chrMT" || name == reference_.name;
    }

    void take(bcf1_t& record) {
        if (bcf_unpack(&record, BCF_UN_STR | BCF_UN_FMT) != 0) fail_at(record, "cannot be read");
        const std::string contig = bcf_seqname_safe(header_.get(), &record);
        if (!known_contig(contig))
            fail_at(record, "contig " + quoted(contig) + " is not the mitochondrial genome (chrM, MT" +
                                (reference_.name.empty() ? "" : " or " + quoted(reference_.name)) + ")");
        check_ref(record);
        const int sample_count = static_cast<int>(changes_.size());
        int32_t* raw = nullptr;
        int raw_size = 0;
        const int values = bcf_get_genotypes(header_.get(), &record, &raw, &raw_size);
        const std::unique_ptr<int32_t, BufferFreer> genotypes(raw);
        if (values <= 0) fail_at(record, "has no GT (genotype) field");
        const int ploidy = values / sample_count;
        const std::vector<float> fractions = allele_fractions(record);
        std::vector<int> alleles;
        for (int sample = 0; sample < sample_count; ++sample) {
            alleles.clear();
            for (int k = 0; k < ploidy; ++k) {
                const int32_t value = raw[sample * ploidy + k];
                if (value == bcf_int32_vector_end) break;
                if (bcf_gt_is_missing(value)) {
                    alleles.push_back(missing_allele);
                    continue;
                }
                const int allele = bcf_gt_allele(value);
                if (allele >= record.n_allele)
                    fail_at(record, "sample " + quoted(header_->samples[sample]) + " calls allele " + std::to_string(allele) +
                                        ", but the record has " + std::to_string(record.n_allele - 1) + " ALT allele(s)");
                alleles.push_back(allele);
            }
            if (fractions.empty() || !apply_fraction(record, sample, alleles, fractions[sample]))
                apply_call(record, sample, alleles);
        }
    }

    // The first FORMAT allele fraction (AF, else HF) of every sample when the option asks for
    // them and the record has one; empty otherwise. A missing value is NaN.
    std::vector<float> allele_fractions(const bcf1_t& record) const {
        if (options_.major_fraction <= 0) return {};
        for (const char* tag : {"AF", "HF"}) {
            float* raw = nullptr;
            int raw_size = 0;
            const int values = bcf_get_format_float(header_.get(), const_cast<bcf1_t*>(&record), tag, &raw, &raw_size);
            const std::unique_ptr<float, BufferFreer> owned(raw);
            if (values <= 0) continue;
            const int per_sample = values / static_cast<int>(changes_.size());
            std::vector<float> fractions;
            for (std::size_t sample = 0; sample < changes_.size(); ++sample) {
                const float value = raw[sample * per_sample];
                fractions.push_back(bcf_float_is_missing(value) || bcf_float_is_vector_end(value) ? NAN : value);
            }
            return fractions;
        }
        return {};
    }

    // A call of one ALT allele (alone or beside REF) with a known fraction: the fraction
    // decides. Returns false when the call is not of that kind, for the GT rules to decide.
    bool apply_fraction(const bcf1_t& record, int sample, const std::vector<int>& alleles, float fraction) {
        if (std::isnan(fraction)) return false;
        int alt = 0;
        for (int allele : alleles) {
            if (allele == missing_allele || (allele > 0 && alt > 0 && allele != alt)) return false;
            if (allele > 0) alt = allele;
        }
        if (alt == 0) return false;
        const std::string ref = bases_of(record, 0), bases = bases_of(record, alt);
        if (symbolic(bases)) return false;
        const int position = static_cast<int>(record.pos) + 1;
        if (fraction >= options_.major_fraction) {
            changed(sample, position, ref, bases);
        } else if (fraction > 1 - options_.major_fraction && ref.size() == 1 && bases.size() == 1) {
            if (const char code = iupac_mixture(ref[0], bases[0]); code != 0) changed(sample, position, ref, std::string(1, code));
        }
        return true;
    }

    void check_ref(const bcf1_t& record) {
        const std::string ref = record.d.allele[0];
        const std::size_t start = static_cast<std::size_t>(record.pos);
        if (record.pos < 0 || start + ref.size() > reference_.text.size())
            fail_at(record, "REF " + quoted(ref) + " lies beyond the reference's " + std::to_string(reference_.text.size()) +
                                " bases");
        for (std::size_t k = 0; k < ref.size(); ++k) {
            const char expected = reference_.text[start + k];
            // N in the reference is a placeholder (rCRS 3107): any base may stand there.
            if (expected != 'N' && std::toupper(static_cast<unsigned char>(ref[k])) != expected)
                fail_at(record, "REF " + quoted(ref) + " does not match " + reference_label() + " (" +
                                    quoted(reference_.text.substr(start, ref.size())) + " at " +
                                    std::to_string(record.pos + 1) + ")");
            listed_[start + k + 1] = true;
        }
    }

    static bool single_bases(const bcf1_t& record) {
        for (int a = 0; a < record.n_allele; ++a)
            if (std::string_view(record.d.allele[a]).size() != 1) return false;
        return true;
    }

    // An allele as the sequence takes it: upper case; symbolic alleles (<DEL>, *) name no bases.
    static std::string bases_of(const bcf1_t& record, int allele) {
        std::string bases = record.d.allele[allele];
        for (char& c : bases) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return bases;
    }

    static bool symbolic(const std::string& allele) {
        return allele.empty() || allele.front() == '<' || allele == "*" || allele.find_first_not_of("ACGTNRYKMSWBDHV") != std::string::npos;
    }

    void apply_call(const bcf1_t& record, int sample, std::vector<int>& alleles) {
        if (alleles.empty()) return;
        const int position = static_cast<int>(record.pos) + 1;
        const std::string ref = bases_of(record, 0);
        if (std::find(alleles.begin(), alleles.end(), missing_allele) != alleles.end()) {
            if (single_bases(record)) changed(sample, position, ref, "N");
            return;
        }
        std::sort(alleles.begin(), alleles.end());
        alleles.erase(std::unique(alleles.begin(), alleles.end()), alleles.end());
        if (alleles.size() == 1) {
            if (alleles[0] == 0) return;
            const std::string alt = bases_of(record, alleles[0]);
            if (symbolic(alt)) {
                ++symbolic_calls_;
                return;
            }
            changed(sample, position, ref, alt);
            return;
        }
        if (alleles.size() != 2 || ref.size() != 1) return;
        const std::string first = bases_of(record, alleles[0]), second = bases_of(record, alleles[1]);
        if (first.size() != 1 || second.size() != 1) return;
        if (const char code = iupac_mixture(first[0], second[0]); code != 0) changed(sample, position, ref, std::string(1, code));
    }

    void changed(int sample, int position, const std::string& ref, const std::string& alt) {
        if (!changes_[sample].replace(position, ref, alt)) ++overlapping_calls_;
    }

    // Ranges of the positions some record's REF covers.
    std::vector<std::pair<int, int>> listed_ranges() const {
        std::vector<std::pair<int, int>> ranges;
        for (int position = 1; position < static_cast<int>(listed_.size()); ++position) {
            if (!listed_[position]) continue;
            if (!ranges.empty() && ranges.back().second == position - 1)
                ranges.back().second = position;
            else
                ranges.emplace_back(position, position);
        }
        if (ranges.empty()) ranges.emplace_back(0, 0);  // nothing listed: everything is N
        return ranges;
    }

    // Each sample's changes become its edits and are dropped at once, so that the two forms
    // of all samples are never held together.
    void collect(EditedSamples& samples) {
        if (symbolic_calls_ > 0)
            warn(quoted(path_) + ": " + std::to_string(symbolic_calls_) +
                 " call(s) of a symbolic ALT allele (<DEL>, *) left as the reference");
        if (overlapping_calls_ > 0)
            warn(quoted(path_) + ": " + std::to_string(overlapping_calls_) +
                 " call(s) overlapping an earlier call of the same sample skipped");
        const auto ranges = listed_ranges();
        for (std::size_t sample = 0; sample < changes_.size(); ++sample) {
            if (options_.missing_as_n) changes_[sample].keep_only(ranges);
            samples.add(header_->samples[sample], changes_[sample]);
            changes_[sample] = ReferenceChanges();
        }
    }

    const std::string& path_;
    const ReferenceSequence& reference_;
    const VcfReading& options_;
    std::unique_ptr<htsFile, HtsFileCloser> file_;
    std::unique_ptr<bcf_hdr_t, HeaderFreer> header_;
    std::vector<ReferenceChanges> changes_;
    std::vector<bool> listed_;  // by 1-based position
    long record_number_ = 0;
    long symbolic_calls_ = 0;
    long overlapping_calls_ = 0;
};

}  // namespace

char iupac_mixture(char first, char second) {
    static constexpr struct {
        char a, b, code;
    } codes[] = {{'A', 'G', 'R'}, {'C', 'T', 'Y'}, {'C', 'G', 'S'}, {'A', 'T', 'W'}, {'G', 'T', 'K'}, {'A', 'C', 'M'}};
    for (const auto& c : codes)
        if ((first == c.a && second == c.b) || (first == c.b && second == c.a)) return c.code;
    return 0;
}

int read_vcf_samples(DNAdata& store, const std::string& path, const ReferenceSequence& reference, const VcfReading& options) {
    EditedSamples samples(store, reference);
    VcfReader(path, reference, options).read(samples);
    const int count = samples.count();
    samples.append_to(store, path);
    return count;
}

}  // namespace keldo
