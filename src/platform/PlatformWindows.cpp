#include <juce_core/juce_core.h>

#if JUCE_WINDOWS

    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>

    #include <mmsystem.h>
    #include <shlobj.h>

    #include "platform/Platform.h"

namespace
{
/** A kernel32 function that older Windows versions may lack, looked up at run
    time so that the program still starts there (a missing import would stop
    it before any of its code runs). nullptr when absent. */
template <typename Function>
Function getKernel32Function (const char* name)
{
    auto* kernel32 = ::GetModuleHandleW (L"kernel32.dll");

    if (kernel32 == nullptr)
        return nullptr;

    // FARPROC -> void* -> the real type: GCC warns about the direct cast
    // between incompatible function types, and this is the documented use.
    return reinterpret_cast<Function> (reinterpret_cast<void*> (::GetProcAddress (kernel32, name)));
}

juce::String describeSystemError (DWORD code)
{
    wchar_t* buffer = nullptr;
    const auto length = ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr,
                                          code,
                                          MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT),
                                          reinterpret_cast<wchar_t*> (&buffer),
                                          0,
                                          nullptr);
    juce::String text;

    if (length > 0 && buffer != nullptr)
        text = juce::String (buffer, (size_t) length).trim();

    if (buffer != nullptr)
        ::LocalFree (buffer);

    if (text.isEmpty())
        text = "Windows error " + juce::String ((juce::uint32) code);

    return text;
}

// Named here because MinGW's headers of some versions lack them.
constexpr DWORD symbolicLinkFlagDirectory = 0x1; // SYMBOLIC_LINK_FLAG_DIRECTORY
constexpr DWORD symbolicLinkFlagAllowUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
} // namespace

namespace platform
{
bool isOperatingSystem64Bit()
{
    #ifdef _WIN64
    // The 64-bit build (used to try the program under Wine) runs on 64-bit
    // Windows only, where IsWow64Process would answer false.
    return true;
    #else
    // A 32-bit program runs under 64-bit Windows exactly when it runs in
    // WoW64. IsWow64Process came with XP SP2; without it the system is
    // 32-bit as far as anyone can tell.
    using IsWow64ProcessFunction = BOOL (WINAPI*) (HANDLE, PBOOL);
    auto isWow64Process = getKernel32Function<IsWow64ProcessFunction> ("IsWow64Process");

    if (isWow64Process == nullptr)
        return false;

    BOOL isWow64 = FALSE;

    if (! isWow64Process (::GetCurrentProcess(), &isWow64))
        return false;

    return isWow64 != FALSE;
    #endif
}

juce::String getProgramFilesFolder()
{
    #ifdef _WIN64
    // The 64-bit build stands in for the shipped 32-bit one under Wine, so it
    // reports what the 32-bit program is told under 64-bit Windows: the x86
    // folder. The start-up derives "C:\Program Files" for the 64-bit rows
    // from its " (x86)", exactly as for the real product.
    wchar_t path[MAX_PATH] = {};

    if (SUCCEEDED (::SHGetFolderPathW (nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, path)) && path[0] != 0)
        return juce::String (path);

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ProgramFiles(x86)", {});

    if (fromEnvironment.isNotEmpty())
        return fromEnvironment;
    #endif

    // For this 32-bit program under 64-bit Windows that is
    // "C:\Program Files (x86)", which is where 32-bit plug-ins belong.
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getFullPathName();
}

juce::File getAllUsersFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
}

juce::String getLogonName()
{
    return juce::SystemStats::getLogonName();
}

