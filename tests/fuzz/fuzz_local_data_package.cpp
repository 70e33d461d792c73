// The local-data package reader: the check of a zip archive's structure,
// against JUCE's zip reader over the same bytes, and the whole import of the
// bytes as a package into a data folder of its own.

#include "FuzzSupport.h"

#include "LocalDataPackage.h"
#include "LocalDataZipCheck.h"

namespace
{
const juce::String previousConf = "<?xml version=\"1.0\"?><QuillonBraeLabs><s k=\"before\"/></QuillonBraeLabs>";
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    {
        juce::MemoryInputStream bytes (data, size, false);
        juce::ZipFile zip (bytes);
        const auto result = LocalDataZipCheck::check (bytes, zip, LocalDataPackage::maxEntries);

        // What the check calls sound, the zip reader reads within its bounds:
        // every stored entry gives exactly its size.
        for (int i = 0; i < (int)result.entries.size(); ++i)
        {
            const auto& entry = result.entries[(size_t)i];

            if (!entry.stored)
                continue;

            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
            juce::MemoryBlock content;

            if (in == nullptr || in->readIntoMemoryBlock (content) != (size_t)entry.uncompressedSize)
                std::abort();
        }
    }

    FuzzSupport::resetDataFolder();
    const auto conf = FuzzSupport::dataFolder().getChildFile ("global.conf");
    conf.replaceWithText (previousConf);
    const auto package = FuzzSupport::dataFolder().getSiblingFile ("package.zip");
    package.replaceWithData (data, size);

    const auto outcome = LocalDataPackage (FuzzSupport::dataFolder()).importFrom (package);

    // Imported, the data folder holds a "global.conf"; refused, it is untouched.
    if (outcome.succeeded() ? !conf.existsAsFile() : conf.loadFileAsString() != previousConf)
        std::abort();

    return 0;
}
