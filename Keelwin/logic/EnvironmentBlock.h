#pragma once
// The environment the share tool starts with: the front-end's own, with the
// tool's variables set or removed, as one block for CreateProcessW. The
// front-end's own environment is never changed, so a run leaves nothing
// behind for the next one. Text is UTF-16 (char16_t), as in the rest of the
// portable logic.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// One variable as the tool is to see it: set to value, or absent when there
// is none.
struct VariableChange {
    std::u16string name;
    std::optional<std::u16string> value;
};

// Whether two variable names are the same to Windows, which compares them
// without regard to case.
bool SameVariableName(std::u16string_view a, std::u16string_view b);

// The name of an entry "name=value": up to its first "=" after the first
// character, so that the system's "=C:=C:\dir" entries (each drive's current
// folder) are named "=C:". An entry without "=" is all name.
std::u16string_view VariableNameOf(std::u16string_view entry);

// The block for the child: the entries of `parent` ("name=value" strings,
// each ended by a zero, as GetEnvironmentStringsW lists them; an empty entry
// ends the list) with every entry named by a change replaced by that change
// or, when it has no value, left out. A variable that the parent lacks is
// added where its name sorts among the others, case aside, which is where
// Windows itself puts a new variable. Every other entry is kept as it is and
// where it is. The block ends with an empty entry: two zeros in a row.
std::u16string ChildEnvironment(std::u16string_view parent, const std::vector<VariableChange>& changes);

}  // namespace keelwin
