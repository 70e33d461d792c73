#include "SharePresetOverlay.h"

SharePresetOverlay::SharePresetOverlay (const juce::String& t) : WindowOverlay (t)
{
    setSize (scaled (440.5f), scaled (370.5f));
}

void SharePresetOverlay::reset (const juce::String& newCode)
{
    code = newCode;
}

void SharePresetOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    setSize (scaled (440.5f), scaled (370.5f));
}
