#pragma once

#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include "support/AwaitWrites.h"
#include "support/MessagePump.h"

/**
    Shared pieces of the settings dialog tests: a sandbox data folder and one
    real processor whose configuration store and shared preferences the frame
    and the sections read and write.
*/
namespace SettingsRig
{
using MessagePump::pumpUntil;

class SettingsTest : public ::testing::Test
{
protected:
    UberParamManager& store() { return processor->getUberParamManager(); }

    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value = "<absent>";
        store().getConfigValue (section, key, value);
        return value;
    }

    /** Draws the component into an image (the way a window would). */
    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};
} // namespace SettingsRig
