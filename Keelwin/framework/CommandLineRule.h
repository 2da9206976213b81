#pragma once
// Which arguments of the command line are switches, kept apart from the
// Win32 parser so that it can be tested on any platform.

namespace framework {

// A switch begins with "-" or "/"; everything else is a plain argument.
template <class StringView>
bool IsSwitchArgument(StringView argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

}  // namespace framework
