/*
 * Drives the help overlay with hand-made ticks and feeds its JSON reader good, broken and random
 * help texts, comparing the outcome with fixed expectations or with what JUCE's own parser builds.
 * The fixture tests pass mouse position, running click count and focus through tickAt into the
 * overlay, then read the tip's visibility, title and alpha. User help is read while an overlay is
 * being constructed, so a test that needs its own help file writes it into the temporary data
 * folder first and builds a new overlay afterwards. The depth tests call the text parser directly,
 * and the placement test works on rectangles with a made-up screen.
 */
#include "DynamicHelpOverlay.h"
#include "OverlayTestSupport.h"
#include "parameters/TempDataFolder.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

namespace
{
/** A help overlay over a 600 x 300 editor area with three areas: two that
    overlap ("knob_freq" first), one apart, and its timer stopped so that
    only the test's ticks move it. */
class HelpOverlayTest : public ::testing::Test
{
protected:
    HelpOverlayTest()
    {
        overlay = std::make_unique<DynamicHelpOverlay>();
        overlay->stopTimer();
        overlay->setBounds (0, 0, 600, 300);
        // This area covers x 10 to 109 and y 10 to 59, the next one x 60 to 159 and y 30 to 79, so
        // they share x 60 to 109 and y 30 to 59. The order of these calls sets the indices 0, 1
        // and 2 that the tests compare with.
        overlay->addHelpArea ({ 10, 10, 100, 50 }, "knob_freq", 0, -1);
        overlay->addHelpArea ({ 60, 30, 100, 50 }, "knob_q", 0, -1);
        overlay->addHelpArea ({ 300, 100, 80, 40 }, "knob_depth", 0, -1);
    }

    /** One tick with the mouse at p; clicks adds to the click counter first. */
    void tickAt (juce::Point<int> p, int clicks = 0)
    {
        // The overlay is given a running total, not a click per tick, so later ticks with clicks
        // left at 0 repeat the same total and don't count as new clicks.
        clickCount += clicks;
        DynamicHelpOverlay::TickInput in;
        in.mouse = p;
        in.clickCount = clickCount;
        in.focused = focused;
        overlay->tick (in);
    }

    bool tipShows() const { return overlay->tip.isVisible(); }
    juce::String tipTitle() const { return overlay->tip.title; }

    // home and boxes are declared ahead of overlay, so both exist when the constructor body builds
    // the overlay and both outlive it, because members are destroyed in reverse order. Keep this
    // order: an overlay looks for the user's help file and may report an error while it is being
    // built.
    TempDataFolder home;
    RecordedMessageBoxes boxes;
    std::unique_ptr<DynamicHelpOverlay> overlay;
    int clickCount = 0;
    bool focused = true;

    // onOverlap lies in both of the first two areas, onFreq only in the first, onDepth only in the
    // third, and nowhere in none of them.
    const juce::Point<int> onFreq { 20, 20 }, onOverlap { 70, 40 }, onDepth { 320, 110 }, nowhere { 500, 250 };
};
} // namespace

TEST_F (HelpOverlayTest, FirstTipShowsAtOnceAndEarlierAreasWinWhereTheyOverlap)
{
    // (70, 40) is inside areas 0 and 1, and the one added first wins.
    EXPECT_EQ (overlay->getHelpAreaIndexBelowCursor (onOverlap), 0);
    EXPECT_EQ (overlay->getHelpAreaIndexBelowCursor ({ 110, 40 }), 1); // right edge of the first is outside
    EXPECT_EQ (overlay->getHelpAreaIndexBelowCursor (nowhere), -1);

    tickAt (onOverlap);
    EXPECT_TRUE (tipShows());
    EXPECT_EQ (tipTitle(), "Frequency");
    EXPECT_TRUE (overlay->tip.textEditor.getText().startsWith ("Determines the center frequency"));
}

