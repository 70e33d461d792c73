#pragma once

#include "ConfigStore.h"
#include "ExternalXml.h"
#include "FileWriteQueue.h"
#include "SolvrinParameters.h"
#include "UberParamManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

/**
    What every fuzz target shares: a data folder of its own (HOME and
    XDG_CONFIG_HOME point into a fresh temporary folder before anything reads
    them), an empty configuration store between inputs, and the product's
    locked parameter front built as the processor builds it.
*/
namespace FuzzSupport
{
inline juce::File dataFolder()
{
    static const juce::File folder = []
    {
        // Memory-backed when the system has it: JUCE syncs every file it
        // writes, which on a disk would slow the fuzzers a hundredfold.
        const juce::File shm ("/dev/shm");
        const auto root = shm.isDirectory() ? shm.getNonexistentChildFile ("solvrin-fuzz", {})
                                            : juce::File::createTempFile ("solvrin-fuzz");
        root.createDirectory();
        static const juce::File removeAtExit = root;
        std::atexit ([] { removeAtExit.deleteRecursively(); });
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
        return juce::File (ParamList::getConfigFileFullPath ({}));
    }();
    return folder;
}

/** An empty data folder and no configuration tree in memory; the writes of
    the input before (a spoiled file set aside, say) have ended. */
inline void resetDataFolder()
{
    FileWriteQueue::waitForAll();
    dataFolder().deleteRecursively();
    dataFolder().createDirectory();

    const juce::ScopedLock lock (ConfigStore::config_root_guard);
    ConfigStore::config_root.reset();
    ConfigStore::config_file_stamp = {};
}

inline void writeDataFile (const char* name, const std::uint8_t* data, std::size_t size)
{
    dataFolder().getChildFile (name).replaceWithData (data, size);
}

/** The product's front: eleven parameters, factory presets, "Solvrin.conf". */
inline std::unique_ptr<UberParamManager> buildFront()
{
    return std::make_unique<UberParamManager> (SolvrinParameters::createParamManager(), "Solvrin.conf");
}

/** The block juce::AudioProcessor::copyXmlToBinary makes of an element. */
inline juce::MemoryBlock binaryBlock (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (0);
    element.writeTo (out, juce::XmlElement::TextFormat().singleLine());
    out.writeByte (0);
    auto block = out.getMemoryBlock();
    const auto length = (juce::uint32)block.getSize() - 9;
    block.copyFrom (&length, 4, 4);
    return block;
}

/** Undo and redo a few steps: the entries read from a document are applied. */
inline void walkHistory (UberParamManager& front)
{
    for (int i = 0; i < 4 && front.undo(); ++i)
        front.getUndoItemText (0);

    for (int i = 0; i < 4 && front.redo(); ++i)
        front.getRedoItemText (0);
}
} // namespace FuzzSupport
