// The band registry: band parameters registered as templates with static
// copies in the list and dynamic copies added and removed at run time, their
// encoded indices and names, their string form in presets, state and undo,
// and the ordering of parameter groups.

#include "PresetTestSupport.h"

#include "LogParameter.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
/**
    A small banded model: one plain parameter and three band parameters, each
    with two static bands installed in the list.

        0      gain
        1, 2   freq of bands 0 and 1 (p = 0, names by the band rule)
        3, 4   q of bands 0 and 1    (p = 1, names given)
        5, 6   solo of bands 0 and 1 (p = 2, kept out of state and presets)
*/
namespace Model
{
    constexpr int gain = 0, freq = 0, q = 1, solo = 2;
    constexpr int numParams = 7, staticBands = 2;

    inline int code (int band, int p)
    {
        return ParamManager::bandIndex (band, p);
    }

    inline std::unique_ptr<ParamManager> build()
    {
        auto pm = std::make_unique<ParamManager> (numParams, 2, 1);
        pm->addParameter (gain, new Parameter ("gain", "Gain", "dB", -12.0, 12.0, 0.0, 1, "", 0));

        pm->registerBandsParameterAndParameter (
            freq,
            new BandsParamList::Param (
                new LogParameter ("freq", "Freq", "Hz", 20.0, 20000.0, 1000.0, 0, "", Parameter::sampleRateDependent),
                0, {1, 2}),
            {}, {});
        pm->registerBandsParameterAndParameter (
            q, new BandsParamList::Param (new Parameter ("q", "Q", "", 0.1, 10.0, 1.0, 2, "", 0), 0, {3, 4}),
            {"q_low", "q_high"}, {"Q Low", "Q High"});
        pm->registerBandsParameterAndParameter (
            solo,
            new BandsParamList::Param (new Parameter ("solo", "Solo", "", 0.0, 1.0, 0.0, 0, "", Parameter::notSaved), 0,
                                       {5, 6}),
            {}, {});

        pm->commit();
        return pm;
    }
} // namespace Model

struct Bands : ::testing::Test
{
    TempDataFolder temp;
    FakeClock clock;
    std::unique_ptr<UberParamManager> front =
        std::make_unique<UberParamManager> (Model::build().release(), "Solvrin.conf");
    ParamManager& pm = front->getParamManager();

    Parameter& at (int index) { return *pm[index]; }
    Parameter& base (int p) { return *pm.getBandsParam (p)->base; }

    int addBand()
    {
        int band = -1;
        EXPECT_TRUE (front->addNewDynamicBand (band));
        clock.advance (2000);
        return band;
    }

    void clearMarks()
    {
        for (int i = 0; i < pm.getNumParameters(); ++i)
            at (i).isChangedReset (0xffffffff);

        pm.forEachDynamicBandParam ([] (int, Parameter& p) { p.isChangedReset (0xffffffff); });
        front->resetParamChangeFlags (-1);
    }
};
} // namespace

//==============================================================================
TEST (BandsWithoutRegistration, TheProductsEmptyRegistryAnswersNoToEveryBandQuestion)
{
    TempDataFolder temp;
    UberParamManager front (buildManager().release(), "Solvrin.conf");
    auto& pm = front.getParamManager();

    EXPECT_EQ (pm.getNumBands(), 0);
    EXPECT_TRUE (pm.getBandParamsAsStrings (false).empty());
    EXPECT_TRUE (pm.getBandParamsAsStrings (true).empty());
    EXPECT_TRUE (pm.getBandParamsNamesAsStrings (5).empty());

    for (const char* name : {"_Bands_", "Band1_knob_freq_param", "Band3_freq", "anything"})
        EXPECT_FALSE (pm.setBandParamAsString (name, "1")) << name;

    int hostIndex = -1;
    EXPECT_FALSE (pm.isParamVisibleToHost (10000 + 3 * 100 + 1, hostIndex));
    EXPECT_EQ (pm[10000 + 3 * 100 + 1], &ParamList::fake_parameter);

    // No band to add or remove: both refuse and leave no undo step behind.
    int band = -1;
    EXPECT_FALSE (front.addNewDynamicBand (band));
    EXPECT_FALSE (front.removeLastDynamicBand());
    EXPECT_FALSE (front.canUndo());

    // The band count entry stays an ordinary string value.
    pm.setStringParameters ({{"_Bands_", "4"}});
    EXPECT_EQ (pm.getStringParameter ("_Bands_"), "4");
    EXPECT_EQ (pm.getNumBands(), 0);
}

