#pragma once

#include "align/scoring.h"

namespace keldo {

// The code of a seed word: its letters read as base-4 digits, T 1, C 2, G 3, and A as well
// as every other byte 0, so that a word of any bytes has a code below seeds::table_length.
namespace seeds {

struct LetterValues {
    unsigned char value[256] = {};
    constexpr LetterValues() {
        value[static_cast<unsigned char>('T')] = 1;
        value[static_cast<unsigned char>('C')] = 2;
        value[static_cast<unsigned char>('G')] = 3;
    }
};
inline constexpr LetterValues letter_values;

// One table load instead of a branch per letter in the loops over every window.
inline unsigned int letter_value(char c) { return letter_values.value[static_cast<unsigned char>(c)]; }

inline unsigned int word_code(const char* word) {
    unsigned int code = 0;
    for (int k = 0; k < word_length; ++k) code = code * 4 + letter_value(word[k]);
    return code;
}

// The code of the word one letter to the right: `out` leaves at the front, `in` enters at the back.
inline unsigned int next_word_code(unsigned int code, char out, char in) {
    return ((code - letter_value(out) * coefficient) << 2) + letter_value(in);
}

}  // namespace seeds

}  // namespace keldo
