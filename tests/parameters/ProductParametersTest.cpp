/*
 * Checks the product's eleven parameters against literal expectations: identity and default texts,
 * the round trip between value and text, and the frequency and Q knob maps. The fixture builds a
 * new parameter list for each test and registers the maps through a configuration store in SetUp,
 * so the test bodies see the mapped ranges. Positions are normalized from 0 to 1, and a map
 * spreads its listed values evenly over that range.
 */
#include "ProductParameterTable.h"
#include "TempDataFolder.h"

#include "BDPStruct.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The eleven parameters with the knob maps registered, as a fresh instance has them. */
struct ProductParameters : ::testing::Test
{
    // Declaration order matters: the store is constructed from *params, so the list must come
    // first, and it is also destroyed after the store.
    TempDataFolder temp;
    std::unique_ptr<ParamManager> params = ProductParameterTable::build();
    ConfigStore store{*params, "Solvrin.conf"};

    void SetUp() override { ProductParameterTable::registerKnobMaps (store); }

    Parameter& at (int index) { return *(*params)[index]; }
};
} // namespace

TEST_F (ProductParameters, ElevenParametersWithTheirIdsDefaultsAndTexts)
{
    struct Row
    {
        int index;
        const char* id;
        const char* name;
        const char* defaultText;
    };
    // The Freq row expects the rounded display text: the logical default is 3150, which reads
    // "3200".
    const Row rows[] = {
        {BDP.active, "button_active_param", "Active", "On"},
        {BDP.freq, "knob_freq_param", "Freq", "3200"},
        {BDP.q, "knob_q_param", "Q", "1.0"},
        {BDP.depth, "knob_depth_param", "Depth", "0.0"},
        {BDP.compensate, "button_compensate_param", "Compensate", "On"},
        {BDP.focus_listen, "button_focus_listen_param", "Focus Listen", "Off"},
        {BDP.ch_mode, "mode_param", "Ch Mode", "L/R"},
        {BDP.bypass_master, "bypass_master", "Bypass Master", "Off"},
        {BDP.oversampling, "oversampling", "Quality", "Off"},
        {BDP.delta, "delta", "Delta", "Off"},
        {BDP.delta_include_compensate, "delta_include_compensate", "Delta Include Compensate", "Off"},
    };

    EXPECT_EQ (params->getNumParameters(), 11);
    EXPECT_TRUE (params->isCommitted());

    for (const auto& row : rows)
    {
        EXPECT_EQ (at (row.index).getInternalName(), row.id);
        EXPECT_EQ (at (row.index).getName(), row.name);
        EXPECT_EQ (at (row.index).getValueText(), row.defaultText) << row.id;
    }

    EXPECT_EQ (at (BDP.freq).getLabel(), "Hz");
    EXPECT_EQ (at (BDP.freq).getValueTextLabel(), "3.2 kHz");
}

TEST_F (ProductParameters, EveryValueSurvivesTextAndBack)
{
    for (int index = 0; index < BDP.numParams; ++index)
    {
        auto& p = at (index);

        for (int step = 0; step <= 400; ++step)
        {
            // Each step works on duplicates, and the reader is copied from p rather than from
            // source, so a matching value has to come through the text.
            std::unique_ptr<Parameter> source (p.duplicate());
            source->setNormalizedValue ((float)step / 400.0f, true, 0xffff);

            // value -> text -> value gives what the signal path receives
            const auto text = source->getValueText();
            std::unique_ptr<Parameter> reader (p.duplicate());
            ASSERT_TRUE (reader->setValueText (text)) << p.getInternalName() << " " << text;
            EXPECT_DOUBLE_EQ (reader->getValue(), source->getValue()) << p.getInternalName() << " " << text;

            // text -> value -> text is stable
            EXPECT_EQ (reader->getValueText(), text) << p.getInternalName();
        }
    }

    // Text is coarser than the logical value: 3150 is shown as "3200", and reading that text back
    // gives 3200, not 3150.
    auto& freq = at (BDP.freq);
    freq.setLogicalValue (3150.0, true);
    EXPECT_EQ (freq.getValueText(), "3200");
    ASSERT_TRUE (freq.setValueText ("3200"));
    EXPECT_DOUBLE_EQ (freq.getValue(), 3200.0);
}

TEST_F (ProductParameters, FrequencyMapLandsEachListedValueOnItsPosition)
{
    const auto listed = juce::StringArray::fromTokens (ProductParameterTable::freqMap, ",", "");
    auto& freq = at (BDP.freq);

    // With 21 listed values there are 20 equal intervals, so entry j belongs at j / 20; entry 10
    // is at 0.5 and entry 15 at 0.75.
    for (int j = 0; j < listed.size(); ++j)
    {
        double expected = 0.0;
        ASSERT_TRUE (freq.textToLogical (listed[j], expected));
        // The tolerance scales with the frequency because normalized positions are floats.
        EXPECT_NEAR (freq.normalizedToLogical ((float)j / 20.0f), expected, expected * 1e-5) << listed[j];
        EXPECT_NEAR (freq.logicalToNormalized (expected), (float)j / 20.0f, 1e-5) << listed[j];
    }

    EXPECT_NEAR (freq.normalizedToLogical (0.5f), 800.0, 800.0 * 1e-5);

    // The default keeps its logical value under the map.
    EXPECT_DOUBLE_EQ (freq.getLogicalValue(), 3150.0);
    EXPECT_NEAR (freq.getNormalizedValue(), 15.0f / 20.0f, 1e-5);

    // The map's values are the knob's snap values too.
    EXPECT_EQ (freq.getSnapValueArray().size(), 21);
    // 3000 is not in the list, so it moves to the listed 3150.
    EXPECT_NEAR (freq.snapLogicalValue (3000.0), 3150.0, 1e-2);
}

TEST_F (ProductParameters, QMapPutsOneAtItsListedPosition)
{
    auto& q = at (BDP.q);
    // Thirteen listed values make 12 intervals, and 1.0 is entry 6 counted from zero, so it sits
    // at mid-travel.
    EXPECT_NEAR (q.normalizedToLogical (6.0f / 12.0f), 1.0, 1e-5);
    EXPECT_EQ (q.getSnapValues(), "0.1,0.2,0.3,0.4,0.5,0.7,1.0,1.5,2.0,3.5,5.0,7.5,10.0");
}
