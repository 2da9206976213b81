#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;
using ConstByteSpan = std::span<const std::uint8_t>;

// Overwrites memory that held a secret, in a way the optimiser cannot drop.
void secureWipe(void* data, std::size_t size);

// Lower-case hexadecimal, two digits a byte, nothing between them.
std::string toHex(ConstByteSpan bytes);

inline ConstByteSpan asBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
