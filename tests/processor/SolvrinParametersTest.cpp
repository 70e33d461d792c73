/*
 * Checks the parameter set and the factory presets from the raw bytes up: the embedded XML text,
 * its parsed elements, the ParamManager that createParamManager returns, and last an
 * UberParamManager working on a Solvrin.conf. The preset tests share one table of display texts,
 * whose columns, the id list and the index list in the value test all run in the same order. The
 * tests that build an UberParamManager create a TempDataFolder first, so that its configuration
 * comes from that folder.
 */
#include "SolvrinParameters.h"

#include "BDPStruct.h"
#include "BinaryData.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Values are kept as text, not numbers, so that one row serves both the comparison with the XML
// attributes and, through textToLogical, the comparison with the parsed presets.
struct Row
{
    const char* name;
    const char* freq;
    const char* q;
    const char* depth;
    const char* active;
    const char* compensate;
    const char* focus;
    const char* mode;
};

// A row's position is the preset's index: the tests read presets[i] against row i, and index 3
// (Drums) is the one row with Compensate off.
const Row factoryPresets[] = {
    {"Default", "3150", "1.0", "0.0", "On", "On", "Off", "L/R"},
    {"Masterbus", "3150", "0.7", "6.0", "On", "On", "Off", "L/R"},
    {"Vocals", "7000", "2.0", "7.0", "On", "On", "Off", "L/R"},
    {"Drums", "4000", "0.7", "8.0", "On", "Off", "Off", "L/R"},
    {"Electric Guitar", "2300", "1.0", "8.0", "On", "On", "Off", "L/R"},
    {"Acoustic Guitar", "3150", "0.7", "6.0", "On", "On", "Off", "L/R"},
};

// Must keep the order of the fields texts() returns, since position a picks the id here and the
// expected text there.
const char* listedIds[] = {
    "knob_freq_param",           "knob_q_param", "knob_depth_param", "button_active_param", "button_compensate_param",
    "button_focus_listen_param", "mode_param"};

std::vector<const char*> texts (const Row& r)
{
    return {r.freq, r.q, r.depth, r.active, r.compensate, r.focus, r.mode};
}
} // namespace

TEST (FactoryPresetDocument, IsZeroTerminatedUtf8WithCrLfLineEnds)
{
    const juce::String text (SolvrinParameters::getFactoryPresetDocument());
    ASSERT_GT (BinaryData::presets_xmlSize, 0);
    // The size leaves out the terminator, so this index is the byte just past the counted ones.
    // The strlen check that follows then rules out a zero byte earlier in the document.
    EXPECT_EQ (BinaryData::presets_xml[BinaryData::presets_xmlSize], 0);
    EXPECT_EQ (std::strlen (BinaryData::presets_xml), (size_t)BinaryData::presets_xmlSize);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_EQ (text[i - 1], '\r') << "bare line feed at " << i;
        }
    }

    int size = 0;
    // Both sides are char pointers, so this compares addresses: the lookup by name must hand back
    // the very same array, not an equal copy.
    EXPECT_EQ (BinaryData::getNamedResource ("presets_xml", size), BinaryData::presets_xml);
    EXPECT_EQ (size, BinaryData::presets_xmlSize);
}

TEST (FactoryPresetDocument, HoldsTheSixPresetsWithTheirDisplayTextsInOrder)
{
    const auto root = juce::parseXML (SolvrinParameters::getFactoryPresetDocument());
    ASSERT_NE (root, nullptr);
    ASSERT_TRUE (root->hasTagName ("presets"));
    ASSERT_EQ (root->getNumChildElements(), 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto* preset = root->getChildElement (i);
        EXPECT_TRUE (preset->hasTagName ("preset"));
        EXPECT_EQ (preset->getStringAttribute ("_Name_"), factoryPresets[i].name);
        EXPECT_FALSE (preset->hasAttribute ("_No_"));
        ASSERT_EQ (preset->getNumChildElements(), 1);

        const auto* values = preset->getChildElement (0);
        EXPECT_TRUE (values->hasTagName ("QuillonBraeLabs"));
        ASSERT_EQ (values->getNumAttributes(), 7);
        const auto expected = texts (factoryPresets[i]);

        for (int a = 0; a < 7; ++a)
        {
            // Attributes are read by position, so reordering them in the document fails here even
            // if every value stays right.
            EXPECT_EQ (values->getAttributeName (a), listedIds[a]);
            EXPECT_EQ (values->getAttributeValue (a), expected[(size_t)a]) << factoryPresets[i].name;
        }
    }
}