juce::Result createSymbolicLink (const juce::File& link, const juce::String& targetFullPath, bool isDirectory)
{
    // JUCE's File::createSymbolicLink is written for MSVC only and always
    // fails under MinGW.
    using CreateSymbolicLinkFunction = BOOLEAN (WINAPI*) (LPCWSTR, LPCWSTR, DWORD);
    auto createLink = getKernel32Function<CreateSymbolicLinkFunction> ("CreateSymbolicLinkW");

    if (createLink == nullptr)
        return juce::Result::fail ("This version of Windows cannot create symbolic links");

    const auto linkPath = link.getFullPathName();
    const DWORD flags = isDirectory ? symbolicLinkFlagDirectory : 0;

    // Windows 10 1703 and later let unelevated users in developer mode create
    // links with the extra flag; older versions reject the flag itself.
    if (createLink (linkPath.toWideCharPointer(), targetFullPath.toWideCharPointer(), flags | symbolicLinkFlagAllowUnprivileged))
        return juce::Result::ok();

    if (createLink (linkPath.toWideCharPointer(), targetFullPath.toWideCharPointer(), flags))
        return juce::Result::ok();

    return juce::Result::fail (describeSystemError (::GetLastError()));
}

juce::String getVolumeRoot (const juce::File& file)
{
    return file.getFullPathName().substring (0, 3);
}

bool namesIgnoreCase()
{
    return true;
}

namespace
{
/** The path the system reaches through `path` itself (a reparse point
    opened as such), links on the way resolved; empty when it cannot tell. */
juce::String finalPathOf (const juce::File& path)
{
    using GetFinalPath = DWORD (WINAPI*) (HANDLE, LPWSTR, DWORD, DWORD);
    static const auto getFinalPath = getKernel32Function<GetFinalPath> ("GetFinalPathNameByHandleW");

    if (getFinalPath == nullptr)
        return {};

    auto handle = ::CreateFileW (path.getFullPathName().toWideCharPointer(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    wchar_t buffer[1024] = {};
    const auto length = getFinalPath (handle, buffer, 1024, 0);
    ::CloseHandle (handle);
    return length > 0 && length < 1024 ? juce::String (buffer, (size_t) length) : juce::String();
}
} // namespace

bool isLink (const juce::File& file)
{
    // Junctions and mount points are reparse points as well: a standard user
    // can plant one where an elevated run will delete.
    const auto attributes = ::GetFileAttributesW (file.getFullPathName().toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;

    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;

    // Wine opens what a Unix symbolic link to a file points to and marks it
    // as no reparse point: only the path it reaches tells.
    const auto parent = file.getParentDirectory();

    if (parent == file)
        return false;

    // The folder's path is asked once for the files of one folder in a row
    // (an update sizes tens of thousands).
    thread_local juce::File lastParent;
    thread_local juce::String lastParentReached;

    if (parent != lastParent)
    {
        lastParentReached = finalPathOf (parent);
        lastParent = parent;
    }

    const auto reached = finalPathOf (file);
    const auto& parentReached = lastParentReached;
    return reached.isNotEmpty() && parentReached.isNotEmpty()
           && ! reached.equalsIgnoreCase (juce::File::addTrailingSeparator (parentReached) + file.getFileName());
}

FileFacts getFileFacts (const juce::File& file)
{
    // One query gives the attributes, the size and the times.
    FileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data;

    if (! ::GetFileAttributesExW (file.getFullPathName().toWideCharPointer(), GetFileExInfoStandard, &data))
        return facts;

    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        facts.kind = FileFacts::Kind::link;
    }
    else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        facts.kind = FileFacts::Kind::folder;
    }
    else
    {
        facts.kind = FileFacts::Kind::file;
        facts.size = (juce::int64) (((juce::uint64) data.nFileSizeHigh << 32) | data.nFileSizeLow);

        // 100 ns steps since 1601.
        const auto ticks = ((juce::uint64) data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
        facts.modified = ((juce::int64) ticks - 116444736000000000LL) / 10000;
    }

    return facts;
}

bool forEachEntry (const juce::File& folder, bool recursive, int whatToLookFor, const EntryVisitor& visit)
{
    // Windows' directory listing already carries each entry's attributes.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", whatToLookFor, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        if (! visit (juce::File::addTrailingSeparator (file.getParentDirectory().getFullPathName()), file.getFileName()))
            return false;
    }

    return true;
}

void useFineTimerResolution()
{
    // winmm is delay-loaded from the system folder (DllSearchPathWindows.cpp).
    ::timeBeginPeriod (1);
}

// restrictDllSearchPath() is in DllSearchPathWindows.cpp.
} // namespace platform

#endif
