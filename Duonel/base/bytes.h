#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Memory that starts on a page boundary, for the buffers that files are read
// into: a read past the system's cache goes straight into such a buffer, with
// no copy, where its offset and length are whole pages too (platform/files.h).
inline constexpr std::size_t kPageAlignment = 4096;
template <class T>
struct PageAlignedAllocator {
    using value_type = T;
    PageAlignedAllocator() = default;
    template <class U>
    PageAlignedAllocator(const PageAlignedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kPageAlignment}));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t{kPageAlignment}); }
    template <class U>
    bool operator==(const PageAlignedAllocator<U>&) const noexcept { return true; }
};
using AlignedBytes = std::vector<std::uint8_t, PageAlignedAllocator<std::uint8_t>>;
using ByteSpan = std::span<std::uint8_t>;
using ConstByteSpan = std::span<const std::uint8_t>;

// Overwrites memory that held a secret, in a way the optimiser cannot drop.
void secureWipe(void* data, std::size_t size);

// Lower-case hexadecimal, two digits a byte, nothing between them.
std::string toHex(ConstByteSpan bytes);

inline ConstByteSpan asBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
