// Delivery of band parameters to the signal path, for a product that registers
// dynamic bands (Solvrin registers none): band codes after the list, the
// band-count code when bands come and go, and the one-at-a-time rotation.

#include <gtest/gtest.h>

#include "LogParameter.h"
#include "QuillonBraeLabsProcessor.h"
#include "support/TempHome.h"

#include <set>

namespace
{
    /** One gain and one band parameter (freq) with two static bands at list indices 1 and 2. */
    ParamManager* bandedModel()
    {
        auto* pm = new ParamManager (3, 2, 1);
        pm->addParameter (0, new Parameter ("gain", "Gain", "dB", -12.0, 12.0, 0.0, 1, "", 0));
        pm->registerBandsParameterAndParameter (
            0, new BandsParamList::Param (new LogParameter ("freq", "Freq", "Hz", 20.0, 20000.0, 1000.0, 0, "", 0), 0, { 1, 2 }),
            {}, {});
        pm->commit();
        return pm;
    }

    struct BandedProcessor : QuillonBraeLabsAudioProcessor
    {
        BandedProcessor()
            : QuillonBraeLabsAudioProcessor (bandedModel(), 0, 0, {},
                                             BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                                 .withOutput ("Output", juce::AudioChannelSet::stereo()),
                                             {})
        {
        }
        void processParameterChange (int index) override { delivered.push_back (index); }
        std::vector<int> delivered;
    };

    struct BandDelivery : ::testing::Test
    {
        TempHome home;
        std::unique_ptr<BandedProcessor> p = std::make_unique<BandedProcessor>();

        void drain()
        {
            p->processParametersChange (false);
            p->delivered.clear();
        }
    };
}

TEST_F (BandDelivery, DynamicBandsArriveByCodeAfterTheListAndTheCountIsAnnounced)
{
    drain();
    int band = -1;
    ASSERT_TRUE (p->getUberParamManager().addNewDynamicBand (band));
    EXPECT_EQ (band, 2);

    // The new band takes the template's state; the product hears of it by the count.
    p->processParametersChange (false);
    EXPECT_EQ (p->delivered, std::vector<int> { QuillonBraeLabsAudioProcessor::BAND_COUNT_CHANGED });

    // A change of the new band's copy arrives by its code, after the list's own changes.
    p->delivered.clear();
    p->getUberParamManager().getParamManager()[0]->forceChanged (Parameter::changedForDsp);
    p->getUberParamManager().getParamManager().forceChangedBand (2, Parameter::changedForDsp);
    p->processParametersChange (false);
    EXPECT_EQ (p->delivered, (std::vector<int> { 0, ParamManager::bandIndex (2, 0) }));

    p->delivered.clear();
    p->processParametersChange (false);
    EXPECT_TRUE (p->delivered.empty()); // each change is delivered once
}

TEST_F (BandDelivery, FastDeliveryRotatesOverListAndBandParameters)
{
    drain();
    int band = -1;
    ASSERT_TRUE (p->getUberParamManager().addNewDynamicBand (band));
    p->getUberParamManager().getParamManager().forceChangedBand (2, Parameter::changedForDsp);
    for (int i = 0; i < 3; ++i)
        p->getUberParamManager().getParamManager()[i]->forceChanged (Parameter::changedForDsp);

    // 32 samples per step: the list rotates over 3 parameters, the bands over 3 bands x 1 parameter.
    for (int step = 0; step < 6; ++step)
        p->processParametersChangeFast (32);

    // A static band's copy is both a list parameter and a band code: whichever
    // road reaches it first delivers it.
    std::set<int> seen (p->delivered.begin(), p->delivered.end());
    for (int code : { 0, 1, ParamManager::bandIndex (2, 0), QuillonBraeLabsAudioProcessor::BAND_COUNT_CHANGED })
        EXPECT_EQ (seen.count (code), 1u) << code;
    EXPECT_EQ (seen.count (2) + seen.count (ParamManager::bandIndex (1, 0)), 1u);
    EXPECT_FALSE (p->getUberParamManager().isChangedAny (Parameter::changedForDsp));
}
