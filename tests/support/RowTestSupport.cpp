/*
 * Lets a test run a row's install or removal with scripted answers, and puts the process or the
 * file system into states a test needs. RowFiles opens an archive and passes its ScriptedQuestions
 * to TargetFiles, so each question of the row's work ends in that object's records, which the test
 * reads afterwards. Answers have to be queued before they are asked for, since a question never
 * waits. The functions further down go straight to the system, through chattr, /proc and
 * setrlimit.
 */
#include "support/RowTestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

using namespace engine;

namespace testing_support
{
void ScriptedQuestions::answer (RetryIgnoreCancel answerToGive, std::function<void()> before)
{
    script.push_back ({ answerToGive, std::move (before) });
}

RetryIgnoreCancel ScriptedQuestions::askRetryIgnoreCancel (const juce::String& message)
{
    seen.push_back ({ "An error has occurred", message });

    if (script.empty())
        return RetryIgnoreCancel::cancel;

    // The step is copied and taken off the script before its callback runs, so a callback may
    // queue more answers without disturbing this one.
    auto step = script.front();
    script.pop_front();

    if (step.before)
        step.before();

    return step.answer;
}

void ScriptedQuestions::showInformation (const juce::String& title, const juce::String& message)
{
    seen.push_back ({ title, message });
}

void ScriptedQuestions::showStatus (const juce::String& text)
{
    status.add (text);

    if (onStatus)
        onStatus (text);
}

void ScriptedQuestions::onBytesWritten (juce::int64 bytesOfRowSoFar)
{
    // Stored first, because onBytes gets no argument and reads the count from here.
    bytesWritten = bytesOfRowSoFar;

    if (onBytes)
        onBytes();
}

juce::Array<juce::File> ScriptedQuestions::findFiles (const juce::File& folder, const juce::String& patterns)
{
    juce::StringArray wildcards;
    wildcards.addTokens (patterns, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();

    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        for (const auto& wildcard : wildcards)
            if (entry.getFile().getFileName().matchesWildcard (wildcard, true))
            {
                files.add (entry.getFile());
                // A file that matches two patterns is still listed once.
                break;
            }

    return files;
}

juce::String ScriptedQuestions::describeSeen() const
{
    juce::String text;

    for (const auto& box : seen)
        text << box.title << " | " << box.message << "\n";

    return text;
}

// `files` is declared last in the struct, so the archive and the questions exist before create()
// takes them and outlive what it made.
RowFiles::RowFiles (const juce::String& archiveName, const payload::layout::Row& row, const juce::File& fixedFolderAbove)
    : archive (std::make_unique<juce::FileInputStream> (juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile (archiveName + ".zip"))),
      files (TargetFiles::create (archive, questions, { row.getArchivePath ("Lumetra"), row.getFileName ("Lumetra"), row.isBundle, row.ownFilesPattern, fixedFolderAbove }))
{
}

int modeOf (const juce::File& f)
{
    struct stat info
    {
    };
    // lstat looks at a link itself, not its target. The mask keeps the setuid, setgid and sticky
    // bits too; a path that can't be read gives -1.
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

ScopedImmutable::ScopedImmutable (const juce::File& f) : file (f)
{
    // Stays false where chattr is missing or refused, so a test can tell whether the file is
    // really held.
    held = run ("+i");
}

ScopedImmutable::~ScopedImmutable()
{
    run ("-i");
}

bool ScopedImmutable::run (const char* flag) const
{
    juce::ChildProcess chattr;
    return chattr.start (juce::StringArray { "chattr", flag, file.getFullPathName() }) && chattr.waitForProcessToFinish (10000)
           && chattr.getExitCode() == 0;
}

bool isReadOnlyFolder (const juce::File& f)
{
    struct stat info
    {
    };
    // Looks at the mode bits instead of trying a write, which root could do regardless: 0555 gives
    // true, 0755 false.
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0222) == 0;
}

void limitAddressSpace()
{
    const auto pages = juce::File ("/proc/self/statm").loadFileAsString().getLargeIntValue();
    // The first number in statm counts mapped pages: 50000 pages of 4096 bytes are 204800000, and
    // the limit becomes 1278541824.
    const auto bytes = (rlim_t) pages * (rlim_t)::sysconf (_SC_PAGESIZE) + ((rlim_t) 1 << 30);
    const rlimit limit { bytes, bytes };
    ::setrlimit (RLIMIT_AS, &limit);
}

bool resetPeakResidentSet()
{
    const auto fd = ::open ("/proc/self/clear_refs", O_WRONLY);

    if (fd < 0)
        return false;

    const auto written = ::write (fd, "5", 1) == 1;
    ::close (fd);
    return written;
}

void makeFiles (const juce::File& folder, int count, const juce::String& extension)
{
    // Four files become sub0/f0, sub1/f1, sub2/f2 and sub0/f3.
    for (int i = 0; i < count; ++i)
        makeFile (folder.getChildFile ("sub" + juce::String (i % 3)).getChildFile ("f" + juce::String (i) + extension));
}
} // namespace testing_support
