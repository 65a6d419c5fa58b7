#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace keldo {

// One change of a text against its reference: the reference's letters [start, start + removed)
// (0-based) are replaced by `letters` followed by `unknown` letters N. An insertion removes
// nothing; a deletion writes nothing; a run of N costs its length's few bytes.
struct ReferenceEdit {
    int start = 0;
    int removed = 0;
    std::string letters;
    int unknown = 0;
};

// Texts held as their edits of one reference, for samples given as variants: a human
// mitogenome differs from the reference in some 40 to 80 places, so each text takes a few
// hundred bytes here instead of its 16,569 letters. The edits of every text are packed into
// one byte array; the whole text is made only when asked for.
class EditedTexts {
public:
    explicit EditedTexts(std::shared_ptr<const std::string> reference);

    // Appends a text given as edits in increasing order of start that do not overlap (two may
    // touch: one may start where the one before it ends).
    void add(const std::vector<ReferenceEdit>& edits);

    int size() const { return static_cast<int>(ends_.size()); }
    const std::shared_ptr<const std::string>& reference() const { return reference_; }

    // Text k: the reference with its edits applied.
    std::string text(int k) const;
    // The letters of text k and how many of them are N, counted without making the text.
    std::size_t length(int k) const;
    std::size_t unknown(int k) const;

private:
    template <typename Visit>
    void visit(int k, Visit&& visit) const;

    std::shared_ptr<const std::string> reference_;
    std::size_t reference_unknown_;     // letters N of the reference
    std::vector<unsigned char> bytes_;  // the edits of every text, one after the other
    std::vector<std::size_t> ends_;     // of each text's edits in bytes_
};

}  // namespace keldo
