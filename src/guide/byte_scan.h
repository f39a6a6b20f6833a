// Whole-buffer byte passes for the working copy: counting line ends, and
// turning one byte into another. Sixteen bytes at a time where the machine
// has SSE2 (every x86-64 does), one at a time elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hytra {

// The number of bytes equal to `byte` in [p, p + n).
std::int64_t CountByte(const char* p, std::size_t n, char byte);

// Replaces every byte `from` in [p, p + n) by `to`.
void ReplaceByte(char* p, std::size_t n, char from, char to);

}  // namespace hytra
