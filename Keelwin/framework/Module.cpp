#include "framework/Module.h"

namespace {
HINSTANCE programInstance = nullptr;
}  // namespace

void AfxSetInstanceHandle(HINSTANCE hInstance) { programInstance = hInstance; }

HINSTANCE AfxGetInstanceHandle() { return programInstance; }