// A tip that follows another within two idle ticks shows on the first tick over its area; from
// three idle ticks on, the mouse has to stay on the area for seven ticks.
TEST_F (HelpOverlayTest, DwellAndIdleTicksDecideWhenALaterTipShows)
{
    struct Case
    {
        const char* what;
        int idleTicksBefore;  // ticks spent away from every area after the first tip
        int ticksUntilShown;  // ticks on the new area until its tip shows (1 = the first tick)
    };

    for (const auto& c : { Case { "one idle tick", 1, 1 }, Case { "two idle ticks", 2, 1 },
                           Case { "three idle ticks", 3, 7 }, Case { "a long rest", 40, 7 } })
    {
        SCOPED_TRACE (c.what);
        // The cases share one overlay, and each ends with the Depth tip showing. These values put
        // it back to a state in which the very next tick shows a tip at once, which the ASSERT
        // below depends on.
        overlay->tip.setVisible (false);
        overlay->currentAreaIndex = overlay->shownAreaIndex = -1;
        overlay->idleTicks = 0;
        overlay->dwellTicks = 5;
        overlay->lastMousePosition = {};

        tickAt (onFreq);
        ASSERT_TRUE (tipShows());

        // The point alternates between x 500 and 501, so the mouse is moving during the idle ticks
        // and not resting.
        for (int i = 0; i < c.idleTicksBefore; ++i)
            tickAt (nowhere + juce::Point<int> (i % 2, 0));
        EXPECT_FALSE (tipShows());

        int ticks = 0;
        // The cap of 20 ends the loop when no tip appears; the count then differs from the
        // expected 1 or 7 and the case fails instead of hanging.
        while (!tipShows() && ticks < 20)
        {
            // With an expected 7, the first tick is the move onto the area and the six after it
            // find the mouse at the same point.
            tickAt (onDepth);
            ++ticks;
        }
        EXPECT_EQ (ticks, c.ticksUntilShown);
        EXPECT_EQ (tipTitle(), "Depth");
    }
}

TEST_F (HelpOverlayTest, AClickHidesTheTipUntilTheMouseReachesAnotherArea)
{
    tickAt (onFreq);
    ASSERT_TRUE (tipShows());

    tickAt (onFreq, 1);
    EXPECT_FALSE (tipShows());
    // Twenty ticks are well beyond the seven that bring up a tip after a long rest, so it is the
    // click that keeps this one hidden, not a dwell still running.
    for (int i = 0; i < 20; ++i)
        tickAt (onFreq);
    EXPECT_FALSE (tipShows()) << "stays hidden on the same area";

    // Straight from one area to the next: switched at once.
    tickAt (onDepth);
    EXPECT_TRUE (tipShows());
    EXPECT_EQ (tipTitle(), "Depth");
}

TEST_F (HelpOverlayTest, MovingBetweenAreasSwitchesTheTipAtOnce)
{
    tickAt (onFreq);
    tickAt ({ 20, 21 });
    // (150, 70) is right of the first area's edge at 110 and below its edge at 60, but inside the
    // second, which ends at x 160 and y 80.
    tickAt ({ 150, 70 }); // only the second area there
    EXPECT_TRUE (tipShows());
    EXPECT_EQ (tipTitle(), "Q");
}

TEST_F (HelpOverlayTest, AnUnfocusedWindowShowsNoTipAndFocusBringsItBackAfterTheRest)
{
    tickAt (onFreq);
    ASSERT_TRUE (tipShows());

    focused = false;
    tickAt (onFreq);
    EXPECT_FALSE (tipShows());
    // Moving to another area would switch the tip at once in a focused window, so this shows that
    // lack of focus overrides the switch too.
    tickAt (onDepth);
    EXPECT_FALSE (tipShows());

    focused = true;
    int ticks = 0;
    // Only the return of the tip within 20 ticks is required here; the exact number of ticks is
    // left open.
    while (!tipShows() && ticks < 20)
    {
        tickAt (onDepth);
        ++ticks;
    }
    EXPECT_TRUE (tipShows());
    EXPECT_EQ (tipTitle(), "Depth");
}

