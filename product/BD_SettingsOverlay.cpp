/*
 * Shows one section at a time. The add functions put every item's component into `content` but lay
 * nothing out, so relayoutSection or resized has to run afterwards; it shows and stacks the
 * current section's items and hides the rest. Painting the navigation column also records each
 * title's rectangle in navBounds, which the mouse handlers test against, so a section cannot be
 * clicked before it has been painted. A new scale goes through rescale, which updates the row
 * heights before the layout uses them.
 */
#include "BD_SettingsOverlay.h"

#include "BD_Fonts.h"
#include "BD_Palette.h"

// Headings have no component, as ContentContainer::paint draws their text, so callers must expect
// null.
juce::Component* BD_SettingsOverlay::Item::component() const
{
    switch (kind)
    {
    case textBlock:
        return textEditor.get();
    case toggleItem:
        return toggle.get();
    case customItem:
        return custom.get();
    default:
        return nullptr;
    }
}

//==============================================================================
BD_SettingsOverlay::BD_SettingsOverlay (UberParamManager* store) : configStore (store)
{
    content.owner = this;
    // The false keeps ownership here: `content` is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setLookAndFeel (&settingsLF);
    addAndMakeVisible (viewport);
}

BD_SettingsOverlay::~BD_SettingsOverlay()
{
    viewport.setLookAndFeel (nullptr);
    // Members are destroyed in reverse order, so `content` goes before `viewport`. It is detached
    // while both still exist.
    viewport.setViewedComponent (nullptr, false);
    // Components hold pointers into settingsLF; they go before it.
    for (auto& section : sections)
        for (auto& item : section.items)
            if (auto* c = item.component())
                content.removeChildComponent (c);
    sections.clear();
}

int BD_SettingsOverlay::addSection (const juce::String& title)
{
    Section section;
    section.title = title;
    // Moved, not copied: an Item owns its component and cannot be copied.
    sections.push_back (std::move (section));
    return (int)sections.size() - 1;
}

void BD_SettingsOverlay::addToggle (int section, const juce::String& label, bool defaultValue,
                                    const juce::String& configSection, const juce::String& configKey,
                                    std::function<void (bool)> onChange)
{
    if (section < 0 || section >= (int)sections.size())
        return;

    Item item;
    item.kind = toggleItem;
    item.label = label;
    item.designHeight = 28.0f;
    item.height = scaled (28.0f);
    item.configSection = configSection;
    item.configKey = configKey;
    item.onChange = onChange;

    // A toggle with only one of the two names counts as unbound: it starts from its default and is
    // never stored.
    const bool bound = configSection.isNotEmpty() && configKey.isNotEmpty();
    bool state = defaultValue;
    juce::String stored;
    if (configStore != nullptr && bound && configStore->getConfigValue (configSection, configKey, stored) &&
        stored.isNotEmpty())
        state = stored == "1" || stored == "yes" || stored == "true";

    item.toggle = std::make_unique<juce::ToggleButton> (label);
    auto* toggle = item.toggle.get();
    toggle->setLookAndFeel (&settingsLF);
    // No notification, so that building the dialog neither writes the value back nor calls
    // onChange.
    toggle->setToggleState (state, juce::dontSendNotification);
    // The captured pointer stays valid when the item is moved or the vector grows, because the
    // button itself lives on the heap. The value is stored before onChange runs, so the callback
    // already finds the new one in the configuration.
    toggle->onClick = [this, toggle, configSection, configKey, bound, onChange]
    {
        const bool on = toggle->getToggleState();
        if (configStore != nullptr && bound)
            configStore->setConfigValue (configSection, configKey, on ? "1" : "0");
        if (onChange)
            onChange (on);
    };

    content.addAndMakeVisible (toggle);
    sections[(size_t)section].items.push_back (std::move (item));
}