TEST_F (Bands, EncodedIndicesDecodeToBandAndParameterNumber)
{
    struct Case
    {
        int index;
        bool decoded;
        int band, p;
    };

    const Case cases[] = {
        {10312, true, 3, 12},      {10000, true, 0, 0},    {19999, true, 99, 99}, // band-encoded
        {1, true, 0, Model::freq},                                                // static copies by list index
        {2, true, 1, Model::freq}, {4, true, 1, Model::q}, {6, true, 1, Model::solo},
        {0, false, -1, -1}, // a plain parameter
        {9999, false, -1, -1},     {20000, false, -1, -1}, {-1, false, -1, -1},
    };

    for (const auto& c : cases)
    {
        int band = -1, p = -1;
        EXPECT_EQ (pm.decodeBandParameter (c.index, band, p), c.decoded) << c.index;

        if (c.decoded)
        {
            EXPECT_EQ (band, c.band) << c.index;
            EXPECT_EQ (p, c.p) << c.index;
        }
    }
}

TEST_F (Bands, CopiesAreNamedByBandAndOnlyDynamicOnesCarryTheDynamicFlag)
{
    addBand();
    ASSERT_EQ (pm.getNumBands(), 3);

    struct Case
    {
        int index, p;
        const char* internalName;
        const char* name;
        bool dynamic;
    };

    const Case cases[] = {
        {1, Model::freq, "Band1_freq", "Band 1 Freq", false},
        {2, Model::freq, "Band2_freq", "Band 2 Freq", false},
        {3, Model::q, "q_low", "Q Low", false}, // names given at registration
        {4, Model::q, "q_high", "Q High", false},
        {Model::code (2, Model::freq), Model::freq, "Band3_freq", "Band 3 Freq", true},
        {Model::code (2, Model::q), Model::q, "Band3_q", "Band 3 Q", true},
        {Model::code (2, Model::solo), Model::solo, "Band3_solo", "Band 3 Solo", true},
    };

    for (const auto& c : cases)
    {
        const auto& p = at (c.index);
        EXPECT_EQ (p.getInternalName(), c.internalName) << c.index;
        EXPECT_EQ (p.getName(), c.name) << c.index;
        EXPECT_EQ ((p.getFlags() & Parameter::dynamicBand) != 0, c.dynamic) << c.index;
        EXPECT_EQ (p.getFlags() & ~(unsigned)Parameter::dynamicBand, base (c.p).getFlags()) << c.index;
    }

    EXPECT_EQ (pm.getBandsParam (Model::freq)->getDynamicParamName (41, true), "Band42_freq");
    EXPECT_EQ (pm.getBandsParam (Model::freq)->getDynamicParamName (41, false), "Band 42 Freq");
    EXPECT_EQ (base (Model::freq).getInternalName(), "freq"); // the template keeps its own name
}

TEST_F (Bands, IndexAccessAndHostVisibilityFollowTheBandKind)
{
    addBand(); // band 2, the only dynamic one

    struct Case
    {
        int index;
        bool visible;
        int hostIndex;
        const Parameter* resolved;
    };

    const Case cases[] = {
        {0, true, 0, pm[0]},
        {6, true, 6, pm[6]},
        {Model::code (0, Model::freq), true, 1, pm[1]}, // static band: the list parameter
        {Model::code (1, Model::q), true, 4, pm[4]},
        {Model::code (2, Model::freq), false, -1, pm.getDynamicBandParam (Model::freq, 2)},
        {Model::code (3, Model::freq), false, -1, &ParamList::fake_parameter}, // no such band
        {Model::code (0, 7), false, -1, &ParamList::fake_parameter},           // no such band parameter
        {Model::numParams, false, -1, &ParamList::fake_parameter},
    };

    for (const auto& c : cases)
    {
        int hostIndex = -1;
        EXPECT_EQ (pm.isParamVisibleToHost (c.index, hostIndex), c.visible) << c.index;
        EXPECT_EQ (hostIndex, c.hostIndex) << c.index;
        EXPECT_EQ (pm[c.index], c.resolved) << c.index;
    }

    EXPECT_NE (pm.getDynamicBandParam (Model::freq, 2), &base (Model::freq));
}

