#include "logic/EnvironmentBlock.h"

#include "logic/AsciiCase.h"

#include <algorithm>

namespace keelwin {

namespace {

// Names are compared as Windows compares them, with both sides in capitals.
// The tool's names are ASCII, so folding ASCII letters decides whether an
// entry is one of them; other characters only ever decide where a new
// variable goes among the others.
bool SortsBefore(std::u16string_view a, std::u16string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return UpperAscii(x) < UpperAscii(y); });
}

std::vector<std::u16string_view> EntriesOf(std::u16string_view block) {
    std::vector<std::u16string_view> entries;
    while (!block.empty()) {
        const std::size_t end = std::min(block.find(u'\0'), block.size());
        if (end == 0) break;
        entries.push_back(block.substr(0, end));
        block.remove_prefix(std::min(end + 1, block.size()));
    }
    return entries;
}

}  // namespace

bool SameVariableName(std::u16string_view a, std::u16string_view b) { return SameWithoutCase(a, b); }

std::u16string_view VariableNameOf(std::u16string_view entry) {
    const std::size_t equals = entry.find(u'=', 1);
    return equals == std::u16string_view::npos ? entry : entry.substr(0, equals);
}

std::u16string ChildEnvironment(std::u16string_view parent, const std::vector<VariableChange>& changes) {
    std::vector<std::u16string> entries;
    for (std::u16string_view entry : EntriesOf(parent)) entries.emplace_back(entry);

    for (const VariableChange& change : changes) {
        const auto named = [&change](const std::u16string& entry) {
            return SameVariableName(VariableNameOf(entry), change.name);
        };
        // Where the variable is, or where it sorts; any further entry of the
        // same name goes, so that the tool never sees an old value.
        auto at = std::find_if(entries.begin(), entries.end(), named);
        if (at != entries.end()) {
            const auto index = at - entries.begin();
            entries.erase(std::remove_if(at, entries.end(), named), entries.end());
            at = entries.begin() + index;
        } else {
            at = std::find_if(entries.begin(), entries.end(), [&change](const std::u16string& entry) {
                return SortsBefore(change.name, VariableNameOf(entry));
            });
        }
        if (change.value) entries.insert(at, change.name + u'=' + *change.value);
    }

    std::u16string block;
    for (const std::u16string& entry : entries) {
        block += entry;
        block += u'\0';
    }
    // An empty block still needs both zeros.
    if (entries.empty()) block += u'\0';
    block += u'\0';
    return block;
}

}  // namespace keelwin