void BD_SettingsOverlay::addCustomComponent (int section, std::unique_ptr<juce::Component> component, int designHeight,
                                             std::function<void (float)> rescaleCallback)
{
    if (section < 0 || section >= (int)sections.size() || component == nullptr)
        return;

    Item item;
    item.kind = customItem;
    item.designHeight = (float)designHeight;
    // The product is truncated: a design height of 45 at scale 1.5 gives 67.
    item.height = designHeight != 0 ? scaled ((float)designHeight) : component->getHeight();
    item.custom = std::move (component);
    item.rescale = std::move (rescaleCallback);

    // Must come before the move below, which leaves item.custom empty. The component's
    // look-and-feel is left as it is, unlike that of a toggle.
    content.addAndMakeVisible (item.custom.get());
    sections[(size_t)section].items.push_back (std::move (item));
}

//==============================================================================
void BD_SettingsOverlay::resized()
{
    const auto area = getLocalBounds();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // paint works out the same margin, top and column width, so change both together. At scale 1 a
    // 600 x 400 frame has a 120 wide column and a 1 pixel divider, which puts the viewport at
    // (133, 14) with a size of 455 x 380.
    const int m = scaled (12.0f);
    const int top = juce::jmin (scaled (8.0f), h);
    const int n = juce::jmin (scaled (120.0f), w);
    const int d = juce::jmin (1, w - n);

    viewport.setBounds (x + n + d + m, y + top + m / 2, juce::jmax (0, w - n - d - 2 * m),
                        juce::jmax (0, h - top - 2 * (m / 2)));
    relayoutSection();
}

void BD_SettingsOverlay::relayoutSection()
{
    if (currentSection < 0 || currentSection >= (int)sections.size())
    {
        content.setBounds (0, 0, viewport.getWidth(), 100);
        return;
    }

    // The components of all sections are children of `content`, so those of the section shown
    // before must be hidden first.
    for (auto& section : sections)
        for (auto& item : section.items)
            if (auto* c = item.component())
                c->setVisible (false);

    int y = scaled (8.0f);
    const int margin = scaled (20.0f);
    // The 16 pixels do not follow the scale. At scale 1 a viewport 455 wide leaves 439 for the
    // content and 399 for each row.
    const int available = viewport.getWidth() - 16;
    const int rowWidth = available - 2 * margin;

    for (auto& item : sections[(size_t)currentSection].items)
    {
        // A hidden item takes no space, not even the gap, and its component stays hidden from the
        // loop above.
        if (!item.visible)
        {
            item.bounds = {};
            continue;
        }
        item.bounds = {margin, y, rowWidth, item.height};
        if (auto* c = item.component())
        {
            c->setVisible (true);
            c->setBounds (item.bounds);
        }
        // At scale 1 two rows of 28 start at 8 and 40 and leave y at 72, so the content becomes 84
        // high.
        y += item.height + scaled (4.0f);
    }

    content.setBounds (0, 0, available, y + scaled (12.0f));
}

void BD_SettingsOverlay::rescale (float newScale)
{
    // Both scales are set before the callbacks run, because section bodies read theirs from
    // settingsLF.
    scale = newScale;
    settingsLF.scale = newScale;

    for (auto& section : sections)
    {
        for (auto& item : section.items)
        {
            // An item with a callback does its own layout. Other custom components get a direct
            // resized() call, since their bounds may not change and setBounds would then not
            // trigger one. This comes before the heights below, as a self-sized component has its
            // new height only afterwards.
            if (item.rescale)
            {
                item.rescale (newScale);
            }
            else if (item.custom != nullptr)
            {
                item.custom->resized();
                item.custom->repaint();
            }

            // Rows follow the scale too, or a body laid out at a larger scale
            // would be cut off at the height of the scale it was added at.
            if (item.designHeight > 0.0f)
                item.height = scaled (item.designHeight);
            else if (item.kind == customItem && item.custom != nullptr)
                item.height = item.custom->getHeight();
        }
    }

    // Called directly because the frame's own size may be unchanged; it also places the rows at
    // their new heights.
    resized();
    repaint();
}

//==============================================================================
juce::Colour BD_SettingsOverlay::selectedTitleColour (juce::Colour accent)
{
    return accent.getPerceivedBrightness() > 0.55f ? juce::Colours::black : juce::Colours::white;
}