TEST_F (Bands, OnlyTheNamesOfActiveDynamicCopiesAreAcceptedAsBandStrings)
{
    addBand(); // 2 static + 1 dynamic: band 3 counted from 1

    struct Case
    {
        const char* name;
        bool accepted;
    };

    const Case cases[] = {
        {"Band3_freq", true},  {"Band3_q", true},     {"_Bands_", true},    {"Band2_freq", false}, // a static band
        {"Band4_freq", false},                                                                     // not active
        {"Band3_gain", false}, // no such band parameter
        {"Band3freq", false},  {"band3_freq", false}, {"Band_freq", false}, {"Band0_freq", false}, {"freq", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (pm.setBandParamAsString (c.name, "2500"), c.accepted) << c.name;

    EXPECT_DOUBLE_EQ (at (Model::code (2, Model::freq)).getLogicalValue(), 2500.0);
    EXPECT_DOUBLE_EQ (at (2).getLogicalValue(), 1000.0); // the static band is untouched
    EXPECT_DOUBLE_EQ (base (Model::freq).getLogicalValue(), 1000.0);

    // An entry the band list refuses is an ordinary string value, unless it
    // names a band copy: then it is dropped.
    pm.setStringParameters ({{"Band4_freq", "300"}, {"Band3_q", "2.5"}, {"Band3_gain", "1"}});
    EXPECT_EQ (pm.getStringParameter ("Band3_gain"), "1");
    EXPECT_EQ (pm.getStringParameter ("Band4_freq"), "");
    EXPECT_EQ (pm.getStringParameter ("Band3_q"), "");
    EXPECT_DOUBLE_EQ (at (Model::code (2, Model::q)).getLogicalValue(), 2.5);
}

TEST_F (Bands, StringFormListsTheActiveDynamicCopiesButNothingKeptOutOfState)
{
    addBand();
    addBand();
    at (Model::code (2, Model::freq)).setLogicalValue (500.0, true);
    at (Model::code (3, Model::q)).setLogicalValue (4.0, true);

    const BandsParamList::StringMap live{
        {"_Bands_", "4"}, {"Band3_freq", "500"}, {"Band3_q", "1.00"}, {"Band4_freq", "1000"}, {"Band4_q", "4.00"}};
    EXPECT_EQ (pm.getBandParamsAsStrings (false), live);

    const BandsParamList::StringMap factory{
        {"_Bands_", "2"}, {"Band3_freq", "1000"}, {"Band3_q", "1.00"}, {"Band4_freq", "1000"}, {"Band4_q", "1.00"}};
    EXPECT_EQ (pm.getBandParamsAsStrings (true), factory);

    const std::set<juce::String> names{"_Bands_", "Band3_freq", "Band3_q", "Band4_freq",
                                       "Band4_q", "Band5_freq", "Band5_q"};
    EXPECT_EQ (pm.getBandParamsNamesAsStrings (5), names);
    EXPECT_EQ (pm.getBandParamsNamesAsStrings (2), std::set<juce::String>{"_Bands_"});

    EXPECT_EQ (pm.getBandParamsAsStringsForBand (3),
               (BandsParamList::StringMap{{"Band4_freq", "1000"}, {"Band4_q", "4.00"}}));
    EXPECT_EQ (pm.getBandParamsAsStringsForBand (7), (BandsParamList::StringMap{{"freq", "1000"}, {"q", "1.00"}}));

    // The live string values carry the band entries too.
    EXPECT_EQ (pm.getStringParameters(), live);
}

TEST_F (Bands, NoMoreThanNinetyNineBands)
{
    int added = 0, band = -1;

    while (front->addNewDynamicBand (band))
        ++added;

    EXPECT_EQ (added, BandsParamList::MAX_BANDS - Model::staticBands);
    EXPECT_EQ (band, 98);
    EXPECT_EQ (pm.getNumBands(), 99);
    EXPECT_EQ (at (Model::code (98, Model::q)).getInternalName(), "Band99_q");

    // The refused call changes nothing: no band, no undo step, no change mark.
    const int steps = front->undo_info.getUndoItemsCount();
    front->resetParamChangeFlags (-1);
    band = -1;
    EXPECT_FALSE (front->addNewDynamicBand (band));
    EXPECT_EQ (band, -1);
    EXPECT_EQ (pm.getNumBands(), 99);
    EXPECT_EQ (front->undo_info.getUndoItemsCount(), steps);
    EXPECT_EQ (front->getParamChangeFlags (-1), 0u);

    // Stored data asking for more is held to the same limit.
    pm.overwriteStringParameters ({{"_Bands_", "1000"}});
    EXPECT_EQ (pm.getNumBands(), 99);
    pm.overwriteStringParameters ({{"_Bands_", "-5"}});
    EXPECT_EQ (pm.getNumBands(), Model::staticBands);
}

TEST_F (Bands, ABandAddedAgainStartsFromTheTemplatesCurrentState)
{
    addBand();
    auto* copy = &at (Model::code (2, Model::freq));
    copy->setLogicalValue (5000.0, true);
    copy->setSnapValues ("100,200");
    copy->paramChangeFlags = 0x10;
    ASSERT_TRUE (front->removeLastDynamicBand());

    // Meanwhile the template changes.
    base (Model::freq).setNewRange (10.0, 10000.0, 1000.0, 0, true);
    pm.setBaseBandParamSnapValues (Model::freq, "20,1000,10000");
    pm.setBaseBandParamNewVisualRange (Model::freq, 50.0, 9000.0, 800.0, 0);
    base (Model::freq).setLogicalValue (700.0, true);

    addBand();
    auto& again = at (Model::code (2, Model::freq));
    EXPECT_EQ (&again, copy); // the kept copy is reused, so pointers to it stay valid
    EXPECT_DOUBLE_EQ (again.getLogicalValue(), 700.0);
    EXPECT_EQ (again.getSnapValues(), base (Model::freq).getSnapValues());
    EXPECT_DOUBLE_EQ (again.getVisualMinValue(), 50.0);
    EXPECT_DOUBLE_EQ (again.getRangeDefaultValue(), 800.0);
    EXPECT_DOUBLE_EQ (again.getMaxValue(), 10000.0);
    EXPECT_EQ (again.paramChangeFlags & 0x10, 0u);
    EXPECT_EQ (again.getInternalName(), "Band3_freq");
    EXPECT_NE (again.getFlags() & Parameter::dynamicBand, 0u);

    // The log kind's own scale came along with the new range.
    EXPECT_FLOAT_EQ (again.logicalToNormalized (100.0), base (Model::freq).logicalToNormalized (100.0));
}

TEST_F (Bands, AddingAndRemovingBandsAreUndoableSteps)
{
    const int band = addBand();
    EXPECT_EQ (band, 2);
    EXPECT_EQ (front->getUndoItemText (0), "Remove dynamic band 3");
    EXPECT_NE (front->getParamChangeFlags (0) & UberParamManager::ADD_DYNAMIC_BAND, 0u);
    EXPECT_TRUE (front->isChangedByUserCached());
    EXPECT_FALSE (front->isABEqualCached());

    const int f = Model::code (2, Model::freq), q = Model::code (2, Model::q);
    front->changeParameterFromUI (f, 0.8f);
    clock.advance (2000);
    const float qValue = at (q).getNormalizedValue();

    ASSERT_TRUE (front->removeLastDynamicBand());
    EXPECT_EQ (pm.getNumBands(), 2);
    EXPECT_EQ (front->getUndoItemText (0), "Restore dynamic band 3");
    EXPECT_NE (front->getParamChangeFlags (0) & UberParamManager::DEL_DYNAMIC_BAND, 0u);
    EXPECT_EQ (front->undo_info.getUndoItem (0).param_values,
               (std::map<int, float>{{f, 0.8f}, {q, qValue}, {Model::code (2, Model::solo), 0.0f}}));

    // Only static bands left: nothing more to remove.
    EXPECT_FALSE (front->removeLastDynamicBand());
    EXPECT_EQ (front->undo_info.getUndoItemsCount(), 3);

    struct Step
    {
        bool undo;
        int bands;
        float freq; // of band 2 when it exists
    };

    const float templateFreq = base (Model::freq).getNormalizedValue();
    const Step steps[] = {
        {true, 3, 0.8f},          // the removed band returns with its values
        {true, 3, templateFreq},  // the value change is undone
        {true, 2, 0.0f},          // the added band goes
        {false, 3, templateFreq}, // redo adds it from the template
        {false, 3, 0.8f},         {false, 2, 0.0f},
    };

    for (const auto& s : steps)
    {
        ASSERT_TRUE (s.undo ? front->undo() : front->redo());
        EXPECT_EQ (pm.getNumBands(), s.bands);

        if (s.bands == 3)
        {
            EXPECT_EQ (at (f).getNormalizedValue(), s.freq);
        }
    }

    EXPECT_FALSE (front->redo());
}

TEST_F (Bands, AChangeRightAfterAddingABandJoinsTheAddStep)
{
    int band = -1;
    ASSERT_TRUE (front->addNewDynamicBand (band));
    clock.advance (20);
    front->changeParameterFromUI (Model::code (band, Model::q), 0.6f);
    EXPECT_EQ (front->undo_info.getUndoItemsCount(), 1);

    ASSERT_TRUE (front->undo());
    EXPECT_EQ (pm.getNumBands(), 2);

    // Redo brings the band back with the value it was given right away.
    ASSERT_TRUE (front->redo());
    EXPECT_EQ (at (Model::code (band, Model::q)).getNormalizedValue(), 0.6f);
}

TEST_F (Bands, GroupOrderIsTestedOnNormalizedValues)
{
    addBand();
    addBand();

    struct Case
    {
        std::vector<float> values;
        bool inOrder;
    };

    const Case cases[] = {
        {{}, true},
        {{0.5f}, true},
        {{0.2f, 0.2f, 0.5f}, true},
        {{0.5f, 0.2f}, false},
        {{0.1f, 0.3f, 0.2f, 0.4f}, false},
    };

    for (const auto& c : cases)
    {
        std::vector<int> indices;

        for (size_t k = 0; k < c.values.size(); ++k)
        {
            indices.push_back (Model::code ((int)k, Model::freq));
            at (indices.back()).setNormalizedValue (c.values[k], true, Parameter::changedForAll);
        }

        EXPECT_EQ (pm.isGroupInOrder (indices), c.inOrder) << c.values.size();
    }
}

TEST_F (Bands, OrderingAGroupMovesWholeBandsAsOneUndoableChange)
{
    addBand();
    addBand();
    const std::vector<int> group{Model::code (0, Model::freq), Model::code (1, Model::freq),
                                 Model::code (2, Model::freq), Model::code (3, Model::freq)};
    const float freqs[] = {0.7f, 0.1f, 0.5f, 0.3f};
    const float qs[] = {0.1f, 0.2f, 0.3f, 0.4f};

    for (int b = 0; b < 4; ++b)
    {
        at (Model::code (b, Model::freq)).setNormalizedValue (freqs[b], true, Parameter::changedForAll);
        at (Model::code (b, Model::q)).setNormalizedValue (qs[b], true, Parameter::changedForAll);
    }

    // Nothing to assign when the offsets are empty.
    EXPECT_TRUE (pm.orderGroupHelper (group, 1, 0).empty());
    EXPECT_EQ (pm.orderGroupHelper (group, 0, 0).size(), 4u);

    front->orderGroup (group, 0, 1); // freq and the q beside it move together
    EXPECT_TRUE (pm.isGroupInOrder (group));

    const float sortedFreqs[] = {0.1f, 0.3f, 0.5f, 0.7f};
    const float movedQs[] = {0.2f, 0.4f, 0.3f, 0.1f};

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (at (Model::code (b, Model::freq)).getNormalizedValue(), sortedFreqs[b]) << b;
        EXPECT_EQ (at (Model::code (b, Model::q)).getNormalizedValue(), movedQs[b]) << b;
    }

    EXPECT_NE (front->getParamChangeFlags (1) & UberParamManager::FROM_UI, 0u);

    // The changes came at one instant and glue into one step.
    ASSERT_TRUE (front->undo());

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (at (Model::code (b, Model::freq)).getNormalizedValue(), freqs[b]) << b;
        EXPECT_EQ (at (Model::code (b, Model::q)).getNormalizedValue(), qs[b]) << b;
    }
}

