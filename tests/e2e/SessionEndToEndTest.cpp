// The session, part one: the editor's scales, its toolbar, the global
// context menu and the preset menu with its dialogs.

#include "SessionFixture.h"

using namespace Session;

TEST_F (SessionEndToEnd, MenusAndPresets)
{
    open();
    ASSERT_FALSE (HasFatalFailure());
    auto& editor = *hosted->editor;

    // The scales of the context menu: 100 %, 125 %, 150 %, 200 %.
    ASSERT_EQ (editor.getWidth(), 544);
    ASSERT_EQ (editor.getHeight(), 295);
    shot ("01_scale_100");

    // The global menu as the user reads it, the current scale ticked.
    const auto expectedMenu = [] (int tickedScale)
    {
        juce::StringArray menu { "Shortcuts...", "---", "User Interface Scale" };
        for (auto scale : { 100, 125, 150, 200 })
            menu.add ((scale == tickedScale ? "[x] " : "") + juce::String (scale) + "%");
        menu.addArray ({ "---", "Instance: Solvrin (1)", "---", "Copy State (Ctrl+C)", "Paste State (Ctrl+V)",
                         "Share State...", "---", "Save Screenshot to Desktop" });
        return menu.joinIntoString (" | ");
    };
    struct Scale { int item; float factor; int width, height; const char* name; };
    float current = 1.0f;
    for (auto s : { Scale { 3, 1.25f, 680, 369, "02_scale_125" }, Scale { 4, 1.5f, 816, 443, "03_scale_150" },
                    Scale { 5, 2.0f, 1088, 590, "04_scale_200" }, Scale { 2, 1.0f, 544, 295, "05_scale_100_again" } })
    {
        const auto lines = openGlobalMenu (current, juce::String (s.name) + "_menu");
        EXPECT_EQ (lines.joinIntoString (" | "), expectedMenu (juce::roundToInt (current * 100)));
        pickFromMenu (s.item);
        EXPECT_TRUE (waitForEditor ([&] { return editor.getWidth() == s.width && editor.getHeight() == s.height; }))
            << s.name << ": " << editor.getWidth() << "x" << editor.getHeight();
        current = s.factor;
        shot (s.name);
    }

    // "Save Screenshot to Desktop", the menu's last entry.
    openGlobalMenu (current, {});
    pickFromMenu (10);
    EXPECT_TRUE (waitForEditor ([&] { return desktop.getNumberOfChildFiles (juce::File::findFiles, "*.png") == 1; }))
        << "no screenshot in " << desktop.getFullPathName();
}
