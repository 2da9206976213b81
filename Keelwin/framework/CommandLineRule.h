#pragma once
// The rule by which the command line names the program's target, kept apart
// from the Win32 parser so that it can be tested on any platform.
#include <cstddef>
#include <span>

namespace framework {

// A switch begins with "-" or "/"; everything else is a plain argument.
template <class StringView>
bool IsSwitchArgument(StringView argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

// The index of the first plain argument, or arguments.size() when there is
// none. Later plain arguments are ignored.
template <class StringView>
std::size_t FirstPlainArgument(std::span<const StringView> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (!IsSwitchArgument(arguments[i])) return i;
    return arguments.size();
}

}  // namespace framework
