#include "ConfigFileNames.h"

#include <cstring>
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
    appended when that name was taken. */
bool isTemporaryTail (const juce::String& tail)
{
    return tail.isNotEmpty() && tail.containsOnly ("0123456789abcdef_");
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

juce::String ConfigFileNames::temporaryName (const juce::String& fileName, const juce::String& mark)
{
    const auto [stem, ext] = stemAndExtension (fileName);
    return stem + temporaryMark + mark + ext;
}

bool ConfigFileNames::isTemporaryOf (const juce::String& name, const juce::String& fileName)
{
    const auto [stem, ext] = stemAndExtension (fileName);
    const auto start = stem + temporaryMark;

    return name.length() > start.length() + ext.length() && name.startsWith (start) && name.endsWith (ext)
           && isTemporaryTail (name.substring (start.length(), name.length() - ext.length()));
}

bool ConfigFileNames::isTemporary (const juce::String& name)
{
    if (!name.endsWith (extension))
        return false;

    const auto mark = name.lastIndexOf (temporaryMark);
    return mark > 0 && isTemporaryTail (name.substring (mark + (int) std::strlen (temporaryMark),
                                                        name.length() - (int) std::strlen (extension)));
}
