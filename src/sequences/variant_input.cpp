#include "sequences/variant_input.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/edited_texts.h"
#include "sequences/reference_changes.h"

namespace keldo {

ReferenceSequence read_reference_sequence(const std::string& path) {
    DNAdata store;
    const int count = store.SequenceFileOpen(path.c_str());
    if (count != 1)
        throw KeldoError("the reference file " + quoted(path) + " holds " + std::to_string(count) +
                         " sequences; it must hold exactly one");
    std::string header = store.seqname[0];
    if (!header.empty() && header[0] == '>') header.erase(0, 1);
    return {header.substr(0, header.find_first_of(" \t")), store.GetSeq(0)};
}

namespace {

// The reference text of the store's last variant samples when it equals `text`; else a copy.
std::shared_ptr<const std::string> shared_reference(const DNAdata& store, const std::string& text) {
    for (auto file = store.sourcefiles.rbegin(); file != store.sourcefiles.rend(); ++file)
        if (file->edited) {
            if (*file->edited->reference() == text) return file->edited->reference();
            break;
        }
    return std::make_shared<const std::string>(text);
}

}  // namespace

EditedSamples::EditedSamples(const DNAdata& store, const ReferenceSequence& reference)
    : texts_(std::make_shared<EditedTexts>(shared_reference(store, reference.text))) {}

void EditedSamples::add(const std::string& name, const ReferenceChanges& changes) {
    headers_.push_back((">" + name).substr(0, DNAdata::name_width - 1));
    texts_->add(changes.edits(*texts_->reference()));
}

void EditedSamples::append_to(DNAdata& store, const std::string& path) {
    store.AddEditedSequences(path, headers_, std::move(texts_));
    headers_.clear();
}
}  // namespace keldo
