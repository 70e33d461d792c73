#include "ConfigFileNames.h"

namespace
{
/** What JUCE's TemporaryFile puts between a file's stem and its extension. */
constexpr const char* temporaryMark = "_temp";

/** The part after the mark: lower-case hexadecimal digits (a random number),
    and the digits and underscore of the number JUCE appends when that name
    was taken. */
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

bool ConfigFileNames::isTemporaryOf (const juce::String& name, const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? fileName.substring (0, dot) : fileName;
    const auto ext = dot > 0 ? fileName.substring (dot) : juce::String();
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
