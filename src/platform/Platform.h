#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The few operating-system queries that JUCE does not answer the way the
    installer needs them. Windows answers them for real; on other systems the
    installer behaves as it would under 32-bit Windows, with folders that the
    user owns, so that trying it out never writes into system folders.
*/
namespace platform
{
/** True when this (32-bit) program runs under 64-bit Windows; false when that
    cannot be determined. */
bool isOperatingSystem64Bit();

/** The program-files folder as the system reports it to this program. */
juce::String getProgramFilesFolder();

/** The folder for all users' data (C:\ProgramData on a default Windows
    installation). On other systems JUCE's is /var, which a user cannot write
    to and where root would leave files in a system folder: ProgramData beside
    getProgramFilesFolder instead, in the user's own tree. Empty when the
    system names none. */
juce::File getAllUsersFolder();

/** The current user's logon name. */
juce::String getLogonName();

/** What forEachEntry calls with an entry's folder (ending in a separator)
    and name: false stops the walk. */
using EntryVisitor = std::function<bool (const juce::String& parentWithSeparator, const juce::String& name)>;

/** Calls `visit (parentWithSeparator, name)` for every entry below `folder`
    that `whatToLookFor` asks for (juce::File::findFiles, findDirectories,
    ignoreHiddenFiles), a folder before its contents, until it returns false;
    returns false then. A link counts as what it leads to and is listed but
    never entered: one may lead back up the tree or out of the folder that was
    asked for. A folder that cannot be read is passed over. */
bool forEachEntry (const juce::File& folder, bool recursive, int whatToLookFor, const EntryVisitor& visit);

/** Creates a symbolic link at `link` pointing to `targetFullPath`. */
juce::Result createSymbolicLink (const juce::File& link, const juce::String& targetFullPath, bool isDirectory);

/** Is `file` itself a symbolic link (under Windows any reparse point, so
    junctions and mount points too)? Never looks at what it points to. */
bool isLink (const juce::File& file);

/** What lies at a path, as one query of the system tells it. */
struct FileFacts
{
    enum class Kind
    {
        none, // nothing there, or it cannot be asked
        link, // as isLink says
        file,
        folder
    };

    Kind kind = Kind::none;
    juce::int64 size = 0; // of a file
    juce::int64 modified = 0; // a file's last write, in milliseconds since 1970
};

/** What lies at `file`, a link never followed: what the installation
    record keeps of each file it names, read for tens of thousands of files
    in a row. */
FileFacts getFileFacts (const juce::File& file);

/** The root of the volume that `file` lies on, or will once created: under
    Windows the path's first three characters ("C:\\"); elsewhere, with no
    drive letters, the mount point, the topmost folder on the same device as
    the nearest existing ancestor ("/" when none can be asked). */
juce::String getVolumeRoot (const juce::File& file);

/** Does the file system take two names that differ only in letter case
    for the same file? Under Windows it does; elsewhere they are two files. */
bool namesIgnoreCase();

/** Keeps the process from loading DLLs from its own folder (an elevated
    installer is typically started from the Downloads folder). Call first. */
void restrictDllSearchPath();

/** Under Windows asks for a 1 ms timer period, so that waits and the 50 ms
    message-loop runs end on time rather than on the default 15.6 ms tick.
    Called once the window shows, in place of JUCE's request during static
    initialisation (JUCE_WIN32_TIMER_PERIOD=0, cmake/windows.cmake).
    Elsewhere it does nothing. */
void useFineTimerResolution();
} // namespace platform
