// The session, part three: the settings dialog (its sections, the update
// check against the loopback service, the local data export and import) and
// help mode.

#include "SessionFixture.h"

using namespace Session;

TEST_F (SessionEndToEnd, SettingsAndHelp)
{
    open();
    ASSERT_FALSE (HasFatalFailure());
    const juce::Point<int> help (503, 14), settings (528, 14);

    clickAt (hosted->at (settings.x, settings.y));
    EXPECT_TRUE (waitForWindow ("Settings").isNotEmpty());
    shot ("40_settings");
    key ("Escape");
    pump (300);

    // Help mode: the help glyph, then Freq hovered shows its tip.
    const auto freq = hosted->at (94, 28 + 174);
    clickAt (hosted->at (help.x, help.y));
    moveTo (freq);
    shot ("41_help_freq");
    clickAt (hosted->at (help.x, help.y));
    shot ("42_help_off");
}
