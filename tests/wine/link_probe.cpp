// Shows what each kind of link looks like to a Windows program through an
// open handle, so that the installer's checks can be judged under Wine.
//
//   link_probe.exe make <folder>       makes the links Windows can make below <folder>
//   link_probe.exe look <path>...      prints one line per path
//
// "look" opens each path without following a link (FILE_FLAG_OPEN_REPARSE_POINT)
// and prints the attributes by handle, the reparse tag, the number of names
// and the handle's final path.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
struct AttributeTagInfo
{
    DWORD fileAttributes;
    DWORD reparseTag;
};

constexpr int fileAttributeTagInfoClass = 9; // FileAttributeTagInfo

void look (const wchar_t* path)
{
    const auto byPath = ::GetFileAttributesW (path);
    auto handle = ::CreateFileW (path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        std::wprintf (L"%ls: path attributes %lx, no handle: error %lu\n", path, byPath, ::GetLastError());
        return;
    }

    BY_HANDLE_FILE_INFORMATION info {};
    const auto haveInfo = ::GetFileInformationByHandle (handle, &info);
    AttributeTagInfo tag {};
    const auto haveTag = ::GetFileInformationByHandleEx (handle, (FILE_INFO_BY_HANDLE_CLASS) fileAttributeTagInfoClass, &tag, sizeof (tag));
    const auto tagError = haveTag ? 0 : ::GetLastError();
    wchar_t finalPath[1024] = {};
    const auto finalLength = ::GetFinalPathNameByHandleW (handle, finalPath, 1024, 0);

    std::wprintf (L"%ls: path attributes %lx, handle attributes %lx (%d), tag attributes %lx tag %lx (%d, error %lu), links %lu, final %ls (%lu)\n",
                  path,
                  byPath,
                  info.dwFileAttributes,
                  (int) haveInfo,
                  tag.fileAttributes,
                  tag.reparseTag,
                  (int) haveTag,
                  tagError,
                  info.nNumberOfLinks,
                  finalLength > 0 ? finalPath : L"-",
                  finalLength > 0 ? 0 : ::GetLastError());
    ::CloseHandle (handle);
}

void make (const std::wstring& folder)
{
    using CreateSymbolicLinkFunction = BOOLEAN (WINAPI*) (LPCWSTR, LPCWSTR, DWORD);
    auto createLink = reinterpret_cast<CreateSymbolicLinkFunction> (reinterpret_cast<void*> (::GetProcAddress (::GetModuleHandleW (L"kernel32.dll"), "CreateSymbolicLinkW")));
    const auto target = folder + L"\\target.txt";
    const auto targetFolder = folder + L"\\targetfolder";

    const auto report = [] (const wchar_t* what, BOOL ok)
    { std::wprintf (L"make %ls: %ls (%lu)\n", what, ok ? L"ok" : L"failed", ok ? 0 : ::GetLastError()); };

    report (L"file symlink", createLink != nullptr && createLink ((folder + L"\\win-file-link").c_str(), target.c_str(), 0x2));
    report (L"folder symlink", createLink != nullptr && createLink ((folder + L"\\win-folder-link").c_str(), targetFolder.c_str(), 0x3));
    report (L"hard link", ::CreateHardLinkW ((folder + L"\\win-hard-link").c_str(), target.c_str(), nullptr));

    // A junction: an empty folder given a mount point's reparse data.
    const auto junction = folder + L"\\win-junction";
    const std::wstring substitute = L"\\??\\" + targetFolder;
    ::CreateDirectoryW (junction.c_str(), nullptr);
    auto handle = ::CreateFileW (junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    std::vector<char> buffer (8 + 8 + (substitute.size() + targetFolder.size() + 2) * sizeof (wchar_t), 0);
    const auto put16 = [&] (size_t at, size_t value)
    { const auto v = (unsigned short) value; std::memcpy (buffer.data() + at, &v, 2); };
    const DWORD tag = 0xA0000003; // IO_REPARSE_TAG_MOUNT_POINT
    std::memcpy (buffer.data(), &tag, 4);
    put16 (4, buffer.size() - 8);
    put16 (8, 0);
    put16 (10, substitute.size() * sizeof (wchar_t));
    put16 (12, (substitute.size() + 1) * sizeof (wchar_t));
    put16 (14, targetFolder.size() * sizeof (wchar_t));
    std::memcpy (buffer.data() + 16, substitute.c_str(), substitute.size() * sizeof (wchar_t));
    std::memcpy (buffer.data() + 16 + (substitute.size() + 1) * sizeof (wchar_t), targetFolder.c_str(), targetFolder.size() * sizeof (wchar_t));
    DWORD returned = 0;
    report (L"junction", handle != INVALID_HANDLE_VALUE && ::DeviceIoControl (handle, 0x000900A4 /* FSCTL_SET_REPARSE_POINT */, buffer.data(), (DWORD) buffer.size(), nullptr, 0, &returned, nullptr));
    ::CloseHandle (handle);
}
/** Renames `path` to `newName` in `folder` through its handle and the folder's. */
void rename (const wchar_t* path, const wchar_t* folder, const wchar_t* newName)
{
    auto root = ::CreateFileW (folder, FILE_READ_ATTRIBUTES | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    auto handle = ::CreateFileW (path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const auto length = std::wcslen (newName) * sizeof (wchar_t);
    std::string buffer (sizeof (FILE_RENAME_INFO) + length, '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*> (buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = std::wcschr (newName, L'\\') != nullptr ? nullptr : root;
    info->FileNameLength = (DWORD) length;
    std::memcpy (info->FileName, newName, length);
    const auto ok = ::SetFileInformationByHandle (handle, FileRenameInfo, info, (DWORD) buffer.size());
    std::wprintf (L"rename %ls to %ls: %ls (%lu)\n", path, newName, ok ? L"ok" : L"failed", ok ? 0 : ::GetLastError());
    ::CloseHandle (handle);
    ::CloseHandle (root);
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp (argv[1], L"make") == 0)
    {
        make (argv[2]);
        return 0;
    }

    if (argc == 5 && std::wcscmp (argv[1], L"rename") == 0)
    {
        rename (argv[2], argv[3], argv[4]);
        return 0;
    }

    if (argc >= 3 && std::wcscmp (argv[1], L"look") == 0)
    {
        for (int i = 2; i < argc; ++i)
            look (argv[i]);

        return 0;
    }

    std::fwprintf (stderr, L"usage: link_probe make <folder> | look <path>...\n");
    return 2;
}
