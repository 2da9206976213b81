/*
 * Turns Windows error numbers into text and fills buffers from the system's preferred random
 * generator. Both functions stand alone and keep no state between calls. An armed fault makes
 * systemRandom return before it asks the system for a single byte.
 */
#include "platform/system.h"
#include "platform/fault.h"
#include "base/utf.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>

namespace platform {

std::string systemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the text itself, so it has to go back through LocalFree once it is
    // copied. Inserts are ignored because no arguments are passed for them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n && text) {
        out = narrow(std::wstring_view(text, n));
        LocalFree(text);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    }
    // A number the system has no text for still gives a message: code 5000000 becomes "system
    // error 5000000".
    if (out.empty()) out = "system error " + std::to_string(code);
    return out;
}

Status systemRandom(ByteSpan buf) {
    TESSARON_FAULT(Op::Random, "");
    constexpr std::size_t kMaxRequest = 1u << 30;  // the length is a ULONG
    for (std::size_t done = 0; done < buf.size();) {
        const std::size_t want = std::min(kMaxRequest, buf.size() - done);
        const NTSTATUS status =
            BCryptGenRandom(nullptr, buf.data() + done, static_cast<ULONG>(want), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
            return fail(std::string("the system's random source failed with status ") + code);
        }
        // A request either fills its whole length or fails, so there is no short count to handle.
        done += want;
    }
    viewRandom(std::span<std::uint8_t>(buf.data(), buf.size()));
    return {};
}

}  // namespace platform
