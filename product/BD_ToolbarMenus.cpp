/*
 * Builds the toolbar's two pop-up menus and turns the ids they return into stored settings and
 * parameter changes. Position is the link throughout: a row's id is a fixed base plus its index,
 * and the matching handler subtracts the same base to get the theme name or the Quality step back.
 * The values to tick are passed in, so building a menu changes nothing.
 */
#include "BD_ToolbarMenus.h"

#include "BDPStruct.h"
#include "BD_Palette.h"
#include "QuillonBraeLabsProcessor.h"
#include "ThemeMenuItem.h"
#include "Themes.h"
#include "UberParamManager.h"

juce::String BD_ToolbarMenus::readSelectedTheme (UberParamManager& manager)
{
    juce::String name;
    if (!manager.getConfigValue ("theme", "selected", name) || name.isEmpty())
        return "Classic";
    return name;
}

std::vector<juce::Colour> BD_ToolbarMenus::themeSwatches (int index)
{
    // The cases follow the order of Themes::getNames(), as createThemeMenu uses one index for
    // both; a name moved there without its case here would appear beside another theme's colours.
    switch (index)
    {
        case 0: return {BD::YELLOW, BD::BLUE, BD::PURPLE, BD::RED, BD::GREEN};
        case 1: return {BD::BLUE, BD::RED, BD::YELLOW};
        case 2: return {BD::YELLOW, BD::BLUE, BD::PURPLE};
        case 3: return {BD::NO::YELLOW, BD::NO::BLUE, BD::NO::PURPLE};
        case 4: return {BD::TR::RED, BD::TR::BROWN, BD::TR::TEAL, BD::TR::BEIGE};
        case 5: return {BD::RED, BD::BLACK};
        case 6: return {BD::MP::GOLD, BD::MP::TEAL, BD::MP::ORANGE};
        case 7: return {BD::MN::PINK, BD::MN::CYAN, BD::MN::VIOLET};
        case 8: return {BD::FO::MOSS, BD::FO::SAGE, BD::FO::BROWN};
        case 9: return {BD::CO::COPPER, BD::CO::PATINA, BD::CO::BRASS};
        default: return {};
    }
}

juce::PopupMenu BD_ToolbarMenus::createThemeMenu (const juce::String& currentName, float scale,
                                                  juce::LookAndFeel* tickLookAndFeel)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Color Themes");

    const auto names = Themes::getNames();
    for (int i = 0; i < names.size(); ++i)
        menu.addCustomItem (firstThemeId + i,
                            std::make_unique<ThemeMenuItem> (names[i], themeSwatches (i), names[i] == currentName,
                                                             scale, tickLookAndFeel),
                            nullptr, names[i]);
    return menu;
}

juce::String BD_ToolbarMenus::themeForResult (int id)
{
    const auto names = Themes::getNames();
    const int index = id - firstThemeId;
    // A dismissed menu returns 0, so index is -1001 and the name comes out empty; id 1003 gives
    // index 2, the third name.
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

juce::String BD_ToolbarMenus::handleThemeResult (int id, UberParamManager& manager, juce::Value& themeValue)
{
    const auto name = themeForResult (id);
    if (name.isNotEmpty())
    {
        // Stored before the shared value changes, so whoever reacts to that value already finds
        // the new name in the configuration.
        manager.setConfigValue ("theme", "selected", name);
        themeValue = name;
    }
    return name;
}

//==============================================================================
juce::StringArray BD_ToolbarMenus::qualityNames()
{
    return {"Off", "Normal", "High", "Ultra"};
}

int BD_ToolbarMenus::readDefaultQuality (UberParamManager& manager)
{
    juce::String stored;
    // -1 equals no row index, so createOversamplingMenu then marks no default, whereas 0 would
    // mark "Off".
    return manager.getConfigValue ("oversampling", "default", stored) ? stored.getIntValue() : -1;
}

juce::PopupMenu BD_ToolbarMenus::createOversamplingMenu (int count, int current, int defaultStep)
{
    const auto names = qualityNames();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Oversampling Quality");

    // The smaller limit wins: a count of 3 leaves out "Ultra", and a count above 4 adds no
    // nameless rows.
    for (int j = 0; j < juce::jmin (count, names.size()); ++j)
        menu.addItem (firstQualityId + j, names[j] + (j == defaultStep ? " (default)" : ""), true, j == current);

    menu.addSeparator();
    menu.addItem (setDefaultId, "Set as Default", true, false);
    return menu;
}

void BD_ToolbarMenus::handleOversamplingResult (int id, int count, QuillonBraeLabsAudioProcessor& processor)
{
    auto& manager = processor.getUberParamManager();
    auto* quality = manager.getParamManager()[BDP.oversampling];

    // With a count of 3 this accepts 2001 to 2003; 2002 is logical step 1, converted because the
    // host is given normalised values.
    if (id > firstQualityId - 1 && id <= firstQualityId - 1 + count)
        processor.setParameterNotifyingHost (BDP.oversampling, quality->logicalToNormalized (id - firstQualityId));
    else if (id == setDefaultId)
        manager.setConfigValue ("oversampling", "default", juce::String (quality->getValueInt()));
}