TEST (SolvrinParameters, ElevenParametersWithTheirIdsRangesDefaultsAndFlags)
{
    struct Param
    {
        int index;
        const char* id;
        const char* name;
        double min, max, def;
        unsigned flags;
        const char* defaultText;
    };

    // The loop below walks this table, not the manager, so a new parameter needs a row of its own.
    // The default text is what is displayed and may be coarser than the value: Freq defaults to
    // 3150 but reads "3200".
    const Param table[] = {
        {BDP.active, "button_active_param", "Active", 0, 1, 1, 0x10, "On"},
        {BDP.freq, "knob_freq_param", "Freq", 50, 12000, 3150, 0x8, "3200"},
        {BDP.q, "knob_q_param", "Q", 0.1, 10, 1, 0, "1.0"},
        {BDP.depth, "knob_depth_param", "Depth", 0, 20, 0, 0, "0.0"},
        {BDP.compensate, "button_compensate_param", "Compensate", 0, 1, 1, 0x10, "On"},
        {BDP.focus_listen, "button_focus_listen_param", "Focus Listen", 0, 1, 0, 0x10, "Off"},
        {BDP.ch_mode, "mode_param", "Ch Mode", 0, 4, 1, 0, "L/R"},
        {BDP.bypass_master, "bypass_master", "Bypass Master", 0, 1, 0, 0x1110, "Off"},
        {BDP.oversampling, "oversampling", "Quality", 0, 2, 0, 0x100, "Off"},
        {BDP.delta, "delta", "Delta", 0, 1, 0, 0x110, "Off"},
        {BDP.delta_include_compensate, "delta_include_compensate", "Delta Include Compensate", 0, 1, 0, 0x110, "Off"},
    };

    std::unique_ptr<ParamManager> pm (SolvrinParameters::createParamManager());
    ASSERT_EQ (pm->getNumParameters(), BDP.numParams);
    EXPECT_EQ (pm->getNumPresets(), 26);
    EXPECT_EQ (pm->num_factory_presets, 6);

    for (const auto& p : table)
    {
        const auto& param = *(*pm)[p.index];
        EXPECT_EQ (param.getInternalName(), p.id);
        EXPECT_EQ (param.getName(), p.name);
        EXPECT_DOUBLE_EQ (param.getMinValue(), p.min) << p.id;
        EXPECT_DOUBLE_EQ (param.getMaxValue(), p.max) << p.id;
        EXPECT_DOUBLE_EQ (param.getDefaultValue(), p.def) << p.id;
        EXPECT_EQ (param.getFlags(), p.flags) << p.id;
        // Nothing has been set since creation, so the current value's text is that of the default.
        EXPECT_EQ (param.getValueText(), p.defaultText) << p.id;
        EXPECT_EQ (param.getLabel(), p.index == BDP.freq ? "Hz" : "") << p.id;
    }
}

TEST (SolvrinParameters, FactoryPresetsHoldExactlyTheTabledValues)
{
    std::unique_ptr<ParamManager> pm (SolvrinParameters::createParamManager());
    // Parallel to listedIds and texts(): a = 2 means knob_depth_param, the depth text and
    // BDP.depth.
    const int listed[] = {BDP.freq, BDP.q, BDP.depth, BDP.active, BDP.compensate, BDP.focus_listen, BDP.ch_mode};
    const int unlisted[] = {BDP.bypass_master, BDP.oversampling, BDP.delta, BDP.delta_include_compensate};

    for (int i = 0; i < 6; ++i)
    {
        const auto& preset = pm->presets[(size_t)i];
        EXPECT_EQ (preset.name, factoryPresets[i].name);
        const auto expected = texts (factoryPresets[i]);

        for (int a = 0; a < 7; ++a)
        {
            const auto& param = *(*pm)[listed[a]];
            double value = -1.0;
            // The expected text takes the parameter's own parser, which is why even 0.7 can be
            // compared exactly below.
            ASSERT_TRUE (param.textToLogical (expected[(size_t)a], value));
            EXPECT_EQ (preset.getValue (listed[a]), value) << preset.name << " " << listedIds[a];
        }

        for (const int index : unlisted)
        {
            // The document has no attribute for these four, yet each preset holds them as present
            // with value 0.
            EXPECT_EQ (preset.getValue (index), 0.0) << preset.name;
            EXPECT_TRUE (preset.isPresent (index));
        }
    }

    // Spot checks in plain numbers, so a text parser fault cannot hide here.
    EXPECT_EQ (pm->presets[2].getValue (BDP.freq), 7000.0);
    // 0.7 has no exact binary form, so the parsed value may differ from the literal in its last
    // bits; the whole numbers around it are compared exactly.
    EXPECT_NEAR (pm->presets[3].getValue (BDP.q), 0.7, 1e-12);
    EXPECT_EQ (pm->presets[4].getValue (BDP.freq), 2300.0);
    EXPECT_EQ (pm->presets[3].getValue (BDP.compensate), 0.0);

    // Covers the unlisted parameters too: the 0 they hold in preset 0 has to be their default.
    for (int i = 0; i < pm->getNumParameters(); ++i)
        EXPECT_EQ ((*pm)[i]->getDefaultValue(), pm->presets[0].getValue (i));

    // The values equal those of the Default preset, but no preset counts as chosen yet.
    EXPECT_FALSE (pm->current_preset_set);
    EXPECT_EQ ((*pm)[BDP.oversampling]->getValueText(), "Off");
    EXPECT_EQ ((*pm)[BDP.ch_mode]->getValueText(), "L/R");
}

