#include "platform/AnchoredFolder.h"

#if JUCE_WINDOWS

    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>

    #include "platform/CreatedFileStream.h"
    #include "platform/Platform.h"

    #include <cstring>
    #include <string>
    #include <vector>

namespace platform
{
namespace
{
// The information classes and structures of SetFileInformationByHandle,
// written out here: MinGW's headers of some versions lack them, or hide
// them below a Windows version that this program does not ask for.
constexpr int basicInfoClass = 0; // FileBasicInfo
constexpr int renameInfoClass = 3; // FileRenameInfo
constexpr int dispositionInfoClass = 4; // FileDispositionInfo
constexpr int dispositionInfoExClass = 21; // FileDispositionInfoEx, Windows 10 1809 and later
constexpr DWORD dispositionDelete = 0x1; // FILE_DISPOSITION_FLAG_DELETE
constexpr DWORD dispositionIgnoreReadOnly = 0x10; // FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE

struct BasicInfo
{
    LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime; // zero: left as they are
    DWORD fileAttributes; // zero: left as they are
};

struct StandardInfo
{
    LARGE_INTEGER allocationSize, endOfFile;
    DWORD numberOfLinks;
    BOOLEAN deletePending, directory;
};

constexpr int standardInfoClass = 1; // FileStandardInfo
constexpr int attributeTagInfoClass = 9; // FileAttributeTagInfo

struct AttributeTagInfo
{
    DWORD fileAttributes;
    DWORD reparseTag;
};

struct RenameInfo
{
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    DWORD fileNameLength; // in bytes
    WCHAR fileName[1];
};

struct DispositionInfo
{
    BOOLEAN deleteFile;
};

struct DispositionInfoEx
{
    DWORD flags;
};

using SetInformation = BOOL (WINAPI*) (HANDLE, int, LPVOID, DWORD);
using GetInformation = BOOL (WINAPI*) (HANDLE, int, LPVOID, DWORD);
using GetFinalPath = DWORD (WINAPI*) (HANDLE, LPWSTR, DWORD, DWORD);

template <typename Function>
Function getKernel32Function (const char* name)
{
    auto* kernel32 = ::GetModuleHandleW (L"kernel32.dll");
    return kernel32 == nullptr ? nullptr : reinterpret_cast<Function> (reinterpret_cast<void*> (::GetProcAddress (kernel32, name)));
}

/** GetFileInformationByHandleEx: GetFileInformationByHandle also asks for
    the volume's serial number, which takes Wine ten times as long as all
    the rest. */
bool getInformation (HANDLE handle, int infoClass, void* info, DWORD size)
{
    static const auto function = getKernel32Function<GetInformation> ("GetFileInformationByHandleEx");
    return function != nullptr && function (handle, infoClass, info, size) != 0;
}

bool setInformation (HANDLE handle, int infoClass, void* info, DWORD size)
{
    static const auto function = getKernel32Function<SetInformation> ("SetFileInformationByHandle");
    return function != nullptr && function (handle, infoClass, info, size) != 0;
}

/** The path the system reached through `handle`, links resolved; empty when
    it cannot tell. Wine shows a Unix symbolic link by this alone: it opens
    what the link points to, without a reparse attribute. */
std::wstring finalPathOf (HANDLE handle)
{
    static const auto function = getKernel32Function<GetFinalPath> ("GetFinalPathNameByHandleW");

    if (function == nullptr)
        return {};

    std::wstring path (MAX_PATH, L'\0');
    auto length = function (handle, path.data(), (DWORD) path.size(), 0);

    if (length >= path.size())
    {
        path.resize (length + 1);
        length = function (handle, path.data(), (DWORD) path.size(), 0);
    }

    path.resize (length < path.size() ? length : 0);
    return path;
}

bool sameName (const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && juce::String (a.c_str()).equalsIgnoreCase (juce::String (b.c_str()));
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/** Opens `path` itself, never what a reparse point there points to. */
HANDLE openItem (const juce::File& path, DWORD access, DWORD share)
{
    return ::CreateFileW (path.getFullPathName().toWideCharPointer(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isMissing (DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

/** An open item and what its handle says about it. */
struct OpenItem
{
    OpenItem() = default;
    OpenItem (const OpenItem&) = delete;
    OpenItem& operator= (const OpenItem&) = delete;
    ~OpenItem() { close(); }

    void close()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle (handle);

        handle = INVALID_HANDLE_VALUE;
    }

    bool isFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool isReparsePoint() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

    /** The number of names and the size, asked only when needed. */
    const StandardInfo& getStandard()
    {
        if (! standardKnown)
            standardKnown = getInformation (handle, standardInfoClass, &standard, sizeof (standard));

        return standard;
    }

    /** A file whose attributes are another name's too (also when the
        system cannot tell). */
    bool hasOtherNames() { return ! isFolder() && (getStandard().numberOfLinks > 1 || ! standardKnown); }

    bool setAttributes (DWORD wanted)
    {
        BasicInfo basic {};
        basic.fileAttributes = wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
        return setInformation (handle, basicInfoClass, &basic, sizeof (basic));
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD attributes = 0;
    StandardInfo standard {};
    bool standardKnown = false;
    std::wstring finalPath;
};
} // namespace

struct AnchoredFolder::Handles
{
    ~Handles() { release(); }

    void release()
    {
        trim (0);
        top.close();
        topOpened = false;
    }

    void trim (size_t count)
    {
        while (chain.size() > count)
            chain.pop_back();
    }

    /** What `path` is, expected to be reached as `expectedFinal` (empty:
        not asked). False, with `isLink`, when it is a reparse point or
        the system reached something else: a link lay on the way. */
    static bool open (const juce::File& path, const std::wstring& expectedFinal, DWORD access, DWORD share, OpenItem& item, bool& isLink)
    {
        isLink = false;
        item.handle = openItem (path, access, share);

        if (item.handle == INVALID_HANDLE_VALUE)
            return false;

        AttributeTagInfo tag {};

        if (! getInformation (item.handle, attributeTagInfoClass, &tag, sizeof (tag)))
        {
            const auto error = ::GetLastError();
            item.close();
            ::SetLastError (error);
            return false;
        }

        item.attributes = tag.fileAttributes;

        item.finalPath = finalPathOf (item.handle);
        isLink = item.isReparsePoint() || (! expectedFinal.empty() && ! item.finalPath.empty() && ! sameName (item.finalPath, expectedFinal));
        return true;
    }

    /** The folder that the first `count` of `parts` name below the top,
        opened from the chain kept: its final path, or nullptr with
        `met` naming a link met on the way. */
    const OpenItem* openFolder (const juce::File& topFolder, const juce::StringArray& parts, int count, juce::File& met)
    {
        if (! topOpened)
        {
            bool isLink = false;

            // Shared for deletion: the top is the user's, not this run's.
            if (! open (topFolder, {}, FILE_READ_ATTRIBUTES, shareAll, top, isLink))
                return nullptr;

            if (isLink || ! top.isFolder())
            {
                if (isLink)
                    met = topFolder;

                top.close();
                ::SetLastError (ERROR_PATH_NOT_FOUND);
                return nullptr;
            }

            topOpened = true;
        }

        size_t kept = 0;

        while (kept < chain.size() && (int) kept < count && chain[kept]->name == parts[(int) kept])
            ++kept;

        trim (kept);
        auto folder = topFolder;

        for (int i = 0; i < (int) kept; ++i)
            folder = folder.getChildFile (parts[i]);

        for (auto i = (int) kept; i < count; ++i)
        {
            folder = folder.getChildFile (parts[i]);
            const auto& parent = i == 0 ? top : chain.back()->item;
            const auto expected = parent.finalPath.empty() ? std::wstring() : parent.finalPath + L"\\" + parts[i].toWideCharPointer();
            chain.push_back (std::make_unique<Link>());
            chain.back()->name = parts[i];
            bool isLink = false;

            // Not shared for deletion: nobody renames or replaces the folder
            // while the chain holds it.
            if (! open (folder, expected, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, chain.back()->item, isLink) || isLink || ! chain.back()->item.isFolder())
            {
                const auto error = ::GetLastError();

                if (isLink)
                    met = folder;

                chain.pop_back();
                ::SetLastError (isLink || error == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : error);
                return nullptr;
            }
        }

        return count == 0 ? &top : &chain.back()->item;
    }

    struct Link
    {
        juce::String name;
        OpenItem item;
    };

    OpenItem top;
    bool topOpened = false;
    std::vector<std::unique_ptr<Link>> chain; // the folder chain below the top

    static bool openBelow (Handles& handles, const juce::File& topFolder, const juce::File& item, DWORD access, DWORD share, OpenItem& opened, juce::File& met, bool& missing);
};

AnchoredFolder::AnchoredFolder (const juce::File& topToUse)
    : top (topToUse), handles (std::make_unique<Handles>())
{
}

AnchoredFolder::~AnchoredFolder() = default;

void AnchoredFolder::release()
{
    handles->release();
}

/** Opens `item` below its folder's verified handle: false with `missing`
    when nothing is there, or with `met` set at a link. */
bool AnchoredFolder::Handles::openBelow (Handles& handles, const juce::File& topFolder, const juce::File& item, DWORD access, DWORD share, OpenItem& opened, juce::File& met, bool& missing)
{
    met = juce::File();
    missing = false;
    juce::StringArray parts;

    if (! partsOf (item, topFolder, parts) || parts.isEmpty())
        return false;

    const auto* parent = handles.openFolder (topFolder, parts, parts.size() - 1, met);

    if (parent == nullptr)
    {
        missing = met == juce::File() && isMissing (::GetLastError());
        return false;
    }

    const auto expected = parent->finalPath.empty() ? std::wstring() : parent->finalPath + L"\\" + parts[parts.size() - 1].toWideCharPointer();
    bool isLink = false;

    if (! Handles::open (item, expected, access, share, opened, isLink))
    {
        missing = isMissing (::GetLastError());
        return false;
    }

    // A reparse point that the system shows as one is the link itself;
    // anything else reached under another path went through a link.
    if (isLink && ! opened.isReparsePoint())
    {
        opened.close();
        met = item;
        return false;
    }

    return true;
}

AnchoredFolder::Entry AnchoredFolder::inspect (const juce::File& item)
{
    Entry entry;

    if (item == top)
    {
        linkMet = juce::File();
        juce::StringArray none;
        const auto* opened = handles->openFolder (top, none, 0, linkMet);
        return opened != nullptr ? Entry { Kind::folder, 1, 0 } : Entry { linkMet == juce::File() && isMissing (::GetLastError()) ? Kind::missing : Kind::unreachable };
    }

    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, item, FILE_READ_ATTRIBUTES, shareAll, opened, linkMet, missing))
        return { missing ? Kind::missing : linkMet == item ? Kind::link
                                                           : Kind::unreachable };

    entry.kind = opened.isReparsePoint() ? Kind::link : opened.isFolder() ? Kind::folder
                                                                          : Kind::file;
    entry.names = (juce::uint32) opened.getStandard().numberOfLinks;
    entry.size = (juce::int64) opened.getStandard().endOfFile.QuadPart;
    return entry;
}

namespace
{
bool deleteOpened (OpenItem& opened)
{
    // A read-only name of a file with other names goes without its
    // attribute, which is theirs too, being changed where the system allows
    // it. Any other read-only file stays, and the question says so.
    DispositionInfoEx ex { dispositionDelete | dispositionIgnoreReadOnly };

    if ((opened.attributes & FILE_ATTRIBUTE_READONLY) != 0 && opened.hasOtherNames() && setInformation (opened.handle, dispositionInfoExClass, &ex, sizeof (ex)))
        return true;

    DispositionInfo disposition { TRUE };
    return setInformation (opened.handle, dispositionInfoClass, &disposition, sizeof (disposition));
}
} // namespace

bool AnchoredFolder::deleteFile (const juce::File& item, bool allowingIt)
{
    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, item, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, shareAll, opened, linkMet, missing))
        return missing;

    // Only the read-only attribute stops a deletion; the folder's does not.
    if (allowingIt && (opened.attributes & FILE_ATTRIBUTE_READONLY) != 0 && ! opened.isReparsePoint() && ! opened.hasOtherNames())
        opened.setAttributes (opened.attributes & ~(DWORD) FILE_ATTRIBUTE_READONLY);

    // The name goes once the handle is closed.
    return deleteOpened (opened);
}

bool AnchoredFolder::deleteTree (const juce::File& item)
{
    auto kind = inspect (item).kind;

    if (kind == Kind::missing)
        return true;

    if (kind != Kind::folder)
        return kind != Kind::unreachable && allowDeletion (item) && deleteFile (item);

    allowDeletion (item);
    juce::StringArray parts;

    // The folder is listed by its path while the chain holds it; each entry
    // is then reached through the chain again.
    if (! partsOf (item, top, parts) || handles->openFolder (top, parts, parts.size(), linkMet) == nullptr)
        return false;

    std::vector<juce::File> entries;
    WIN32_FIND_DATAW found {};
    auto search = ::FindFirstFileW ((item.getFullPathName() + "\\*").toWideCharPointer(), &found);

    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            const juce::String name (found.cFileName);

            if (name != "." && name != "..")
                entries.push_back (item.getChildFile (name));
        } while (::FindNextFileW (search, &found));

