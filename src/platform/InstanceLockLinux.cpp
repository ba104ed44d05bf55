#include "platform/InstanceLock.h"

#if ! JUCE_WINDOWS

    #include <cerrno>
    #include <cstring>
    #include <fcntl.h>
    #include <sys/file.h>
    #include <unistd.h>

namespace platform
{
InstanceLock::InstanceLock (const juce::String&, const juce::File& lockFile)
{
    if (const auto made = lockFile.getParentDirectory().createDirectory(); made.failed())
    {
        problem = made.getErrorMessage();
        return;
    }

    // Not followed when it is a link: the lock is this user's own file. Never
    // deleted either: a run that deleted it could let a third run lock a new
    // file of the same name while a second still holds the old one.
    descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);

    if (descriptor < 0)
    {
        problem = std::strerror (errno);
        return;
    }

    if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
    {
        state = State::held;
        return;
    }

    const auto error = errno;
    state = error == EWOULDBLOCK ? State::heldByAnotherRun : State::unavailable;
    problem = std::strerror (error);
    ::close (descriptor);
    descriptor = -1;
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        ::close (descriptor); // lets go of the flock
}
} // namespace platform

#endif
