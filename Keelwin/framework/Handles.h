#pragma once
// Owners for what the front-end gets from Win32 and must give back: kernel
// handles (threads, events, pipe ends, processes), folder searches, registry
// keys, local and shell memory, COM objects, the environment's copy, the COM
// apartment.
// Each owner closes or frees what it holds when it goes, on every way out,
// and is moved, never copied. A new Win32 call that opens or allocates
// something takes an owner from here rather than a hand-written close.
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace win {

// One owner for every kind; Traits says what the kind's "none" is, which
// values hold something, and how it is given back.
template <class Traits>
class Unique {
public:
    using Type = typename Traits::Type;

    Unique() = default;
    explicit Unique(Type value) : value_(value) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : value_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Unique() { reset(); }

    Type get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }

    // Gives back what is held and holds value instead.
    void reset(Type value = Traits::None()) {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }
    Type release() { return std::exchange(value_, Traits::None()); }
    // For a call that hands out what it opens through a pointer; gives back
    // what was held first.
    Type* put() {
        reset();
        return &value_;
    }

private:
    Type value_ = Traits::None();
};

struct KernelHandleTraits {
    using Type = HANDLE;
    static constexpr Type None() { return nullptr; }
    // Some calls fail with null, others (files, among them) with
    // INVALID_HANDLE_VALUE: neither is closed.
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::CloseHandle(h); }
};

struct RegistryKeyTraits {
    using Type = HKEY;
    static constexpr Type None() { return nullptr; }
    static bool IsValid(Type key) { return key != nullptr; }
    static void Close(Type key) { ::RegCloseKey(key); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type None() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::FindClose(h); }
};

template <class T>
struct LocalMemoryTraits {
    using Type = T*;
    static constexpr Type None() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { ::LocalFree(p); }
};

template <class T>
struct CoTaskMemoryTraits {
    using Type = T*;
    static constexpr Type None() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { ::CoTaskMemFree(p); }
};

template <class T>
struct ComObjectTraits {
    using Type = T*;
    static constexpr Type None() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { p->Release(); }
};

struct EnvironmentStringsTraits {
    using Type = wchar_t*;
    static constexpr Type None() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { ::FreeEnvironmentStringsW(p); }
};

// A kernel handle: closed with CloseHandle.
using Handle = Unique<KernelHandleTraits>;
// A search of a folder's entries (FindFirstFileW): closed with FindClose.
using FindHandle = Unique<FindHandleTraits>;
// An open registry key: closed with RegCloseKey.
using RegistryKey = Unique<RegistryKeyTraits>;
// Memory from LocalAlloc, or that a call allocated with it for the caller
// (FormatMessageW, CommandLineToArgvW): freed with LocalFree.
template <class T>
using LocalMemory = Unique<LocalMemoryTraits<T>>;

// Memory that a shell call allocated for the caller (a shell item's path):
// freed with CoTaskMemFree.
template <class T>
using CoTaskMemory = Unique<CoTaskMemoryTraits<T>>;

// A reference to a COM object (the folder picker, a shell item, the taskbar
// list): released with Release.
template <class T>
using ComObject = Unique<ComObjectTraits<T>>;

// The copy of the process's environment that GetEnvironmentStringsW makes:
// freed with FreeEnvironmentStringsW.
using EnvironmentStrings = Unique<EnvironmentStringsTraits>;

// The calling thread's membership of a single-threaded COM apartment, which
// the shell's dialogs need: left on going when joining succeeded.
class ComApartment {
public:
    ComApartment() : joined_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (joined_) ::CoUninitialize();
    }

private:
    bool joined_;
};

// An anonymous pipe: its two ends.
struct Pipe {
    Handle read;
    Handle write;

    // CreatePipe with the default buffer size; FALSE, with the last error
    // set, when it fails.
    BOOL Create(SECURITY_ATTRIBUTES* attributes) { return ::CreatePipe(read.put(), write.put(), attributes, 0); }
};

// A started process: its own handle and its first thread's, taken over from
// what CreateProcessW filled in.
struct Process {
    Handle process;
    Handle thread;

    explicit Process(const PROCESS_INFORMATION& started) : process(started.hProcess), thread(started.hThread) {}
};

}  // namespace win
