#pragma once
// Errors are values that carry a readable text. The stages print that text
// behind their own labels, so it must read well on its own: no trailing line
// break, the system's own wording where there is one.
#include <expected>
#include <string>
#include <utility>

struct Error {
    std::string text;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected(Error{std::move(text)});
}

inline std::unexpected<Error> fail(Error e) {
    return std::unexpected(std::move(e));
}

// A broken invariant inside the program, never bad input: stop loudly.
[[noreturn]] void panic(const char* text);
