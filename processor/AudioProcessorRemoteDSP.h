#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    class Component;
}

/**
    Transport of tagged messages between the editor side and a signal path that
    runs in another process. No implementation ships with this system.
*/
class RemoteDSPBackend
{
public:
    virtual ~RemoteDSPBackend() = default;
    /** Returns whether the message was accepted. */
    virtual bool send (unsigned tag, const juce::var& message) = 0;
    /** Returns whether a message was received into tag and message. */
    virtual bool receive (unsigned& tag, juce::var& message) = 0;
};

/**
    What an editor may ask of the audio side when the signal path can run in
    another process: output meters, parameter texts and remote requests. The
    defaults describe a product without any of these.
*/
class AudioProcessorRemoteDSP
{
public:
    virtual ~AudioProcessorRemoteDSP() = default;

    virtual unsigned long getRemoteDSPMaxSize() = 0;
    virtual void setRemoteDSPBackend (RemoteDSPBackend* backend) = 0;
    virtual int getOutputMetersCount() = 0;
    virtual juce::String getOutputMeterName (unsigned index) = 0;
    virtual double getOutputMeterValue (unsigned index, bool& ok)
    {
        juce::ignoreUnused (index, ok);
        return 0.0;
    }
    virtual void queryOutputMetersFromRemoteDSP() {}
    virtual bool processRemoteDSPRequest (unsigned& tag, juce::var& message) = 0;
    virtual juce::String getParameterTextForValue (int id, float value)
    {
        juce::ignoreUnused (id);
        return juce::String (value);
    }
    virtual bool getParameterValueForText (int id, const juce::String& text, float& value)
    {
        juce::ignoreUnused (id);
        value = text.getFloatValue();
        return true;
    }
    virtual int getParamIdFromComponent (juce::Component&) { return -1; }
    virtual juce::Component* getComponentFromParamId (int) { return nullptr; }
};
