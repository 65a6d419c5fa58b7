#pragma once

namespace keldo {

// Integer-to-decimal conversion for names and digit rows: writes the decimal form of value
// (with a leading '-' when negative) and a terminating zero into out, which must hold at least
// `decimal_buffer_size` bytes. Returns the number of characters written, the zero excluded.
constexpr int decimal_buffer_size = 12;

int int_to_decimal(int value, char* out);

}  // namespace keldo
