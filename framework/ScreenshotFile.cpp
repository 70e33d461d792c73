#include "ScreenshotFile.h"

#include "LocalDataFileSystem.h"
#include "ParamList.h"

ScreenshotFile::Result ScreenshotFile::write (const juce::Image& image, const juce::File& folder,
                                              const juce::String& name)
{
    const auto where = describeFolder (folder);

    // The folder is never made here: a desktop that is not there is the
    // user's to create (or to name in ~/.config/user-dirs.dirs).
    if (!folder.exists())
        return {{}, "the folder " + where + " does not exist"};

    if (!folder.isDirectory())
        return {{}, where + " is not a folder"};

    juce::MemoryOutputStream png;

    if (!image.isValid() || !juce::PNGImageFormat().writeImageToStream (image, png))
        return {{}, "the picture could not be made"};

    const auto cannotWrite = [&]() -> Result
    {
        if (!folder.hasWriteAccess())
            return {{}, "the folder " + where + " is read-only"};

        return {{}, "the disk is full or " + where + " can't be written"};
    };

    // The name is one plain segment of the folder, never a path of its own.
    const auto child = LocalDataFileSystem::plainChild (folder, name);
    const auto target = child != juce::File() ? child.getNonexistentSibling (true) : juce::File();

    if (target.getParentDirectory() != folder)
        return {{}, "the picture's name is not a plain file name"};

    const juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (!out.openedOk())
            return cannotWrite();

        const bool written = out.write (png.getData(), png.getDataSize());
        out.flush();

        if (!written || out.getStatus().failed())
            return cannotWrite();
    }

    if (temp.getFile().getSize() != (juce::int64)png.getDataSize() || !temp.overwriteTargetFileWithTemporary())
        return cannotWrite();

    return {target, {}};
}

juce::String ScreenshotFile::describeFolder (const juce::File& folder)
{
    const auto home = ParamList::getUserHomeDirectory();

    if (folder == home)
        return "~";

    if (folder.isAChildOf (home))
        return "~/" + folder.getRelativePathFrom (home);

    return folder.getFullPathName();
}