        ::FindClose (search);
    }

    // A link that is not shown as one (a Unix link under Wine) is not
    // deleted: deleting it would delete what it points to.
    juce::File firstLink;

    for (const auto& entry : entries)
        if (! deleteTree (entry) && firstLink == juce::File())
            firstLink = linkMet;

    const auto deleted = deleteFile (item);

    if (firstLink == juce::File())
        return deleted;

    linkMet = firstLink;
    return false;
}

bool AnchoredFolder::allowDeletion (const juce::File& item)
{
    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, item, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, shareAll, opened, linkMet, missing))
        return false;

    // Only the read-only attribute stops a deletion; the folder's does not.
    const auto attributes = opened.attributes;

    if (opened.isReparsePoint() || (attributes & FILE_ATTRIBUTE_READONLY) == 0 || opened.hasOtherNames())
        return true;

    return opened.setAttributes (attributes & ~(DWORD) FILE_ATTRIBUTE_READONLY);
}

bool AnchoredFolder::setHidden (const juce::File& item, bool hidden)
{
    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, item, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, shareAll, opened, linkMet, missing))
        return false;

    const auto attributes = opened.attributes;
    const auto wanted = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~(DWORD) FILE_ATTRIBUTE_HIDDEN;

    if (opened.isReparsePoint() || wanted == attributes || opened.hasOtherNames())
        return true;

    return opened.setAttributes (wanted);
}

