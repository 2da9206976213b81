// The owners of Win32 handles (Keelwin/framework/Handles.h): what counts as
// empty, that what is held is given back exactly once, and the pipe's end of
// output that the tool runner relies on.
#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

HANDLE newEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

bool isOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

TEST(Handles, NullAndInvalidHandleValueAreBothEmpty) {
    EXPECT_FALSE(win::Handle());
    EXPECT_FALSE(win::Handle(nullptr));
    // Owning INVALID_HANDLE_VALUE (what a failed CreateFileW returns) closes
    // nothing when the owner goes; it is also the current process's
    // pseudo-handle, which must never be closed.
    {
        const win::Handle failed(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(failed);
    }
    EXPECT_TRUE(isOpen(GetCurrentProcess()));
}

// A folder search: a failed one (INVALID_HANDLE_VALUE) is empty and closes
// nothing; a search in progress is closed with FindClose when its owner goes.
TEST(Handles, AFolderSearchIsClosedWhenItsOwnerGoes) {
    WIN32_FIND_DATAW found;
    {
        const win::FindHandle none(FindFirstFileW(L"no such folder\\*", &found));
        EXPECT_FALSE(none);
        EXPECT_FALSE(win::FindHandle());
    }
    wchar_t windows[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    HANDLE raw = FindFirstFileW((std::wstring(windows) + L"\\*").c_str(), &found);
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    {
        const win::FindHandle owner(raw);
        EXPECT_TRUE(owner);
        EXPECT_TRUE(FindNextFileW(raw, &found));
    }
    SetLastError(0);
    EXPECT_FALSE(FindNextFileW(raw, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Handles, AKernelHandleIsClosedWhenItsOwnerGoes) {
    HANDLE raw = newEvent();
    ASSERT_NE(raw, nullptr);
    {
        const win::Handle owner(raw);
        EXPECT_TRUE(owner);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(Handles, MovingHandsOverAndPutClosesWhatWasHeld) {
    HANDLE first = newEvent();
    win::Handle a(first);
    win::Handle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), first);
    EXPECT_TRUE(isOpen(first));

    HANDLE* slot = b.put();
    EXPECT_FALSE(isOpen(first));
    EXPECT_EQ(*slot, nullptr);
    *slot = newEvent();
    EXPECT_TRUE(b);

    HANDLE kept = b.release();
    EXPECT_FALSE(b);
    EXPECT_TRUE(isOpen(kept));
    CloseHandle(kept);
}

TEST(Handles, ARegistryKeyIsClosedWhenItsOwnerGoes) {
    HKEY raw = nullptr;
    {
        win::RegistryKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
        raw = key.get();
        EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_NE(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
}

TEST(Handles, LocalMemoryTakesWhatASystemCallAllocates) {
    win::LocalMemory<wchar_t> text;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(text.put()), 0, nullptr);
    ASSERT_NE(length, 0u);
    EXPECT_TRUE(text);
    EXPECT_GE(LocalSize(text.get()), length * sizeof(wchar_t));

    const win::LocalMemory<void> work(LocalAlloc(LMEM_FIXED, 0x4000));
    EXPECT_TRUE(work);
    EXPECT_GE(LocalSize(work.get()), 0x4000u);
}

// With its write end closed and its data read, a pipe's read end reports the
// end: the tool runner's loop ends there.
TEST(Handles, APipeEndsWhenItsWriteEndIsClosed) {
    win::Pipe pipe;
    ASSERT_TRUE(pipe.Create(nullptr));
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(pipe.write.get(), "abc", 3, &done, nullptr));
    pipe.write.reset();

    char bytes[16];
    ASSERT_TRUE(ReadFile(pipe.read.get(), bytes, sizeof(bytes), &done, nullptr));
    EXPECT_EQ(done, 3u);
    EXPECT_FALSE(ReadFile(pipe.read.get(), bytes, sizeof(bytes), &done, nullptr) && done != 0);
}

}  // namespace
