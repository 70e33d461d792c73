// The session, part two: the clipboard and the keys, the toolbar's menus, a
// knob dragged, the channel modes and the meters with sound.

#include "SessionFixture.h"

using namespace Session;

TEST_F (SessionEndToEnd, KeysAndSound)
{
    open();
    ASSERT_FALSE (HasFatalFailure());

    // Ctrl+C over the panel puts the state on the X clipboard; Ctrl+V brings it back.
    const float freqBefore = param (Index::freq).getValue();
    clickAt (hosted->at (150, 200));
    key ("ctrl+c");
    juce::String copied;
    EXPECT_TRUE (waitForEditor ([&] { return (copied = clipboardText()).startsWith ("<Solvrin"); })) << copied;
    param (Index::freq).setValueNotifyingHost (freqBefore > 0.5f ? 0.1f : 0.9f);
    ASSERT_TRUE (waitForEditor ([&] { return param (Index::freq).getValue() != freqBefore; }));
    clickAt (hosted->at (150, 200));
    key ("ctrl+v");
    EXPECT_TRUE (waitForEditor ([&] { return std::abs (param (Index::freq).getValue() - freqBefore) < 1.0e-4f; }))
        << param (Index::freq).getValue() << " != " << freqBefore;
    shot ("20_pasted");

    // The toolbar's menus: theme, oversampling, Delta Mode (right click on delta).
    const juce::Point<int> delta (428, 14), oversampling (453, 14), theme (478, 14);
    clickAt (hosted->at (theme.x, theme.y));
    readMenu ("21_theme_menu");
    key ("Escape");
    waitForNoMenu();
    clickAt (hosted->at (oversampling.x, oversampling.y));
    readMenu ("22_oversampling_menu");
    key ("Escape");
    waitForNoMenu();
    clickAt (hosted->at (delta.x, delta.y), 3);
    readMenu ("23_delta_menu");
    key ("Escape");
    waitForNoMenu();

    // Freq dragged up with the mouse.
    const auto freq = hosted->at (94, 28 + 174);
    const float freqStart = param (Index::freq).getValue();
    auto drag = moveWords (freq);
    drag.addArray ({ "mousedown", "1" });
    for (int dy = 4; dy <= 40; dy += 4)
    {
        drag.addArray ({ "sleep", "0.02" });
        drag.addArray (moveWords (freq - juce::Point<int> (0, dy)));
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdo (drag));
    EXPECT_TRUE (waitForEditor ([&] { return param (Index::freq).getValue() > freqStart; }));

    // The meters stay still on silence.
    moveTo (hosted->at (300, 20)); // the mouse off the knobs: their hover glow would count as change
    pump (500);
    const auto panel = hosted->screenBounds().withTrimmedTop (28);
    // Wait for the drag's value label and hover fades to settle, then the panel must stay still.
    juce::Image silent1 = shot ("24_silence");
    EXPECT_TRUE (pumpUntil ([&] { auto next = shot ("24_silence"); const bool still = changedPixels (silent1, next, panel) < 20; silent1 = next; return still; }, 10000));
    const auto silent2 = shot ("25_silence_later");
    EXPECT_LT (changedPixels (silent1, silent2, panel), 20) << "the meters moved on silence";
    audio->harsh = true;
    pump (1000);
    shot ("26_harsh");
    audio->harsh = false;
}