TEST_F (Bands, StateCarriesDynamicBandsToAnotherInstance)
{
    addBand();
    addBand();
    at (Model::code (2, Model::freq)).setLogicalValue (250.0, true);
    at (Model::code (3, Model::q)).setLogicalValue (3.5, true);
    at (2).setLogicalValue (4000.0, true); // a static copy is an ordinary parameter

    juce::XmlElement state ("Solvrin");
    front->saveState (state);
    EXPECT_EQ (state.getStringAttribute ("_Bands_"), "4");
    EXPECT_EQ (state.getStringAttribute ("Band3_freq"), "250");
    EXPECT_EQ (state.getStringAttribute ("Band2_freq"), "4000");
    EXPECT_FALSE (state.hasAttribute ("Band3_solo")); // kept out of state

    struct Case
    {
        int dynamicBandsBefore;
    };

    for (const auto& c : {Case{0}, Case{3}})
    {
        UberParamManager other (Model::build().release(), "Solvrin.conf");
        auto& pm2 = other.getParamManager();

        for (int i = 0; i < c.dynamicBandsBefore; ++i)
        {
            int band = -1;
            other.addNewDynamicBand (band);
        }

        other.loadState (state);
        EXPECT_EQ (pm2.getNumBands(), 4) << c.dynamicBandsBefore;
        EXPECT_DOUBLE_EQ (pm2[Model::code (2, Model::freq)]->getLogicalValue(), 250.0);
        EXPECT_DOUBLE_EQ (pm2[Model::code (3, Model::q)]->getLogicalValue(), 3.5);
        EXPECT_DOUBLE_EQ (pm2[Model::code (3, Model::freq)]->getLogicalValue(), 1000.0);
        EXPECT_DOUBLE_EQ (pm2[2]->getLogicalValue(), 4000.0);

        // The undo history came along: undoing the last add removes band 4.
        ASSERT_TRUE (other.undo());
        EXPECT_EQ (pm2.getNumBands(), 3);
    }
}

