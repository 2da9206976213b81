#pragma once
// The one owning buffer for secrets: keys, nonces, key records, random
// coefficients, plaintext chunks and whatever combines into one of them.
// It is a std::vector whose allocator wipes every block before handing it
// back, so a secret is wiped when its buffer goes away, and also when the
// buffer grows and moves, without anyone having to remember a call.
#include "base/bytes.h"

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        secureWipe(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

using SecureBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