TEST_F (HelpOverlayTest, ABlindAreaTakesTheMouseButShowsNothing)
{
    home.dataFolder().createDirectory();
    home.file ("Solvrin_help.json")
        .replaceWithText (R"({"help": {"blind": {"title": "*BLIND*", "description": ""}}})");
    // The fixture's overlay was built before the file existed, so a new one is needed to pick it
    // up. It starts without areas and with its timer running, hence the repeated setup.
    overlay = std::make_unique<DynamicHelpOverlay>();
    overlay->stopTimer();
    overlay->setBounds (0, 0, 600, 300);
    overlay->addHelpArea ({ 0, 0, 50, 50 }, "blind", 0, -1);
    overlay->addHelpArea ({ 300, 100, 80, 40 }, "knob_depth", 0, -1);

    tickAt ({ 10, 10 });
    EXPECT_TRUE (tipShows());
    // The tip counts as visible but is fully transparent. That is why the alpha is checked again
    // on the next area: a normal tip has to set it back to 1.
    EXPECT_EQ (overlay->tip.getAlpha(), 0.0f);

    tickAt (onDepth);
    EXPECT_EQ (tipTitle(), "Depth");
    EXPECT_EQ (overlay->tip.getAlpha(), 1.0f);
}

//==============================================================================
TEST_F (HelpOverlayTest, SourcesOverrideInOrderAndMissingMembersSaySo)
{
    // Three kinds of entry are written: one that overrides embedded help but lacks a description,
    // one that lacks a title, and one with an id of its own that has both.
    home.dataFolder().createDirectory();
    home.file ("Solvrin_help.json")
        .replaceWithText (R"({"help": {"knob_freq": {"title": "Mine"},
                                      "undoRedo": {"description": "only text"},
                                      "new": {"title": "New", "description": "added"}}})");
    overlay = std::make_unique<DynamicHelpOverlay>();
    EXPECT_TRUE (boxes.boxes.empty());

    struct Case
    {
        const char* id;
        bool found;
        const char* title;
        // nullptr means that only the start of the text is compared, as for the embedded
        // "settings" entry.
        const char* text;
    };

    // A user entry replaces the embedded one as a whole. "knob_freq" has an embedded description,
    // yet with only a title in the user's file the text becomes "Error: description" and isn't
    // filled in from the embedded entry. Ids absent from the user's file, such as "settings",
    // still come from the embedded help, and an unknown id gives false and two empty strings.
    for (const auto& c : { Case { "knob_freq", true, "Mine", "Error: description" },
                           Case { "undoRedo", true, "Error: title", "only text" },
                           Case { "new", true, "New", "added" },
                           Case { "settings", true, "Settings", nullptr },
                           Case { "nobody", false, "", "" } })
    {
        SCOPED_TRACE (c.id);
        juce::String title, text;
        EXPECT_EQ (overlay->findHelp (c.id, title, text), c.found);
        EXPECT_EQ (title, juce::String (c.title));
        if (c.text != nullptr)
            EXPECT_EQ (text, juce::String (c.text));
        else
            EXPECT_TRUE (text.startsWith ("Opens the settings")) << text;
    }
}

