#pragma once
// The proof that a share set on disk is whole: its six shares read back, and
// every key pair with every file pair shown to restore the file, in the
// split verification's words.
#include "shareset/share_set.h"

// False at the first failure, which is told. A key pair that cannot be
// combined ends the tool with exit code 1 where keyPairFailureIsFatal (as the
// split's verification always has); otherwise it is told as a failure.
bool verifyCombinations(const share_set::ShareSet& set, bool keyPairFailureIsFatal);