TEST_F (Bands, LoadingAStateWithFewerBandsDropsTheDynamicOnes)
{
    juce::XmlElement state ("Solvrin");
    front->saveState (state); // static bands only
    addBand();
    addBand();

    front->loadState (state);
    EXPECT_EQ (pm.getNumBands(), Model::staticBands);
    EXPECT_EQ (pm.getStringParameters(), (BandsParamList::StringMap{{"_Bands_", "2"}}));

    // A band added afterwards saves its own value, not a leftover of the load.
    const int band = addBand();
    front->changeParameterFromUI (Model::code (band, Model::freq), 0.25f);
    juce::XmlElement again ("Solvrin");
    front->saveState (again);
    EXPECT_EQ (again.getStringAttribute ("Band3_freq"), at (Model::code (band, Model::freq)).getValueText());
    EXPECT_NE (again.getStringAttribute ("Band3_freq"), "1000");
}

TEST_F (Bands, MergedStringValuesSetTheBandCountBothWays)
{
    struct Case
    {
        const char* wanted;
        int bands;
    };

    // Starting from four bands each time.
    const Case cases[] = {{"6", 6}, {"4", 4}, {"3", 3}, {"2", 2}, {"0", 2}, {"abc", 2}};

    for (const auto& c : cases)
    {
        pm.overwriteStringParameters ({{"_Bands_", "4"}});
        ASSERT_EQ (pm.getNumBands(), 4);
        pm.setStringParameters ({{"_Bands_", c.wanted}, {"other", "x"}});
        EXPECT_EQ (pm.getNumBands(), c.bands) << c.wanted;
        EXPECT_EQ (pm.getStringParameter ("other"), "x");
        EXPECT_EQ (pm.getStringParameter ("_Bands_"), ""); // the count is not stored as a string
    }

    // So undoing a paste that brought a band takes that band away again.
    juce::XmlElement code ("Solvrin");
    code.setAttribute ("_Bands_", "3");
    code.setAttribute ("Band3_q", "7.00");
    pm.overwriteStringParameters ({{"_Bands_", "2"}});
    front->setStateFromPaste (code, false);
    EXPECT_EQ (pm.getNumBands(), 3);
    EXPECT_DOUBLE_EQ (at (Model::code (2, Model::q)).getLogicalValue(), 7.0);
    ASSERT_TRUE (front->undo());
    EXPECT_EQ (pm.getNumBands(), 2);
}