// Each case puts something unusable in the place of the user's help file, builds an overlay and
// expects exactly one message box, no user help kept and the embedded help still working.
TEST_F (HelpOverlayTest, AUserFileThatCannotBeUsedIsReportedOnceAndIgnored)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> write;
        const char* messagePart;
    };

    // The size and depth cases are kept apart by their lengths: 300000 characters exceed 256 KiB
    // (262144 bytes), while 100000 opening and 100000 closing brackets make 200000 bytes, so that
    // file passes the size limit and is refused for its depth. In the single quotes case, a check
    // that took the inner double quote for the start of a string would overlook the 60000 brackets
    // after it.
    const std::vector<Case> cases {
        { "invalid JSON", [] (const juce::File& f) { f.replaceWithText ("{\"help\": {"); }, "" },
        { "over 256 KiB",
          [] (const juce::File& f)
          { f.replaceWithText ("{\"help\": {}, \"pad\": \"" + juce::String::repeatedString ("x", 300000) + "\"}"); },
          "larger than 256 KiB" },
        { "nested 100000 deep",
          [] (const juce::File& f)
          { f.replaceWithText (juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000)); },
          "nested deeper" },
        { "a quote in single quotes, then 60000 deep",
          [] (const juce::File& f) { f.replaceWithText ("['\"', " + juce::String::repeatedString ("[", 60000)); },
          "nested deeper" },
        { "not UTF-8",
          [] (const juce::File& f)
          {
              // The byte 0xff occurs nowhere in valid UTF-8. The cast is needed because braces
              // don't allow narrowing where char is signed, and a braced list adds no terminating
              // zero, so sizeof gives exactly the seven bytes to write.
              const char bytes[] = { '{', '"', (char) 0xff, '"', ':', '1', '}' };
              f.replaceWithData (bytes, sizeof (bytes));
          },
          "not UTF-8" },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, "not a regular file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = DynamicHelpOverlay::getUserHelpFile();
        // Whatever the case before left is removed, and the parent folder is created because the
        // write needs it.
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        c.write (file);
        boxes.boxes.clear();

        // Built only after the file is written and the recorded boxes are cleared, so the one box
        // counted below comes from this construction.
        DynamicHelpOverlay help;

        ASSERT_EQ (boxes.boxes.size(), 1u);
        EXPECT_EQ (boxes.boxes[0].title, "Help.json Error");
        EXPECT_EQ (boxes.boxes[0].icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (boxes.boxes[0].buttons, juce::StringArray ("Ok"));
        EXPECT_TRUE (boxes.boxes[0].message.contains (c.messagePart)) << boxes.boxes[0].message;
        EXPECT_TRUE (help.userHelpJson.isVoid());

        // The embedded help still answers.
        juce::String title, text;
        EXPECT_TRUE (help.findHelp ("knob_q", title, text));
        EXPECT_EQ (title, "Q");
    }
}

// The limit is inclusive: maxJsonDepth nested arrays parse, and one more array around them fails.
// Brackets inside a string don't count, also after an escaped quote, which must not be taken for
// the end of the string.
TEST (HelpJsonLimits, DepthIsCountedOutsideStringsOnly)
{
    juce::var v;
    const auto deepInString = "{\"help\": \"" + juce::String::repeatedString ("[{", 1000) + "\"}";
    EXPECT_TRUE (DynamicHelpOverlay::parseUserHelpText (deepInString, v).wasOk());

    const auto atLimit = juce::String::repeatedString ("[", DynamicHelpOverlay::maxJsonDepth)
                         + juce::String::repeatedString ("]", DynamicHelpOverlay::maxJsonDepth);
    EXPECT_TRUE (DynamicHelpOverlay::parseUserHelpText (atLimit, v).wasOk());
    EXPECT_TRUE (DynamicHelpOverlay::parseUserHelpText ("[" + atLimit + "]", v).failed());

    const auto escapedQuote = R"({"a": "\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})";
    EXPECT_TRUE (DynamicHelpOverlay::parseUserHelpText (escapedQuote, v).wasOk());
}

