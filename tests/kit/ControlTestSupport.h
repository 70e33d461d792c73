#pragma once

// Synthesised mouse and wheel events, a gesture log and a small parameter set
// for the control tests.

#include "BooleanParameter.h"
#include "DiscreteParameter.h"
#include "ParamManager.h"
#include "Parameter.h"
#include "UberParamManager.h"
#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ControlTests
{
/** A mouse event on `c` at `pos` with the given raw modifier flags. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, int flags = 0, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (flags),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now,
                             clicks, false);
}

inline juce::MouseWheelDetails wheel (float dy, bool smooth = false, bool reversed = false)
{
    juce::MouseWheelDetails d;
    d.deltaX = 0.0f;
    d.deltaY = dy;
    d.isReversed = reversed;
    d.isSmooth = smooth;
    d.isInertial = false;
    return d;
}

constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;

/** Logs what a host would see of a slider: "S" (gesture start), "v<value>" and "E". */
struct GestureLog : juce::Slider::Listener
{
    explicit GestureLog (juce::Slider& s) : slider (s) { slider.addListener (this); }
    ~GestureLog() override { slider.removeListener (this); }

    void sliderValueChanged (juce::Slider* s) override { entries.add ("v" + juce::String (s->getValue(), 4)); }
    void sliderDragStarted (juce::Slider*) override { entries.add ("S"); }
    void sliderDragEnded (juce::Slider*) override { entries.add ("E"); }

    juce::String text() const { return entries.joinIntoString (" "); }
    void clear() { entries.clear(); }

    juce::Slider& slider;
    juce::StringArray entries;
};

/** Indices of the test parameter set. */
enum Index
{
    gain = 0,   // 0..20, snap values 0, 5, 10, 15, 20 (positions 0, .25, .5, .75, 1), default 10
    invGain,    // the same, inverted
    mode,       // discrete 0..4 (five steps), default 0
    toggle,     // boolean, default off
    plain,      // 0..1 continuous without snap values, precision 2, default 0.5
    count
};

/** A parameter whose snap values (which every list gives its parameters) can be dropped. */
struct Unsnapped : Parameter
{
    using Parameter::Parameter;
    void dropSnapValues() { snapValues.clear(); }
};

/** The parameter set behind a UberParamManager, in a temporary home. */
struct Params
{
    Unsnapped* plainParameter = nullptr;

    Params()
    {
        auto* pm = new ParamManager (count, 1, 1);
        pm->addParameter (gain, new Parameter ("gain", "Gain", "dB", 0.0, 20.0, 10.0, 1, "", 0));
        pm->addParameter (invGain, new Parameter ("inv", "Inverted", "dB", 0.0, 20.0, 10.0, 1, "", Parameter::inverted));
        pm->addParameter (mode, new DiscreteParameter ("mode", "Mode", "", 0, 4, 0, "", 0));
        pm->addParameter (toggle, new BooleanParameter ("toggle", "Toggle", "", false, "", 0));
        pm->addParameter (plain, plainParameter = new Unsnapped ("plain", "Plain", "", 0.0, 1.0, 0.5, 2, "", 0));
        pm->commit();
        (*pm)[gain]->setSnapValues ("0,5,10,15,20");
        (*pm)[invGain]->setSnapValues ("0,5,10,15,20");
        plainParameter->dropSnapValues();
        front = std::make_unique<UberParamManager> (pm, "ControlTests.conf");
    }

    Parameter* operator[] (int index) { return front->getParamManager()[index]; }

    TempHome home;
    std::unique_ptr<UberParamManager> front;
};
} // namespace ControlTests
