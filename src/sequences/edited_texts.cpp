#include "sequences/edited_texts.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace keldo {

namespace {

// Numbers are packed seven bits a byte, the high bit set on every byte but the last: the gaps
// between edits and their sizes mostly fit in one or two bytes.
void put_number(std::vector<unsigned char>& bytes, std::size_t number) {
    for (; number >= 0x80; number >>= 7) bytes.push_back(static_cast<unsigned char>(number | 0x80));
    bytes.push_back(static_cast<unsigned char>(number));
}

std::size_t take_number(const unsigned char*& at) {
    std::size_t number = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        number |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return number;
    }
}

std::size_t count_unknown(std::string_view letters) { return static_cast<std::size_t>(std::count(letters.begin(), letters.end(), 'N')); }

}  // namespace

EditedTexts::EditedTexts(std::shared_ptr<const std::string> reference)
    : reference_(std::move(reference)), reference_unknown_(count_unknown(*reference_)) {}

void EditedTexts::add(const std::vector<ReferenceEdit>& edits) {
    std::size_t end = 0;  // of the previous edit in the reference
    for (const ReferenceEdit& edit : edits) {
        const auto start = static_cast<std::size_t>(edit.start);
        if (edit.start < 0 || edit.removed < 0 || edit.unknown < 0 || start < end ||
            start + static_cast<std::size_t>(edit.removed) > reference_->size())
            throw std::logic_error("edits out of order or beyond the reference");
        put_number(bytes_, start - end);
        put_number(bytes_, static_cast<std::size_t>(edit.removed));
        put_number(bytes_, edit.letters.size());
        put_number(bytes_, static_cast<std::size_t>(edit.unknown));
        bytes_.insert(bytes_.end(), edit.letters.begin(), edit.letters.end());
        end = start + static_cast<std::size_t>(edit.removed);
    }
    ends_.push_back(bytes_.size());
}

// Calls visit(start, removed, letters, unknown) for each edit of text k, in order.
template <typename Visit>
void EditedTexts::visit(int k, Visit&& visit) const {
    const auto index = static_cast<std::size_t>(k);
    const unsigned char* at = bytes_.data() + (index == 0 ? 0 : ends_[index - 1]);
    const unsigned char* const end = bytes_.data() + ends_[index];
    std::size_t reference_at = 0;
    while (at < end) {
        const std::size_t start = reference_at + take_number(at);
        const std::size_t removed = take_number(at);
        const std::size_t letter_count = take_number(at);
        const std::size_t unknown = take_number(at);
        const std::string_view letters(reinterpret_cast<const char*>(at), letter_count);
        at += letter_count;
        visit(start, removed, letters, unknown);
        reference_at = start + removed;
    }
}

std::string EditedTexts::text(int k) const {
    const std::string& reference = *reference_;
    std::string text;
    text.reserve(length(k));
    std::size_t copied = 0;  // reference letters written or removed
    visit(k, [&](std::size_t start, std::size_t removed, std::string_view letters, std::size_t unknown) {
        text.append(reference, copied, start - copied);
        text += letters;
        text.append(unknown, 'N');
        copied = start + removed;
    });
    text.append(reference, copied);
    return text;
}

std::size_t EditedTexts::length(int k) const {
    std::size_t length = reference_->size();
    visit(k, [&](std::size_t, std::size_t removed, std::string_view letters, std::size_t unknown) {
        length = length - removed + letters.size() + unknown;
    });
    return length;
}

std::size_t EditedTexts::unknown(int k) const {
    const std::string_view reference = *reference_;
    std::size_t count = reference_unknown_;
    visit(k, [&](std::size_t start, std::size_t removed, std::string_view letters, std::size_t unknown) {
        count = count - count_unknown(reference.substr(start, removed)) + count_unknown(letters) + unknown;
    });
    return count;
}

}  // namespace keldo