TEST_F (Bands, DynamicCopiesAreDeliveredAfterTheListAndMarkedLikeIt)
{
    addBand();
    addBand();
    clearMarks();

    front->changeParameterFromUI (Model::code (3, Model::q), 0.25f);
    front->changeParameterFromUI (Model::gain, 0.75f);
    EXPECT_TRUE (front->isChangedAny (Parameter::changedForDsp));

    std::vector<int> delivered;
    front->deliverAllChangesToDsp ([&] (int index) noexcept { delivered.push_back (index); });
    EXPECT_EQ (delivered, (std::vector<int>{Model::gain, Model::code (3, Model::q)}));
    EXPECT_FALSE (front->isChangedAny (Parameter::changedForDsp));

    // A new sample rate marks the rate-dependent copies of every band.
    front->setSampleRate (96000.0);
    delivered.clear();
    front->deliverAllChangesToDsp ([&] (int index) noexcept { delivered.push_back (index); });
    EXPECT_EQ (delivered, (std::vector<int>{1, 2, Model::code (2, Model::freq), Model::code (3, Model::freq)}));

    // The waiting delivery has no budget: the list and every band copy go at once.
    pm.forceChanged (Parameter::changedForDsp);
    EXPECT_EQ (front->deliverAllChangesToDsp ([] (int) noexcept {}), Model::numParams + 2 * 3);

    // The audio-thread delivery keeps to its budget across list and bands.
    pm.forceChanged (Parameter::changedForDsp);
    delivered.clear();
    EXPECT_EQ (front->deliverChangesToDsp (9, [&] (int index) noexcept { delivered.push_back (index); }), 9);
    EXPECT_EQ (delivered.back(), Model::code (2, Model::q)); // 7 list parameters, then band 2's first two
}

