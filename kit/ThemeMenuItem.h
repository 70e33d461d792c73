#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    One row of the theme menu: the theme's name, a tick in front of it when it
    is the selected theme, and a row of colour swatches previewing the theme,
    on a translucent highlight while the mouse is over the row. Releasing the
    mouse on the row chooses it.

    Knows nothing of themes beyond the name and colours it is given; the tick
    shape comes from the given look-and-feel (none: no tick). Drawn at the
    editor's scale. Owned by the popup menu; message thread only.
*/
class ThemeMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    ThemeMenuItem (const juce::String& name, std::vector<juce::Colour> swatchColors, bool isSelected, float scale,
                   juce::LookAndFeel* lookAndFeel);
    ~ThemeMenuItem() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& width, int& height) override;

    juce::String name;
    std::vector<juce::Colour> swatchColors;
    bool isSelected;
    float scale;
    /** Weak: an open menu may still paint after the editor that owns the
        look-and-feel has gone. */
    juce::WeakReference<juce::LookAndFeel> lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeMenuItem)
};