bool AnchoredFolder::setReadOnly (const juce::File& item)
{
    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, item, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, shareAll, opened, linkMet, missing))
        return false;

    const auto attributes = opened.attributes;

    if (opened.isReparsePoint() || (attributes & FILE_ATTRIBUTE_READONLY) != 0 || opened.hasOtherNames())
        return true;

    return opened.setAttributes (attributes | FILE_ATTRIBUTE_READONLY);
}

bool AnchoredFolder::moveFile (const juce::File& from, const juce::File& to, bool shown)
{
    // The destination's folder first, so that the chain holds it while the
    // source is opened and renamed through its handle.
    linkMet = juce::File();
    juce::StringArray toParts;

    if (! partsOf (to, top, toParts) || toParts.isEmpty())
        return false;

    const auto* toFolder = handles->openFolder (top, toParts, toParts.size() - 1, linkMet);

    if (toFolder == nullptr)
        return false;

    const auto toFinal = toFolder->finalPath.empty() ? std::wstring() : toFolder->finalPath + L"\\" + toParts[toParts.size() - 1].toWideCharPointer();

    if (from.getParentDirectory() != to.getParentDirectory())
    {
        jassertfalse; // every move of the installer stays in its folder
        return false;
    }

    OpenItem opened;
    bool missing = false;

    if (! Handles::openBelow (*handles, top, from, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, shareAll, opened, linkMet, missing))
        return false;

    const auto attributes = opened.attributes;
    const auto unhide = shown && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && ! opened.isReparsePoint() && ! opened.hasOtherNames();

    if (unhide && ! opened.setAttributes (attributes & ~(DWORD) FILE_ATTRIBUTE_HIDDEN))
        return false;

    // A full NT path: a name alone is taken from the current folder under
    // Wine, and RootDirectory is refused there. The folder's final path,
    // held by the chain, is where the name lands.
    auto name = toFinal.empty() ? std::wstring (to.getFullPathName().toWideCharPointer()) : toFinal;

    if (name.rfind (L"\\\\?\\", 0) == 0)
        name = name.substr (4);

    name = L"\\??\\" + name;
    const auto nameBytes = name.size() * sizeof (wchar_t);
    std::vector<char> buffer (sizeof (RenameInfo) + nameBytes + sizeof (wchar_t), 0);
    auto* info = reinterpret_cast<RenameInfo*> (buffer.data());
    info->replaceIfExists = TRUE;
    info->rootDirectory = nullptr;
    info->fileNameLength = (DWORD) nameBytes;
    std::memcpy (info->fileName, name.data(), nameBytes);

    if (setInformation (opened.handle, renameInfoClass, info, (DWORD) buffer.size()))
        return true;

    if (unhide)
        opened.setAttributes (attributes);

    return false;
}