TEST (HelpJsonLimits, StringsAndNumbersAreReadAsTheParserReadsThem)
{
    // Builds the given number of nested arrays with the optional text in the innermost one, so
    // deep (2, "1") is [[1]].
    const auto deep = [] (int levels, const juce::String& inside = {})
    { return juce::String::repeatedString ("[", levels) + inside + juce::String::repeatedString ("]", levels); };
    const auto limit = DynamicHelpOverlay::maxJsonDepth;
    const auto brackets = juce::String::repeatedString ("[{", 100);

    // A row whose failure is nullptr must parse; otherwise the error message must contain the
    // given part, so that a refusal for another reason doesn't pass.
    struct Case
    {
        const char* what;
        juce::String text;
        const char* failure; // nullptr: parses
    };

    // Many rows wrap deep (limit) in one more array, which makes limit + 1 levels, so they are
    // refused only if the check finds the right end of the string or number in front. The object
    // row stays at the limit: one level for the object plus limit - 1 inside it. The row with a
    // single-quoted key is too deep as well, but the parser's complaint about the key comes first,
    // and brackets after a complete document are not counted at all.
    const Case cases[] = {
        { "a double quote in single quotes opens nothing", "['\"', " + deep (limit) + "]", "nested deeper" },
        { "a single quote in double quotes opens nothing", "[\"'\", " + deep (limit) + "]", "nested deeper" },
        { "brackets in single quotes", "['" + brackets + "']", nullptr },
        { "escaped quotes of both kinds", R"([' \' [[[[ \" ', " \" [[[[ \' "])", nullptr },
        { "an escaped backslash ends before the quote", "['\\\\', " + deep (limit) + "]", "nested deeper" },
        { "a quote as a unicode escape", "[\"\\u0022" + brackets + "\"]", nullptr },
        { "a quote read as the first digit of a number", "[-\", " + deep (limit) + "]", "nested deeper" },
        { "a number whose sign ends the text", "[-", "ends inside a number" },
        { "just under the limit, strings inside", deep (limit, "'x', \"y\""), nullptr },
        { "just over the limit, strings inside", deep (limit + 1, "'x', \"y\""), "nested deeper" },
        { "an object's key", "{\"" + brackets + "\": " + deep (limit - 1) + "}", nullptr },
        { "a key in single quotes stops the parser", "{'a': " + deep (limit + 1) + "}", "property name" },
        { "text after the document is not read", "[] " + deep (limit + 1), nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::var v;
        const auto result = DynamicHelpOverlay::parseUserHelpText (c.text, v);
        if (c.failure == nullptr)
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        else
            EXPECT_TRUE (result.getErrorMessage().contains (c.failure)) << result.getErrorMessage();
    }
}

