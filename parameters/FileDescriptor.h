#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

/**
    A descriptor of the system's (a file, a lock file, a folder open for the
    names in it), closed when it goes unless released: the one holder of the
    configuration files' code (their lock, reader, writer, set-aside and the
    making of their folder).

    Made from what an opening returned: -1 keeps the errno of that opening
    (error()), read at once, before anything else can change it.

    Any thread; one owner at a time (movable, not copyable).
*/
class FileDescriptor
{
public:
    /** Takes fd; -1 (a failed opening) keeps errno as error(). */
    explicit FileDescriptor (int fd) noexcept : descriptor (fd), why (fd < 0 ? (errno != 0 ? errno : EIO) : 0) {}

    FileDescriptor (FileDescriptor&& other) noexcept
        : descriptor (std::exchange (other.descriptor, -1)), why (other.why)
    {
    }

    FileDescriptor& operator= (FileDescriptor&& other) noexcept
    {
        if (this != &other)
        {
            reset (std::exchange (other.descriptor, -1));
            why = other.why;
        }

        return *this;
    }

    ~FileDescriptor() { reset(); }

    /** The folder, open for the names in it (O_PATH): every name looked up
        through it is one of this folder, whatever happens to its path
        meanwhile. Closed on exec. */
    static FileDescriptor openFolder (const juce::File& folder)
    {
        return FileDescriptor (::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }

    /** The descriptor, -1 when none. */
    int get() const noexcept { return descriptor; }

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Why it could not be opened (an errno), 0 when open. */
    int error() const noexcept { return why; }

    /** Gives the descriptor up to the caller, who closes it. */
    int release() noexcept { return std::exchange (descriptor, -1); }

    /** Closes the descriptor held, if any, and holds fd. */
    void reset (int fd = -1) noexcept
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = fd;
        why = 0;
    }

private:
    int descriptor;
    int why;

    JUCE_DECLARE_NON_COPYABLE (FileDescriptor)
};
