#include "ConfigFileNames.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
/** What stands between a file's stem and its extension in the name of a
    temporary of its write (as JUCE's TemporaryFile, which earlier writers
    used, put it). */
constexpr const char* temporaryMark = "_temp";

/** The stem and the extension of a file name: "Solvrin" and ".conf". */
std::pair<juce::String, juce::String> stemAndExtension (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? std::pair (fileName.substring (0, dot), fileName.substring (dot))
                   : std::pair (fileName, juce::String());
}

/** The part after the mark: lower-case hexadecimal digits (a random number),
    and the digits and underscore of the number JUCE's TemporaryFile
    appended when that name was taken; or the random number, the writer's
    process, its boot and (since) its PID namespace, joined by underscores. */
bool isTemporaryTail (const juce::String& tail)
{
    return tail.isNotEmpty() && tail.containsOnly ("0123456789abcdef_");
}

/** The tail of a temporary of fileName, or nothing. */
std::optional<juce::String> tailOf (const juce::String& name, const juce::String& fileName)
{
    const auto [stem, ext] = stemAndExtension (fileName);
    const auto start = stem + temporaryMark;

    if (name.length() <= start.length() + ext.length() || !name.startsWith (start) || !name.endsWith (ext))
        return std::nullopt;

    auto tail = name.substring (start.length(), name.length() - ext.length());
    return isTemporaryTail (tail) ? std::optional (tail) : std::nullopt;
}

bool isHexNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 16 && text.containsOnly ("0123456789abcdef");
}

/** The first eight hexadecimal digits of the kernel's id of this boot, "0" when it cannot be read. */
juce::String readBoot()
{
    char id[64] = {};
    const int fd = ::open ("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return "0";

    const auto got = ::read (fd, id, sizeof (id) - 1);
    ::close (fd);

    juce::String digits;

    for (ssize_t i = 0; i < got && digits.length() < 8; ++i)
        if ((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f'))
            digits += (juce::juce_wchar) id[i];

    return digits.length() == 8 ? digits : juce::String ("0");
}

/** The inode number of this process's PID namespace in hexadecimal digits,
    "0" when it cannot be read (no /proc). Two processes of one boot with
    the same number share the namespace, or the writer's namespace has
    ended (its number given anew), and with it the writer. */
juce::String readPidSpace()
{
    struct stat info = {};

    if (::stat ("/proc/self/ns/pid", &info) != 0 || info.st_ino == 0)
        return "0";

    return juce::String::toHexString ((juce::int64) info.st_ino);
}

juce::String hexOrZero (const juce::String& digits)
{
    return isHexNumber (digits) ? digits : juce::String ("0");
}
} // namespace

juce::String ConfigFileNames::lockFileName (const juce::String& fileName)
{
    return "." + fileName + ".lock";
}

bool ConfigFileNames::isLockFile (const juce::String& name)
{
    const juce::String end = juce::String (extension) + ".lock";
    return name.startsWithChar ('.') && name.endsWith (end) && name.length() > end.length() + 1;
}

juce::String ConfigFileNames::temporaryName (const juce::String& fileName, juce::uint64 mark, const Writer& writer)
{
    const auto [stem, ext] = stemAndExtension (fileName);
    return stem + temporaryMark + juce::String::toHexString ((juce::int64) mark) + "_"
           + juce::String::toHexString (writer.pid) + "_" + hexOrZero (writer.boot) + "_"
           + hexOrZero (writer.pidSpace) + ext;
}

ConfigFileNames::Writer ConfigFileNames::thisWriter()
{
    // Neither the boot nor the process's own PID namespace changes while it lives.
    static const juce::String boot = readBoot();
    static const juce::String pidSpace = readPidSpace();
    return {(juce::int64) ::getpid(), boot, pidSpace};
}

std::optional<ConfigFileNames::Writer> ConfigFileNames::writerOf (const juce::String& name, const juce::String& fileName)
{
    const auto tail = tailOf (name, fileName);

    if (!tail)
        return std::nullopt;

    // Four numbers, or three in the form before the PID namespace was
    // named; the earlier forms have one, or two (JUCE's).
    const auto parts = juce::StringArray::fromTokens (*tail, "_", "");

    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;

    for (const auto& part : parts)
        if (!isHexNumber (part))
            return std::nullopt;

    const auto pid = parts[1].getHexValue64();

    if (pid <= 0 || pid > 0x7fffffff)
        return std::nullopt;

    return Writer {pid, parts[2], parts.size() == 4 ? parts[3] : juce::String ("0")};
}

bool ConfigFileNames::isTemporaryOf (const juce::String& name, const juce::String& fileName)
{
    return tailOf (name, fileName).has_value();
}

bool ConfigFileNames::isTemporary (const juce::String& name)
{
    if (!name.endsWith (extension))
        return false;

    const auto mark = name.lastIndexOf (temporaryMark);
    return mark > 0 && isTemporaryTail (name.substring (mark + (int) std::strlen (temporaryMark),
                                                        name.length() - (int) std::strlen (extension)));
}