// The parser serves as the reference: each text goes through the check first, then through JUCE,
// and the depth of the value JUCE built is compared with the check's verdict. The fixed seed gives
// the same documents on every run.
TEST (HelpJsonLimits, TheDepthCheckAgreesWithWhatTheParserBuilds)
{
    // Random documents nested around the limit, with strings of both quote
    // kinds full of brackets, quotes and escapes, numbers whose sign is
    // followed by anything, and now and then a character dropped or added.
    // Whenever JUCE's parser builds a value, the check must have refused
    // exactly the ones nested deeper than the limit.
    juce::Random random (20240607);
    const char* const pieces[] = { "a", "[", "{", "]", "}", "'", "\"", "\\'", "\\\"", "\\\\", "\\u0022", "\\u005b", " ", "-" };
    const char* const numbers[] = { "1", "-1", "-2.5e1", "0.5", "-\"", "-'", "-[", "- 7" };
    // The table is taken by reference so that it stays an array and std::size can count its
    // entries; an array passed by value would decay to a pointer.
    const auto pick = [&random] (auto& table) { return juce::String (table[random.nextInt ((int) std::size (table))]); };

    const auto scalar = [&]
    {
        switch (random.nextInt (4))
        {
        case 0: return pick (numbers);
        case 1: return juce::String (random.nextBool() ? "true" : "null");
        // Two of the four draws end up here, so about half of the scalars are strings.
        default:
        {
            const juce::String quote = random.nextBool() ? "'" : "\"";
            juce::String text;
            for (int i = random.nextInt (6); --i >= 0;)
            {
                auto piece = pick (pieces);
                // A piece equal to the enclosing quote is escaped so that it doesn't end the
                // string early: ' inside '...' becomes \', while " stays as it is.
                text += piece == quote ? "\\" + piece : piece;
            }
            return quote + text + quote;
        }
        }
    };

    // container (n) nests n + 1 levels, since container (0) is itself one level. It is a
    // std::function because the lambda has to call itself by name.
    std::function<juce::String (int)> container = [&] (int levelsBelow) -> juce::String
    {
        const bool object = random.nextBool();
        juce::StringArray members;
        const int nested = random.nextInt (3);
        for (int i = 0; i < 3; ++i)
        {
            // Exactly one of the three members continues the nesting, so a document is a single
            // chain and its length grows in step with its depth instead of exponentially.
            auto member = i == nested && levelsBelow > 0 ? container (levelsBelow - 1) : scalar();
            // About one key in eight ends in a bracket, as in "k1[", which must not be counted as
            // a level.
            members.add (object ? "\"k" + juce::String (i) + (random.nextInt (8) == 0 ? "[\": " : "\": ") + member : member);
        }
        return (object ? "{" : "[") + members.joinIntoString (", ") + (object ? "}" : "]");
    };

    // Counts the levels of arrays and objects in a parsed value: a scalar is 0, [] is 1 and [[1],
    // 2] is 2.
    std::function<int (const juce::var&)> depthOf = [&] (const juce::var& v) -> int
    {
        int below = 0;
        if (auto* array = v.getArray())
            for (auto& item : *array)
                below = juce::jmax (below, depthOf (item));
        else if (auto* object = v.getDynamicObject())
            for (auto& property : object->getProperties())
                below = juce::jmax (below, depthOf (property.value));
        else
            return 0;
        return 1 + below;
    };

    int built = 0, tooDeep = 0, disagreements = 0;
    juce::String firstDisagreement;
    for (int round = 0; round < 3000; ++round)
    {
        // The argument runs from limit - 4 to limit + 3, which gives depths from limit - 3 to
        // limit + 4: four within the limit and four beyond it.
        auto text = container (DynamicHelpOverlay::maxJsonDepth - 4 + random.nextInt (8));
        // About a third of the texts are damaged at a random place, either by dropping one
        // character or by inserting a piece, which can shift where strings and levels begin and
        // end.
        if (random.nextInt (3) == 0)
        {
            const int at = random.nextInt (text.length());
            text = random.nextBool() ? text.substring (0, at) + text.substring (at + 1)
                                     : text.substring (0, at) + pick (pieces) + text.substring (at);
        }

        juce::var checked;
        const auto result = DynamicHelpOverlay::parseUserHelpText (text, checked);
        if (result.getErrorMessage().contains ("ends inside a number"))
            continue; // the parser would read past the text: it never gets it

        juce::var parsed;
        // A text that JUCE refuses has no value to measure, so it says nothing about the depth
        // check and is left out of the count.
        if (juce::JSON::parse (text, parsed).failed())
            continue;

        ++built;
        const bool deeper = depthOf (parsed) > DynamicHelpOverlay::maxJsonDepth;
        tooDeep += deeper ? 1 : 0;
        // A value that is too deep must be refused for its depth, not just for some error, and one
        // within the limit must be accepted.
        const bool agrees = deeper ? result.getErrorMessage().contains ("nested deeper") : result.wasOk();
        // The counter goes up for each disagreement, but only the first one's message and text are
        // kept for the report.
        if (!agrees && disagreements++ == 0)
            firstDisagreement = result.getErrorMessage() + "\n" + text;
    }

    EXPECT_EQ (disagreements, 0) << "of " << built << "; the first: " << firstDisagreement;
    // Both sides of the limit were reached often.
    EXPECT_GT (tooDeep, 300);
    EXPECT_GT (built - tooDeep, 300);
}

TEST (HelpUserFile, BytesThatAreNotUtf8AreRefusedWhereverTheyStand)
{
    TempDataFolder home;
    const auto file = home.home().getChildFile ("Solvrin_help.json");

    for (const auto& row : BadUtf8::rows())
    {
        const std::string inTitle = "{\"help\": {\"knob_q\": {\"title\": \"" + row.bytes + "\"}}}";
        // These bytes follow a complete document, where the parser no longer reads, so the
        // encoding has to be checked over the whole file and not just over what gets parsed.
        const std::string atTheEnd = "{\"help\": {}}" + row.bytes;
        for (const auto& content : {inTitle, atTheEnd})
        {
            SCOPED_TRACE (row.what);
            ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
            juce::var parsed;
            const auto result = DynamicHelpOverlay::parseUserHelpFile (file, parsed);
            EXPECT_TRUE (result.failed());
            EXPECT_EQ (result.getErrorMessage(), "Solvrin_help.json is not UTF-8 text.");
        }
    }
}

