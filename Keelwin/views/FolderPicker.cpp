/*
 * Runs the shell's open dialog in folder mode and turns the item chosen into a full path. A start
 * folder that cannot be resolved is skipped; a failure to create the dialog, show it or read its
 * result gives nothing.
 */
#include "views/FolderPicker.h"

#include "framework/FullPath.h"
#include "framework/Handles.h"

#include <shobjidl.h>

std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder) {
    win::ComObject<IFileOpenDialog> picker;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(picker.put()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    picker.get()->GetOptions(&options);
    // Added to the dialog's own options, so its defaults stay. FOS_FORCEFILESYSTEM keeps out shell
    // items without a file system path, which SIGDN_FILESYSPATH below relies on.
    picker.get()->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    picker.get()->SetTitle(title.c_str());
    // Opened where the run works, whatever folder the picker chose last time.
    win::ComObject<IShellItem> start;
    if (SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(start.put()))))
        picker.get()->SetFolder(start.get());
    // Cancelling also comes back as a failure code.
    if (FAILED(picker.get()->Show(owner))) return std::nullopt;

    win::ComObject<IShellItem> chosen;
    if (FAILED(picker.get()->GetResult(chosen.put()))) return std::nullopt;
    win::CoTaskMemory<wchar_t> path;
    if (FAILED(chosen.get()->GetDisplayName(SIGDN_FILESYSPATH, path.put()))) return std::nullopt;
    // A name typed as "." or ".." comes back as written: made plain here.
    return FullFolderPath(path.get());
}