juce::Result AnchoredFolder::createFolder (const juce::File& folder)
{
    linkMet = juce::File();
    juce::StringArray parts;

    if (! partsOf (folder, top, parts))
        return juce::Result::fail ("outside the folder");

    if (! top.isDirectory())
        if (auto created = top.createDirectory(); created.failed())
            return created;

    for (int count = 0; count <= parts.size(); ++count)
    {
        if (handles->openFolder (top, parts, count, linkMet) != nullptr)
            continue;

        const auto error = ::GetLastError();

        if (linkMet != juce::File())
            return juce::Result::fail ("a symbolic link is in the way");

        if (! isMissing (error) || count == 0)
            return juce::Result::fail ("Windows error " + juce::String ((juce::uint32) error));

        // The folder above is held by the chain: the new one lands in it.
        if (handles->openFolder (top, parts, count - 1, linkMet) == nullptr)
            return juce::Result::fail ("Windows error " + juce::String ((juce::uint32)::GetLastError()));

        auto path = top;

        for (int i = 0; i < count; ++i)
            path = path.getChildFile (parts[i]);

        if (! ::CreateDirectoryW (path.getFullPathName().toWideCharPointer(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return juce::Result::fail ("Windows error " + juce::String ((juce::uint32)::GetLastError()));

        --count; // opened and checked on the next turn
    }

    return juce::Result::ok();
}

juce::Result AnchoredFolder::createLink (const juce::File& item, const juce::String& targetFullPath, bool isDirectory)
{
    linkMet = juce::File();
    juce::StringArray parts;

    if (! partsOf (item, top, parts) || parts.isEmpty())
        return juce::Result::fail ("outside the folder");

    if (handles->openFolder (top, parts, parts.size() - 1, linkMet) == nullptr)
        return juce::Result::fail ("Windows error " + juce::String ((juce::uint32)::GetLastError()));

    return createSymbolicLink (item, targetFullPath, isDirectory);
}

std::unique_ptr<CreatedFileStream> AnchoredFolder::createFile (const juce::File& item, bool hidden)
{
    linkMet = juce::File();
    juce::StringArray parts;

    if (! partsOf (item, top, parts) || parts.isEmpty())
        return nullptr;

    const auto* parent = handles->openFolder (top, parts, parts.size() - 1, linkMet);

    if (parent == nullptr)
        return nullptr;

    // A new file only: a link at the name makes it fail, as does a file.
    const DWORD attributes = hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    auto handle = ::CreateFileW (item.getFullPathName().toWideCharPointer(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, CREATE_NEW, attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;

    // Reached through a link after all (under Wine the folder's path can
    // still be changed by a Unix program): the file made there goes again.
    if (! parent->finalPath.empty())
    {
        const auto finalPath = finalPathOf (handle);

        if (! finalPath.empty() && ! sameName (finalPath, parent->finalPath + L"\\" + parts[parts.size() - 1].toWideCharPointer()))
        {
            DispositionInfo disposition { TRUE };
            setInformation (handle, dispositionInfoClass, &disposition, sizeof (disposition));
            ::CloseHandle (handle);
            linkMet = item.getParentDirectory();
            handles->trim (0);
            return nullptr;
        }
    }

    return std::make_unique<CreatedFileStream> (reinterpret_cast<std::intptr_t> (handle));
}
} // namespace platform

#endif