//==============================================================================
TEST (HelpTipPlacement, CodesPlaceTheBubbleAroundTheAreaAndScreensPushItBack)
{
    DynamicHelpOverlay overlay;
    overlay.stopTimer();
    auto& tip = overlay.tip;
    // A fixed 1000 x 800 screen stands in for the real displays, so the expected positions don't
    // depend on the machine.
    tip.screensForTesting = juce::RectangleList<int> (juce::Rectangle<int> (0, 0, 1000, 800));
    tip.targetArea = { 400, 300, 100, 60 };
    const juce::Rectangle<int> bubble (0, 0, 200, 80);

    // The area's centre is (450, 330). Code 0 centres the bubble below it (x = 450 - 100, y = 360
    // + 14), 1 puts it on the left (x = 400 - 200 - 14), 2 above (y = 300 - 80 - 13) and 3 on the
    // right (x = 500 + 14). Code 4 also centres it horizontally but lets it overlap the area's
    // lower edge by 16, and 9 returns the rectangle unchanged.
    EXPECT_EQ (tip.placeBubble (0, bubble), juce::Rectangle<int> (350, 374, 200, 80));
    EXPECT_EQ (tip.placeBubble (1, bubble), juce::Rectangle<int> (186, 290, 200, 80));
    EXPECT_EQ (tip.placeBubble (2, bubble), juce::Rectangle<int> (350, 207, 200, 80));
    EXPECT_EQ (tip.placeBubble (3, bubble), juce::Rectangle<int> (514, 290, 200, 80));
    EXPECT_EQ (tip.placeBubble (4, bubble), juce::Rectangle<int> (350, 344, 200, 80));
    EXPECT_EQ (tip.placeBubble (9, bubble), juce::Rectangle<int> (0, 0, 200, 80));

    // Automatic placement: beside areas near the window's sides, above or below the others, towards the middle.
    overlay.setBounds (0, 0, 1000, 800);
    // Each area is paired with the code that automatic placement (-1) should match. The one at x
    // 50 gets its bubble on the right and the one at x 900 on the left, while the two at x 500 get
    // theirs below near the top and above near the bottom.
    const std::pair<juce::Rectangle<int>, int> automatic[] = {
        { { 50, 300, 100, 60 }, 3 }, { { 900, 300, 60, 60 }, 1 }, { { 500, 100, 100, 60 }, 0 }, { { 500, 700, 100, 60 }, 2 },
    };
    for (auto [area, code] : automatic)
    {
        tip.targetArea = area;
        EXPECT_EQ (tip.placeBubble (-1, bubble), tip.placeBubble (code, bubble)) << area.toString();
    }
    tip.targetArea = { 400, 300, 100, 60 };

    // The result is the shift that brings the rectangle back onto the screen, not the size of the
    // overlap: a left edge at -20 gives +20, while a right edge at 1050 and a bottom edge at 830
    // give -50 and -30.
    EXPECT_EQ (tip.getScreenOverlap ({ -20, 10, 100, 50 }), juce::Point<int> (20, 0));
    EXPECT_EQ (tip.getScreenOverlap ({ 950, 780, 100, 50 }), juce::Point<int> (-50, -30));

    // Below an area at the bottom edge there is no room: the bubble goes above.
    tip.targetArea = { 400, 740, 100, 40 };
    // Code 0 would start the bubble 14 below the area's bottom edge at 780, which leaves only 6
    // pixels before the screen ends at 800. The last check requires the bubble to end above y 740,
    // the area's top, so being pushed up over the area wouldn't be enough.
    tip.position = 0;
    const auto placed = tip.getBubbleBounds();
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1000, 800).contains (placed)) << placed.toString();
    EXPECT_LT (placed.getBottom(), 740);
}
