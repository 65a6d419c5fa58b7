#include "platform/decimal.h"

namespace keldo {

int int_to_decimal(int value, char* out) {
    // Work on the magnitude as unsigned so that the most negative int converts too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char reversed[decimal_buffer_size];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = reversed[--count];
    out[length] = '\0';
    return length;
}

}  // namespace keldo