TEST (SolvrinParameters, DrumsTurnsCompensateOffAndLeavesTheSwitchesOutsidePresetsAlone)
{
    TempDataFolder temp;
    UberParamManager front (SolvrinParameters::createParamManager(), "Solvrin.conf");
    auto& pm = front.getParamManager();

    // Moves each switch off 0, the value the factory presets hold for it, so a preset that did
    // write them would show below.
    for (const int index : {BDP.bypass_master, BDP.oversampling, BDP.delta, BDP.delta_include_compensate})
        front.setParameterFromHost (index, 1.0f);

    front.selectPresetFromUI (3);
    EXPECT_EQ (pm[BDP.compensate]->getValueText(), "Off");
    EXPECT_EQ (pm[BDP.freq]->getLogicalValue(), 4000.0);
    EXPECT_EQ (pm[BDP.bypass_master]->getValueText(), "On");
    EXPECT_EQ (pm[BDP.oversampling]->getValueText(), "High");
    EXPECT_EQ (pm[BDP.delta]->getValueText(), "On");
    EXPECT_EQ (pm[BDP.delta_include_compensate]->getValueText(), "On");
}

TEST (SolvrinParameters, StoredSnapListsReplaceTheGivenOnesButNotTheFreqMap)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    // Written before the manager is built, so that the lists are there when it reads its
    // configuration.
    temp.file ("Solvrin.conf")
        .replaceWithText (
            "<QuillonBraeLabs><snap knob_depth_param=\"0,5,10\" knob_freq_param=\"100,1000\"/></QuillonBraeLabs>");

    UberParamManager front (SolvrinParameters::createParamManager(), "Solvrin.conf");
    SolvrinParameters::registerKnobMaps (front);
    auto& pm = front.getParamManager();

    // The stored lists, completed with the range ends.
    EXPECT_EQ (pm[BDP.depth]->getSnapValueArray(), juce::Array<double> ({0.0, 5.0, 10.0, 20.0}));
    // 6 lies between the stored 5 and 10 and goes to the nearer one. The range end 20 was added to
    // the list, while 0 was already in it and is not doubled.
    EXPECT_EQ (pm[BDP.depth]->snapLogicalValue (6.0), 5.0);
    EXPECT_EQ (pm[BDP.freq]->getSnapValueArray(), juce::Array<double> ({50.0, 100.0, 1000.0, 12000.0}));
    // Only the snap list shrank to four entries; the interpolation map keeps its 21 points, so the
    // knob's travel is unchanged.
    EXPECT_EQ (pm[BDP.freq]->getInterpolationMap().points.size(), 21u);
    // Q has no stored list, so the one given by registerKnobMaps stays.
    EXPECT_EQ (pm[BDP.q]->getSnapValueArray().size(), 13);

    // Without overrides: the product's own lists.
    TempDataFolder clean;
    // Built after the second folder, which holds no snap lists: Depth then has 21 entries instead
    // of the four above.
    UberParamManager plain (SolvrinParameters::createParamManager(), "Solvrin.conf");
    SolvrinParameters::registerKnobMaps (plain);
    EXPECT_EQ (plain.getParamManager()[BDP.depth]->getSnapValueArray().size(), 21);
    EXPECT_EQ (plain.getParamManager()[BDP.freq]->getSnapValueArray().size(), 21);
}
