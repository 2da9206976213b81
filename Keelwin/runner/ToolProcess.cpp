#include "runner/ToolProcess.h"
#include "framework/WideText.h"
#include "logic/RunnerLogic.h"
#include "messages/variables.h"
#include "views/ErrorBox.h"


#include <cstdint>
#include <memory>
#include <optional>

namespace {

constexpr DWORD kProgressChunkSize = 256;

// A handle's value as the tool reads it from its environment.
std::u16string HandleNumber(HANDLE h) { return ToU16(std::to_wstring(reinterpret_cast<std::uintptr_t>(h))); }

// The front-end's environment as the system lists it: its entries, each
// ended by a zero.
std::u16string OwnEnvironment(const wchar_t* strings) {
    const wchar_t* end = strings;
    while (*end != L'\0') end += wcslen(end) + 1;
    return std::u16string(strings, end);
}

// What the progress thread owns: the channel's read end and where its
// reports go.
struct ProgressWatch {
    win::Handle pipe;
    std::function<bool(int)> report;
};

DWORD WINAPI ProgressThread(LPVOID pParam) {
    const std::unique_ptr<ProgressWatch> watch(static_cast<ProgressWatch*>(pParam));
    keelwin::ProgressReader reader;
    char bytes[kProgressChunkSize];
    DWORD got = 0;
    while (ReadFile(watch->pipe.get(), bytes, sizeof bytes, &got, nullptr) && got != 0) {
        const std::optional<int> permille = reader.Take(std::string_view(bytes, got));
        if (permille && !watch->report(*permille)) break;
    }
    return 0;
}

}  // namespace

DWORD ToolProcess::Prepare(const std::vector<keelwin::VariableChange>& variables, HANDLE stopEvent, HANDLE goEvent,
                          HWND owner) {
    const auto failed = [owner](LPCWSTR call) {
        const DWORD error = GetLastError();
        return ReportProblem(owner, keelwin::Problem::ToolNotPrepared, {}, call, error);
    };
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!output_.Create(&inherit)) return failed(L"CreatePipe");
    if (!SetHandleInformation(output_.read.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(L"SetHandleInformation");
    if (!input_.Create(&inherit)) return failed(L"CreatePipe");
    if (!SetHandleInformation(input_.write.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(L"SetHandleInformation");
    if (!progress_.Create(&inherit)) return failed(L"CreatePipe");
    if (!SetHandleInformation(progress_.read.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(L"SetHandleInformation");

    const win::EnvironmentStrings own(GetEnvironmentStringsW());
    if (!own) return failed(L"GetEnvironmentStrings");
    std::vector<keelwin::VariableChange> changes = variables;
    changes.push_back({std::u16string(messages::kProgressVariable.wide), HandleNumber(progress_.write.get())});
    changes.push_back({std::u16string(messages::kStopVariable.wide), HandleNumber(stopEvent)});
    changes.push_back({std::u16string(messages::kPauseVariable.wide), HandleNumber(goEvent)});
    environment_ = keelwin::ChildEnvironment(OwnEnvironment(own.get()), changes);
    return 0;
}

BOOL ToolProcess::Start(const std::wstring& toolPath, const std::wstring& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_.read.get();
    startup.hStdOutput = output_.write.get();
    startup.hStdError = output_.write.get();

    std::wstring commandLine = L"\"" + toolPath + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(toolPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                        environment_.data(), folder.c_str(), &startup, &started))
        return FALSE;
    // The first thread's handle is of no use here.
    win::Process tool(started);
    process_ = std::move(tool.process);

    // With our copies of the tool's ends closed, the output pipe and the
    // progress channel end when the tool does.
    output_.write.reset();
    input_.read.reset();
    progress_.write.reset();
    return TRUE;
}

void ToolProcess::WatchProgress(std::function<bool(int permille)> report) {
    auto watch = std::make_unique<ProgressWatch>(ProgressWatch{std::move(progress_.read), std::move(report)});
    watcher_.reset(CreateThread(nullptr, 0, ProgressThread, watch.get(), 0, nullptr));
    // The thread owns what it watches from here on.
    if (watcher_) watch.release();
}

std::string_view ToolProcess::ReadOutput() {
    DWORD got = 0;
    if (!ReadFile(output_.read.get(), outputBuffer_.data(), static_cast<DWORD>(outputBuffer_.size()), &got, nullptr))
        return {};
    return std::string_view(outputBuffer_.data(), got);
}

DWORD ToolProcess::WaitForEnd() {
    DWORD exitCode = 0;
    WaitForSingleObject(process_.get(), INFINITE);
    GetExitCodeProcess(process_.get(), &exitCode);
    process_.reset();
    // The channel has ended with the tool: the last report has been handed on.
    if (watcher_) WaitForSingleObject(watcher_.get(), INFINITE);
    return exitCode;
}
