#pragma once

#include <juce_core/juce_core.h>

/** The file `name` + `extension` directly inside `folder`, for the pictures
    and logs tests keep. The name is one plain segment: a separator becomes
    "_", and a name JUCE's getChildFile would read as a path of its own (a
    leading "~" or "/", "." or "..") cannot leave the folder. */
inline juce::File screenFile (const juce::File& folder, const juce::String& name, const juce::String& extension = {})
{
    auto plain = name.replaceCharacters ("/\\", "__") + extension;
    if (plain.isEmpty() || plain == "." || plain == "..")
        plain = "_" + plain;
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + plain);
    jassert (file.getParentDirectory() == folder);
    return file;
}
