#pragma once
// The proof that a share set on disk is whole: its shares read back, and
// every key group with every file group shown to restore the file, in the
// split verification's words.
#include "shareset/share_set.h"

// False at the first failure, which is told. A key group that cannot be
// combined ends the tool with exit code 1 where keyGroupFailureIsFatal (as
// the split's verification always has); otherwise it is told as a failure.
bool verifyCombinations(const share_set::ShareSet& set, bool keyGroupFailureIsFatal);
