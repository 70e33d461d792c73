// Writes the seed corpus of the fuzz targets: real documents made by this
// system's own writers (host states with an undo history of every kind of
// step, share codes, the product's configuration file with user presets and
// settings, the shared preference file, local-data packages). Run it after a
// document format changes: fuzz_seeds <corpus folder>.

#include "FuzzSupport.h"

#include "BDPStruct.h"
#include "GlobalParamList.h"
#include "LocalDataPackage.h"
#include "FileWriteQueue.h"

#include <iostream>

namespace
{
juce::File corpus;

void writeSeed (const char* target, const juce::String& name, const void* data, std::size_t size)
{
    const auto folder = corpus.getChildFile (target);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data, size);
}

void writeSeed (const char* target, const juce::String& name, const juce::String& text)
{
    writeSeed (target, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String oneLine (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine());
}

void writeState (UberParamManager& front, const juce::String& name)
{
    juce::XmlElement state ("Solvrin");
    front.saveState (state);
    const auto block = FuzzSupport::binaryBlock (state);
    writeSeed ("host_state", name, block.getData(), block.getSize());
    writeSeed ("undo_history", name + ".xml", oneLine (state));
}

void writeShareCode (UberParamManager& front, const juce::String& name, const juce::String& presetName)
{
    juce::XmlElement code ("Solvrin");
    front.getStateForCopy (code);
    auto text = code.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    if (presetName.isNotEmpty())
        text = text.replaceFirstOccurrenceOf ("<Solvrin", "<Solvrin _preset_name=\"" + presetName + "\"");

    // The first byte chooses whether missing values are reset (odd: yes).
    writeSeed ("share_code", name, "0" + text);
    writeSeed ("share_code", name + "-reset", "1" + text);
}

void edit (UberParamManager& front, int index, float normalized)
{
    front.touchParameterFromUI (index);
    front.changeParameterFromUI (index, normalized);
    front.releaseParameterFromUI (index);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seeds <corpus folder>\n";
        return 1;
    }

    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    FuzzSupport::resetDataFolder();

    auto front = FuzzSupport::buildFront();
    writeState (*front, "fresh");
    writeShareCode (*front, "fresh", {});

    // Every kind of undo step: values, presets, a paste, A/B, a rename,
    // string values, and a user preset saved to the file.
    edit (*front, BDP.depth, 0.6f);
    edit (*front, BDP.freq, 0.3f);
    edit (*front, BDP.ch_mode, 1.0f);
    front->selectPresetFromUI (2);
    edit (*front, BDP.q, 0.7f);
    front->setStateFromPasteText ("<Solvrin knob_depth_param=\"4.5\" mode_param=\"M/S\"/>", "Solvrin", false);
    front->setBFromUI();
    edit (*front, BDP.oversampling, 1.0f);
    front->copyABFromUI();
    front->setAFromUI();
    front->copyBAFromUI();
    front->renameCurrentPresetFromUI ("Renamed");
    front->setStringValue ("note", "a <string> value & more", true);
    front->selectPresetFromUI (1);
    front->saveCurrentFactoryPresetAsUserFromUI (front->getParamManager().num_factory_presets, "Mine");
    edit (*front, BDP.delta, 1.0f);
    writeState (*front, "edited");
    writeShareCode (*front, "edited", "Shared preset");

    front->undo();
    front->undo();
    writeState (*front, "undone");

    // The product's file now holds a user preset; add settings and snap lists.
    front->setConfigValue ("ui_scale", "scale", "1.50");
    front->setConfigValue ("theme", "selected", "Dark");
    front->setConfigValue ("rendering", "always_highest_quality", "no");
    front->setConfigValue (UberParamManager::SNAP_SECTION, "knob_depth_param", "0,2.5,5,10,20");
    front->setConfigValue (UberParamManager::SNAP_SECTION, "knob_freq_param", ":1000,8000,500");
    front->setConfigValue ("shortcuts", "enabled", "1");
    FileWriteQueue::waitForAll();
    front->saveCurrentFactoryPresetAsUserFromUI (front->getParamManager().num_factory_presets + 1, "Second");

    const auto conf = FuzzSupport::dataFolder().getChildFile ("Solvrin.conf");
    juce::MemoryBlock confData;
    conf.loadFileAsData (confData);
    writeSeed ("preset_file", "Solvrin.conf", confData.getData(), confData.getSize());
    writeSeed ("config_files", "Solvrin.conf", confData.getData(), confData.getSize());

    GlobalParamList list (GlobalParamList::numSharedPreferences);
    list.addSharedPreferences (12345678);
    list.commit();
    list.setConfigFileName ("global.conf");
    list.saveConfig();
    juce::MemoryBlock globalData;
    FuzzSupport::dataFolder().getChildFile ("global.conf").loadFileAsData (globalData);
    writeSeed ("config_files", "global.conf", globalData.getData(), globalData.getSize());

    // The data folder as the export packs it, and its files compressed by JUCE's builder.
    const auto exported = FuzzSupport::dataFolder().getSiblingFile ("export.zip");
    LocalDataPackage (FuzzSupport::dataFolder()).exportTo (exported);
    juce::MemoryBlock package;
    exported.loadFileAsData (package);
    writeSeed ("local_data_package", "export.zip", package.getData(), package.getSize());

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (globalData, false), 9, "global.conf", juce::Time (2020, 0, 1, 0, 0));
    builder.addEntry (new juce::MemoryInputStream (confData, false), 9, "Solvrin.conf", juce::Time (2020, 0, 1, 0, 0));
    juce::MemoryOutputStream deflated;
    builder.writeToStream (deflated, nullptr);
    writeSeed ("local_data_package", "deflated.zip", deflated.getData(), deflated.getDataSize());

    std::cout << "Seeds written to " << corpus.getFullPathName() << "\n";
    return 0;
}
