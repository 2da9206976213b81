/*
 * Turns an error number into a box the user can read: looks up the system's text for it, joins
 * that with the name of the call, if one is given, and returns the number unchanged.
 */
#include "views/ErrorBox.h"

#include "framework/Handles.h"
#include "framework/WideText.h"
#include "views/Boxes.h"

DWORD ReportProblem(HWND owner, keelwin::Problem problem, const std::wstring& subject, LPCWSTR call, DWORD error) {
    win::LocalMemory<wchar_t> systemText;
    // The system allocates the buffer here, so the size is 0.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(systemText.put()), 0, nullptr);
    const keelwin::SystemError detail{call != nullptr ? ToU16(call) : std::u16string(), error,
                                      length != 0 ? ToU16(std::wstring_view(systemText.get(), length))
                                                  : std::u16string(u"The system has no text for this error.")};
    ShowBox(owner, keelwin::ProblemBox(problem, ToU16(subject), detail));
    return error;
}
