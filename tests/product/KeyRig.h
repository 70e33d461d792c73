#pragma once

#include "BDPStruct.h"
#include "BD_ModifierKeyHandler.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

/**
    A real processor in a data folder of its own, and the panel's key bindings
    bound to it the way the panel binds them, with the keys enabled and the
    mouse over the editor unless a test says otherwise.
*/
struct KeyRig : ::testing::Test
{
    TempDataFolder folder;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    UberParamManager& front = processor->getUberParamManager();
    BD_ModifierKeyHandler keys;

    void SetUp() override
    {
        keys.paramManager = &front;
        keys.processor = processor.get();
        keys.addProductBindings();
        keys.enabled = true;
        keys.mouseOver = true;
    }

    Parameter& param (int index) { return *front.getParamManager()[index]; }
    double value (int index) { return front.getValue (index); }
    void set (int index, double logical) { front.setParameterFromHost (index, (float) param (index).logicalToNormalized (logical)); }

    /** A key as X11 delivers it: letters in lower case, the modifiers given. */
    bool press (int code, juce::ModifierKeys mods = {}, bool textFocused = false)
    {
        return keys.handleKeyPress (juce::KeyPress (code, mods, 0), textFocused, onStepKey);
    }

    /** Every key is up again. */
    void releaseAll() { keys.handleKeyRelease ([] (int) { return false; }); }

    std::function<void (int)> onStepKey;
};