TEST_F (Bands, ChangedBitsCanBeForcedAndFoundPerBand)
{
    addBand();
    clearMarks();

    int band = -1;
    EXPECT_FALSE (pm.isChangedResetBand (Model::q, band, Parameter::changedForEditor));

    pm.forceChangedBand (2, Parameter::changedForEditor);
    pm.forceChangedBand (1, Parameter::changedForEditor);

    for (int p : {Model::freq, Model::q, Model::solo})
    {
        EXPECT_TRUE (at (Model::code (1, p)).isChanged (Parameter::changedForEditor)) << p;
        EXPECT_TRUE (at (Model::code (2, p)).isChanged (Parameter::changedForEditor)) << p;
        EXPECT_FALSE (at (Model::code (0, p)).isChanged (Parameter::changedForEditor)) << p;
    }

    // Found band by band, in band order, each found once.
    for (int expected : {1, 2})
    {
        ASSERT_TRUE (pm.isChangedResetBand (Model::q, band, Parameter::changedForEditor));
        EXPECT_EQ (band, expected);
    }

    EXPECT_FALSE (pm.isChangedResetBand (Model::q, band, Parameter::changedForEditor));
    EXPECT_FALSE (pm.isChangedResetBand (9, band, Parameter::changedForEditor));
}

TEST_F (Bands, SnapListsOfBandZeroReachEveryBandAndLaterCopies)
{
    addBand();
    const juce::String list ("100,1000,10000");

    // Band 1 hands nothing on.
    front->setSnapValues (Model::code (1, Model::freq), "300,3000", false);
    EXPECT_NE (at (Model::code (2, Model::freq)).getSnapValues(), at (2).getSnapValues());

    front->setSnapValues (Model::code (0, Model::freq), list, false);

    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (at (Model::code (b, Model::freq)).getSnapValues(), at (1).getSnapValues()) << b;

    EXPECT_EQ (base (Model::freq).getSnapValues(), at (1).getSnapValues());

    // A band added later starts from the template and so has the list too.
    addBand();
    EXPECT_EQ (at (Model::code (3, Model::freq)).getSnapValues(), at (1).getSnapValues());
}
