#include "support/RowTestSupport.h"

#include "targets/PluginLocationInstaller.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

namespace testing_support
{
void choose (Row* row, const juce::File& folder)
{
    ASSERT_NE (row, nullptr);
    row->locationChooser.setCurrentFile (folder, false, juce::dontSendNotification);
    row->takePlan();
}

void forgetStoredFolder (Installer& installer, Row* row)
{
    installer.component->settings.setValue (row->getProductLocationKey(), {});
    installer.component->settings.setValue (row->getGenericLocationKey(), {});
}

int modeOf (const juce::File& f)
{
    struct stat info
    {
    };
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

ScopedImmutable::ScopedImmutable (const juce::File& f) : file (f)
{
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
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0222) == 0;
}

void limitAddressSpace()
{
    const auto pages = juce::File ("/proc/self/statm").loadFileAsString().getLargeIntValue();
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
    for (int i = 0; i < count; ++i)
        makeFile (folder.getChildFile ("sub" + juce::String (i % 3)).getChildFile ("f" + juce::String (i) + extension));
}
} // namespace testing_support
