#pragma once
// The environment variables that start a run of the share tool without
// arguments, and the channels the front-end gives it: their names, defined
// once and read by both programs (the tool reads them, the front-end sets
// them). Each name comes as UTF-8 for the tool and as UTF-16 for the
// front-end's environment block, made from one literal.
namespace messages {

struct Variable {
    const char* name;
    const char16_t* wide;
};

// One literal, both spellings: u"" followed by a plain literal is a UTF-16
// literal of the same characters.
#define TESSARON_VARIABLE(text) \
    ::messages::Variable { text, u"" text }

// The operation's word (OperationRow::word).
inline constexpr Variable kOperationVariable = TESSARON_VARIABLE("VESKOPERATION");
// The file to protect, or the share folder to restore from, in the working
// folder.
inline constexpr Variable kFileListVariable = TESSARON_VARIABLE("VESKFILELIST");
// Further folders, joined by the platform's separator of path lists: where a
// split puts its share folders, or where a reader looks for shares.
inline constexpr Variable kShareFoldersVariable = TESSARON_VARIABLE("VESKSHAREFOLDERS");
// The folder that receives a restored file.
inline constexpr Variable kRestoreToVariable = TESSARON_VARIABLE("VESKRESTORETO");
// The folders that receive the share folders a repair rebuilds, where the
// set's share folders are kept apart, joined as VESKSHAREFOLDERS is: one for
// each share folder rebuilt, in the order of their numbers.
inline constexpr Variable kRepairToVariable = TESSARON_VARIABLE("VESKREPAIRTO");
// The front-end's channels: how far the run has got, a stop it asks for, a
// pause it holds the run in (platform/process.h).
inline constexpr Variable kProgressVariable = TESSARON_VARIABLE("VESKPROGRESS");
inline constexpr Variable kStopVariable = TESSARON_VARIABLE("VESKSTOP");
inline constexpr Variable kPauseVariable = TESSARON_VARIABLE("VESKPAUSE");

#undef TESSARON_VARIABLE

}  // namespace messages
