/*
 * Works on files and folders below one top folder through open descriptors instead of whole paths,
 * so that a symbolic link on the way from the top is refused, not followed. An item's path is
 * split into names, the folders among them are opened one by one from the top, and the last name
 * is then handed to an *at call on its folder's descriptor. The opened chain is kept between calls
 * and cut back to the part the next path shares. A link that stops a call is left in `linkMet`;
 * other failures are told by errno, which several methods read straight after a failed open.
 */
#include "platform/AnchoredFolder.h"

#if ! JUCE_WINDOWS

    #include "platform/CreatedFileStream.h"

    #include <cerrno>
    #include <cstring>
    #include <dirent.h>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>

    #include <vector>

namespace platform
{
namespace
{
// O_NOFOLLOW looks only at the last name of a path, which is why the folders below the top are
// opened one name per call. With O_DIRECTORY a plain file fails too.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool statAt (int folder, const char* name, struct stat& info)
{
    return ::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

/** Changes the mode of what `descriptor` (opened O_PATH) is: fchmod does not
    take such a descriptor, and the name in /proc leads to that very file,
    whatever now lies at its path. */
bool changeMode (int descriptor, mode_t mode)
{
    const auto path = "/proc/self/fd/" + std::to_string (descriptor);
    return ::chmod (path.c_str(), mode) == 0;
}

/** Adds the owner's write permission to what `name` in `folder` is, unless
    it is a link, a file with other names, or already has it. */
bool addOwnerWriteAt (int folder, const char* name)
{
    // O_PATH needs no read permission on the item, and together with O_NOFOLLOW it opens a link
    // itself, so a link is recognised by the mode below rather than by a failure.
    const auto descriptor = ::openat (folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat info;
    auto ok = ::fstat (descriptor, &info) == 0;

    // The mode belongs to the file, not the name, so a change would show under its other names as
    // well. Folders are exempt from the count because subfolders can raise it. Masking with 07777
    // drops the file type bits: 0444 becomes 0644. An item skipped here still counts as success.
    if (ok && ! S_ISLNK (info.st_mode) && (S_ISDIR (info.st_mode) || info.st_nlink <= 1) && (info.st_mode & S_IWUSR) == 0)
        ok = changeMode (descriptor, (info.st_mode & 07777) | S_IWUSR);

    ::close (descriptor);
    return ok;
}

bool addOwnerWrite (int folderDescriptor)
{
    struct stat info;

    if (::fstat (folderDescriptor, &info) != 0)
        return false;

    // fchmod works here, unlike above, because the folders are opened with O_RDONLY.
    return (info.st_mode & S_IWUSR) != 0 || ::fchmod (folderDescriptor, (info.st_mode & 07777) | S_IWUSR) == 0;
}

/** Deletes everything in the folder `folder`; false when anything is left. */
bool deleteContents (int folder)
{
    // closedir closes the descriptor that fdopendir was given, so the listing gets a duplicate and
    // `folder` stays open for the calls below and for the caller.
    const auto listed = ::dup (folder);
    auto* dir = listed < 0 ? nullptr : ::fdopendir (listed);

    if (dir == nullptr)
    {
        // A failed fdopendir does not take over the descriptor.
        if (listed >= 0)
            ::close (listed);

        return false;
    }

    auto allGone = true;

    // Entries are removed while the listing goes on, which POSIX allows.
    while (const auto* entry = ::readdir (dir))
    {
        const auto* name = entry->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        struct stat info;

        if (! statAt (folder, name, info))
            continue;

        if (S_ISDIR (info.st_mode))
        {
            // Should a link have replaced the folder since it was examined, this open fails
            // instead of leading the deletion elsewhere.
            const auto child = ::openat (folder, name, folderFlags);

            if (child < 0)
            {
                allGone = false;
                continue;
            }

            addOwnerWrite (child);
            // The call stands before `&&` so that it runs even after an earlier failure: one
            // stubborn entry does not stop the rest from being deleted. The contents go first, as
            // only an empty folder can be removed.
            allGone = deleteContents (child) && allGone;
            ::close (child);
            allGone = ::unlinkat (folder, name, AT_REMOVEDIR) == 0 && allGone;
        }
        else
        {
            // Deleting a name needs its folder's permission, not the file's:
            // the file, perhaps another file's other name, keeps its own.
            allGone = ::unlinkat (folder, name, 0) == 0 && allGone;
        }
    }

    ::closedir (dir);
    return allGone;
}
} // namespace

// Owns the open descriptors. `names` and `descriptors` grow and shrink together: `descriptors[i]`
// is the folder `names[i]`, opened inside the one before it, or inside the top for the first.
struct AnchoredFolder::Handles
{
    ~Handles() { release(); }

    // Leaves the object usable: with the top at -1, the next `openFolder` opens everything afresh.
    void release()
    {
        trim (0);

        if (topDescriptor >= 0)
            ::close (topDescriptor);

        topDescriptor = -1;
    }

    void trim (size_t count)
    {
        while (descriptors.size() > count)
        {
            ::close (descriptors.back());
            descriptors.pop_back();
            names.pop_back();
        }
    }

    /** The descriptor of the folder that the first `count` of `parts` name
        below the top, opened from the chain kept; -1 when it cannot be
        opened, `linkMet` then naming a link met on the way. */
    int openFolder (const juce::File& topFolder, const juce::StringArray& parts, int count, juce::File& met);

    /** The descriptor of `item`'s folder, and its `name` in it. */
    int openParent (const juce::File& topFolder, const juce::File& item, std::string& name, juce::File& met);

    int topDescriptor = -1;
    std::vector<juce::String> names; // the folder chain below the top
    std::vector<int> descriptors;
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

/** The descriptor of the folder that the first `count` of `parts` name
    below the top, opened from the chain kept; -1 when it cannot be opened,
    `met` then naming a link met on the way. */
int AnchoredFolder::Handles::openFolder (const juce::File& topFolder, const juce::StringArray& parts, int count, juce::File& met)
{
    if (topDescriptor < 0)
    {
        topDescriptor = ::open (topFolder.getFullPathName().toRawUTF8(), folderFlags);

        if (topDescriptor < 0)
        {
            struct stat info;

            if (::lstat (topFolder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
                met = topFolder;

            return -1;
        }
    }

    // With a, b, c held and a, b, d asked for, `kept` ends at 2: c is closed and only d is opened.
    // The result stays owned by the chain, and a later call for another folder may close it.
    size_t kept = 0;

    while (kept < names.size() && (int) kept < count && names[kept] == parts[(int) kept])
        ++kept;

    trim (kept);

    for (auto i = (int) kept; i < count; ++i)
    {
        const auto parent = i == 0 ? topDescriptor : descriptors.back();
        const auto descriptor = ::openat (parent, parts[i].toRawUTF8(), folderFlags);

        if (descriptor < 0)
        {
            // statAt can overwrite errno, and callers tell a missing folder from other failures by
            // it.
            const auto error = errno;
            struct stat info;

            if (statAt (parent, parts[i].toRawUTF8(), info) && S_ISLNK (info.st_mode))
            {
                auto link = topFolder;

                for (int j = 0; j <= i; ++j)
                    link = link.getChildFile (parts[j]);

                met = link;
            }

            errno = error;
            return -1;
        }

        names.push_back (parts[i]);
        descriptors.push_back (descriptor);
    }

    return count == 0 ? topDescriptor : descriptors.back();
}

int AnchoredFolder::Handles::openParent (const juce::File& topFolder, const juce::File& item, std::string& name, juce::File& met)
{
    // Cleared first, so that a link from an earlier call is not taken for this one's.
    met = juce::File();
    juce::StringArray parts;

    // The top itself has no parts and is refused, so it cannot be deleted, moved or replaced this
    // way. EINVAL keeps callers from reading the refusal as "already gone".
    if (! partsOf (item, topFolder, parts) || parts.isEmpty())
    {
        errno = EINVAL;
        return -1;
    }

    name = parts[parts.size() - 1].toStdString();
    return openFolder (topFolder, parts, parts.size() - 1, met);
}

AnchoredFolder::Entry AnchoredFolder::inspect (const juce::File& item)
{
    linkMet = juce::File();
    juce::StringArray parts;
    Entry entry;

    if (! partsOf (item, top, parts))
        return { Kind::unreachable };

    struct stat info;

    if (parts.isEmpty())
    {
        const auto topDescriptor = handles->openFolder (top, parts, 0, linkMet);

        // errno counts only when no link was met: something may well exist behind a link.
        if (topDescriptor < 0)
            return { linkMet == juce::File() && errno == ENOENT ? Kind::missing : Kind::unreachable };

        ::fstat (topDescriptor, &info);
    }
    else
    {
        const auto parent = handles->openFolder (top, parts, parts.size() - 1, linkMet);

        // ENOTDIR without a link means that a plain file stands where a folder was expected, so
        // nothing can lie below it.
        if (parent < 0)
            return { linkMet == juce::File() && (errno == ENOENT || errno == ENOTDIR) ? Kind::missing : Kind::unreachable };

        if (! statAt (parent, parts[parts.size() - 1].toRawUTF8(), info))
            return { errno == ENOENT ? Kind::missing : Kind::unreachable };
    }

    entry.kind = S_ISLNK (info.st_mode) ? Kind::link : S_ISDIR (info.st_mode) ? Kind::folder
                                                                              : Kind::file;
    entry.names = (juce::uint32) info.st_nlink;
    entry.size = (juce::int64) info.st_size;
    return entry;
}

bool AnchoredFolder::deleteFile (const juce::File& item, bool allowingIt)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    // An item whose folder is gone is gone too, which counts as deleted; behind a link nothing is
    // known, so that is a failure.
    if (parent < 0)
        return linkMet == juce::File() && errno == ENOENT;

    struct stat info;

    if (! statAt (parent, name.c_str(), info))
        return errno == ENOENT;

    // Deleting a name needs its folder's permission, not the file's.
    if (allowingIt)
        addOwnerWrite (parent);

    // A folder is removed only when empty; `deleteTree` is for the others.
    return ::unlinkat (parent, name.c_str(), S_ISDIR (info.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

bool AnchoredFolder::deleteTree (const juce::File& item)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    if (parent < 0)
        return linkMet == juce::File() && errno == ENOENT;

    struct stat info;

    if (! statAt (parent, name.c_str(), info))
        return errno == ENOENT;

    // A link ends here as well: its name is removed and what it points to stays.
    if (! S_ISDIR (info.st_mode))
        return ::unlinkat (parent, name.c_str(), 0) == 0;

    // Removing the folder's name needs write permission on the parent, emptying it needs the
    // folder's own.
    addOwnerWrite (parent);
    const auto folder = ::openat (parent, name.c_str(), folderFlags);

    if (folder < 0)
        return false;

    addOwnerWrite (folder);
    deleteContents (folder);
    ::close (folder);
    // The result of `deleteContents` can be ignored, since this fails while anything is left
    // inside.
    return ::unlinkat (parent, name.c_str(), AT_REMOVEDIR) == 0;
}

bool AnchoredFolder::allowDeletion (const juce::File& item)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    if (parent < 0)
        return false;

    // Stored first so that the item's own mode is still attempted when the parent's cannot be
    // changed.
    const auto parentOk = addOwnerWrite (parent);
    return addOwnerWriteAt (parent, name.c_str()) && parentOk;
}

bool AnchoredFolder::setHidden (const juce::File&, bool)
{
    return true; // a leading dot hides a file here
}

bool AnchoredFolder::setReadOnly (const juce::File& item)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    if (parent < 0)
        return false;

    const auto descriptor = ::openat (parent, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat info;
    auto ok = ::fstat (descriptor, &info) == 0;

    // Clears write permission for owner, group and others: 0755 becomes 0555. Links and files with
    // other names are left alone and reported as success.
    if (ok && ! S_ISLNK (info.st_mode) && (S_ISDIR (info.st_mode) || info.st_nlink <= 1))
        ok = changeMode (descriptor, (info.st_mode & 07777) & ~(mode_t) (S_IWUSR | S_IWGRP | S_IWOTH));

    ::close (descriptor);
    return ok;
}

bool AnchoredFolder::moveFile (const juce::File& from, const juce::File& to, bool)
{
    linkMet = juce::File();
    juce::StringArray fromParts, toParts;

    if (! partsOf (from, top, fromParts) || ! partsOf (to, top, toParts) || fromParts.isEmpty() || toParts.isEmpty())
        return false;

    const auto fromName = fromParts[fromParts.size() - 1].toStdString();
    const auto toName = toParts[toParts.size() - 1].toStdString();

    if (from.getParentDirectory() == to.getParentDirectory())
    {
        // Opening the parent also cuts the chain back to it, so no descriptor is kept under a
        // moved folder's old name. renameat replaces a file already at the new name.
        const auto parent = handles->openFolder (top, toParts, toParts.size() - 1, linkMet);
        return parent >= 0 && ::renameat (parent, fromName.c_str(), parent, toName.c_str()) == 0;
    }

    // Two folders: the first one's descriptor is kept while the chain is
    // opened to the second.
    const auto fromParent = handles->openFolder (top, fromParts, fromParts.size() - 1, linkMet);
    // Moving a/x to b/y, opening b trims a from the chain and closes its descriptor; the duplicate
    // outlives that.
    const auto kept = fromParent < 0 ? -1 : ::dup (fromParent);

    if (kept < 0)
        return false;

    const auto toParent = handles->openFolder (top, toParts, toParts.size() - 1, linkMet);
    const auto moved = toParent >= 0 && ::renameat (kept, fromName.c_str(), toParent, toName.c_str()) == 0;
    ::close (kept);
    return moved;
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

    // For a/b with only a present, counts 0 and 1 open, count 2 fails with ENOENT, b is made
    // inside a, and count 2 is tried again.
    for (int count = 0; count <= parts.size(); ++count)
    {
        if (handles->openFolder (top, parts, count, linkMet) >= 0)
            continue;

        // Only a missing folder below the top is created. At count 0 the top itself failed to
        // open, and there is no parent descriptor to create it from.
        if (linkMet != juce::File() || errno != ENOENT || count == 0)
            return juce::Result::fail (linkMet != juce::File() ? "a symbolic link is in the way" : std::strerror (errno));

        const auto parent = handles->openFolder (top, parts, count - 1, linkMet);

        // EEXIST is accepted because something else may have made the name meanwhile; the next
        // turn's open decides whether it is a real folder.
        if (parent < 0 || (::mkdirat (parent, parts[count - 1].toRawUTF8(), 0777) != 0 && errno != EEXIST))
            return juce::Result::fail (std::strerror (errno));

        --count; // opened on the next turn
    }

    return juce::Result::ok();
}

juce::Result AnchoredFolder::createLink (const juce::File& item, const juce::String& targetFullPath, bool)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    // symlinkat fails when the name is taken, and stores the target as text without checking that
    // it exists.
    if (parent < 0 || ::symlinkat (targetFullPath.toRawUTF8(), parent, name.c_str()) != 0)
        return juce::Result::fail (std::strerror (errno));

    return juce::Result::ok();
}

std::unique_ptr<CreatedFileStream> AnchoredFolder::createFile (const juce::File& item, bool)
{
    std::string name;
    const auto parent = handles->openParent (top, item, name, linkMet);

    if (parent < 0)
        return nullptr;

    // O_EXCL makes this fail when anything has the name, even a dangling link, so an existing file
    // is never opened or emptied.
    const auto descriptor = ::openat (parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return nullptr;

    return std::make_unique<CreatedFileStream> (descriptor);
}

} // namespace platform

#endif