void BD_SettingsOverlay::paint (juce::Graphics& g)
{
    // Without a palette navBounds are not updated either, so a frame that never had one has no
    // titles to click.
    if (palette == nullptr)
    {
        g.fillAll (juce::Colour (0xFF202020));
        return;
    }

    g.fillAll (palette->menuBackgroundColour);
    // The text follows settingsLF.scale and the rectangles follow `scale`; rescale keeps the two
    // equal.
    g.setFont (BD_Fonts::getRegular (14.0f * settingsLF.scale));

    const auto area = getLocalBounds();
    const int x = area.getX(), w = area.getWidth(), h = area.getHeight();
    const int m = scaled (12.0f);
    const int top = juce::jmin (scaled (8.0f), h);
    const int n = juce::jmin (scaled (120.0f), w);
    const int r = scaled (28.0f);

    int entryY = area.getY() + top;
    for (int i = 0; i < (int)sections.size(); ++i)
    {
        auto& section = sections[(size_t)i];
        if (!section.visible)
        {
            section.navBounds = {};
            continue;
        }

        // Titles that run past the bottom are cut and then get no height, which also makes them
        // impossible to hit. At scale 1 in a frame 60 high, three titles get 28, 24 and 0.
        const int entryHeight = juce::jmax (0, juce::jmin (r, area.getBottom() - entryY));
        section.navBounds = {x, entryY, n, entryHeight};

        // Tested before hover, so the selected title looks the same under the mouse.
        if (i == currentSection)
        {
            g.setColour (palette->menuAccentColour);
            g.fillRect (section.navBounds);
            g.setColour (selectedTitleColour (palette->menuAccentColour));
        }
        else if (i == hoveredSection)
        {
            g.setColour (palette->menuHighlightColour);
            g.fillRect (section.navBounds);
            g.setColour (BD::TEXT_LABEL);
        }
        else
        {
            g.setColour (BD::TEXT_LABEL);
        }

        g.drawText (section.title, juce::Rectangle<int> (x + m, entryY, juce::jmax (0, n - 2 * m), entryHeight),
                    juce::Justification::centredLeft, true);
        entryY += entryHeight;
    }

    g.setColour (BD::FFT_LINES);
    // Drawn in the pixel column that resized leaves free between the titles and the viewport.
    g.drawVerticalLine (x + n, (float)(area.getY() + top), (float)area.getBottom());
}

void BD_SettingsOverlay::ContentContainer::paint (juce::Graphics& g)
{
    if (owner == nullptr || owner->palette == nullptr || owner->currentSection < 0 ||
        owner->currentSection >= (int)owner->sections.size())
        return;

    const juce::Font font (15.0f * owner->palette->getCombinedScale(), juce::Font::bold);

    for (auto& item : owner->sections[(size_t)owner->currentSection].items)
    {
        // Only headings are painted here; the other kinds are child components. The bounds are
        // those of the last relayoutSection.
        if (item.kind != heading || !item.visible)
            continue;
        g.setColour (BD::TEXT_LABEL);
        g.setFont (font);
        g.drawText (item.text, item.bounds, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
int BD_SettingsOverlay::sectionAt (juce::Point<int> p) const
{
    for (int i = 0; i < (int)sections.size(); ++i)
        if (sections[(size_t)i].visible && sections[(size_t)i].navBounds.contains (p))
            return i;
    return -1;
}

void BD_SettingsOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int hit = sectionAt (e.getPosition());
    if (hit < 0)
        return;

    currentSection = hit;
    // The new section starts at its top instead of at the old scroll position. Clicking the
    // current title again scrolls back up too.
    viewport.setViewPosition (0, 0);
    relayoutSection();
    repaint();
}

void BD_SettingsOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int hit = sectionAt (e.getPosition());
    // Repaints only when the title under the mouse changes, not on every move. Moving off the
    // titles gives -1 and clears the highlight.
    if (hit != hoveredSection)
    {
        hoveredSection = hit;
        repaint();
    }
}

void BD_SettingsOverlay::mouseExit (const juce::MouseEvent&)
{
    // Entering the viewport also ends the frame's mouse moves, so without this the last title
    // would stay highlighted.
    if (hoveredSection != -1)
    {
        hoveredSection = -1;
        repaint();
    }
}
