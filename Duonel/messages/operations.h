#pragma once
// The share tool's operations, one row each, read by both programs: the word
// the tool is started with (VESKOPERATION), what the user calls it, and the
// words the front-end shows while it runs. The share tool maps each row to
// the stages it runs (entry/entry.cpp); the front-end reads the rest. An
// operation is added as one row here, its stages there, and its texts.
#include <array>
#include <cstddef>
#include <string_view>

namespace messages {

enum class Operation { Split, Combine, Check, Repair, Update };

enum class Target {
    File,         // the file to protect, in the working folder
    ShareFolder,  // a share folder of the set, in the working folder
};

struct OperationRow {
    Operation operation;
    // VESKOPERATION's value, exactly as the tool compares it.
    std::string_view word;
    Target target;
    // The user's verb, as in "Protect with Tessaron".
    std::u16string_view verb;
    // The front-end's title while it runs: "Protecting report.pdf".
    std::u16string_view doing;
    // The front-end's question while it runs: "Tessaron is still protecting
    // report.pdf. Stop it?"
    std::u16string_view stillDoing;
};

inline constexpr std::array<OperationRow, 5> kOperations{{
    {Operation::Split, "SPLIT", Target::File, u"Protect", u"Protecting ", u"Tessaron is still protecting "},
    {Operation::Combine, "COMBINE", Target::ShareFolder, u"Restore", u"Restoring ", u"Tessaron is still restoring "},
    {Operation::Check, "CHECK", Target::ShareFolder, u"Check", u"Checking ", u"Tessaron is still checking "},
    {Operation::Repair, "REPAIR", Target::ShareFolder, u"Repair", u"Repairing ",
     u"Tessaron is still repairing the shares of "},
    {Operation::Update, "UPDATE", Target::File, u"Update", u"Updating the protection of ",
     u"Tessaron is still updating the protection of "},
}};

// The row of an operation.
constexpr const OperationRow& rowOf(Operation operation) {
    for (const OperationRow& row : kOperations)
        if (row.operation == operation) return row;
    return kOperations[0];  // unreachable: every operation has a row (checked below)
}

// The row whose word is exactly `word`, or none.
constexpr const OperationRow* findOperation(std::string_view word) {
    for (const OperationRow& row : kOperations)
        if (row.word == word) return &row;
    return nullptr;
}

namespace detail {
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (static_cast<std::size_t>(kOperations[i].operation) != i) return false;
    return true;
}
}  // namespace detail
// The rows stand in the enum's order, so that a table indexed by Operation
// (the tool's stages, say) can be checked against this one.
static_assert(detail::rowsInOrder(), "one row per operation, in the enum's order");

}  // namespace messages
