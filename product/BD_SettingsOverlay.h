#pragma once

#include "BD_LookAndFeel.h"
#include "BD_SettingsLF.h"
#include "UberParamManager.h"

#include <functional>
#include <memory>
#include <vector>

/**
    The settings frame: a navigation column of section titles on the left and,
    on the right, a vertically scrolling area with the items of the selected
    section one under the other (headings, text blocks, toggles bound to the
    product configuration, and custom section bodies).

    The frame knows nothing of the product's settings: the opener fills it with
    addSection, addToggle and addCustomComponent, sets `palette` and `scale`,
    selects a section and shows it in a BD_DialogWindow; the editor rescales it
    (rescale) when the interface scale changes. Sizes are design values times
    `scale`, truncated. Message thread only.
*/
class BD_SettingsOverlay : public juce::Component
{
public:
    /** Item kinds. */
    enum Kind
    {
        heading = 0,
        textBlock = 1,
        toggleItem = 4,
        customItem = 9
    };

    /** One row of a section; owns its component. */
    struct Item
    {
        Item() = default;
        Item (Item&&) = default;
        Item& operator= (Item&&) = default;

        int kind = heading;
        juce::String label;
        juce::String text;
        int height = 28;
        /** The unscaled height the row is rescaled from; 0 for a custom
            component that sizes itself (its height is then taken after its
            rescale callback), and for hand-built rows that keep `height`. */
        float designHeight = 0.0f;
        bool visible = true;
        juce::Rectangle<int> bounds;
        std::unique_ptr<juce::ToggleButton> toggle;
        std::unique_ptr<juce::TextEditor> textEditor;
        std::unique_ptr<juce::Component> custom;
        juce::String configSection, configKey;
        std::function<void (bool)> onChange;
        std::function<void (float)> rescale;

        /** The component of this item's kind, or null. */
        juce::Component* component() const;

        JUCE_DECLARE_NON_COPYABLE (Item)
    };

    struct Section
    {
        juce::String title;
        std::vector<Item> items;
        bool visible = true;
        juce::Rectangle<int> navBounds;
    };

    /** The viewed component: paints the headings of the current section. */
    class ContentContainer : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        BD_SettingsOverlay* owner = nullptr;
    };

    //==============================================================================
    /** configStore may be null: toggles then store nothing. */
    explicit BD_SettingsOverlay (UberParamManager* configStore);
    ~BD_SettingsOverlay() override;

    /** Appends a visible, empty section; returns its index. */
    int addSection (const juce::String& title);

    /** Appends a toggle whose state lives in the product configuration (when
        section and key are given); an invalid section index adds nothing. */
    void addToggle (int section, const juce::String& label, bool defaultValue, const juce::String& configSection,
                    const juce::String& configKey, std::function<void (bool)> onChange);

    /** Appends a custom component (taken over), row height int (designHeight x
        scale), or the component's own height for 0. An invalid section index
        destroys the component. */
    void addCustomComponent (int section, std::unique_ptr<juce::Component> component, int designHeight,
                             std::function<void (float)> rescale);

    /** Places the current section's items and sizes the content. */
    void relayoutSection();

    /** The dialog scale changed: scale and settingsLF take it, every item is
        rescaled (its callback, or a fresh layout of its component), then the
        frame is laid out and repainted. */
    void rescale (float newScale);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Black on accents whose perceived brightness is above 0.55, else white. */
    static juce::Colour selectedTitleColour (juce::Colour accent);

    //==============================================================================
    UberParamManager* configStore = nullptr;
    BD_LookAndFeel* palette = nullptr;
    float scale = 1.0f;
    BD_SettingsLF settingsLF;
    std::vector<Section> sections;
    int currentSection = 0;
    int hoveredSection = -1;
    juce::Viewport viewport;
    ContentContainer content;

private:
    int sectionAt (juce::Point<int> p) const;
    int scaled (float v) const { return (int)(v * scale); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_SettingsOverlay)
};
