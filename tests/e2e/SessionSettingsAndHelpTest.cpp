// The session, part three: the settings dialog (its sections, the update
// check against the loopback service, the local data export and import) and
// help mode.

#include "SessionFixture.h"

#include <algorithm>
#include <map>

using namespace Session;

namespace
{

/** The settings dialog on the screen. Its window is the 460 x 360 frame
    under a title bar; the frame's navigation column is 120 wide with entries
    28 high from y 8, and a section's body starts at (153, 22) of the frame. */
struct SettingsDialog
{
    juce::Rectangle<int> bounds, frame;

    explicit SettingsDialog (const juce::String& window)
        : bounds (windowGeometry (window)), frame (bounds.withTrimmedTop (bounds.getHeight() - 360))
    {
    }

    juce::Rectangle<int> navigation() const { return frame.withWidth (120); }
    juce::Rectangle<int> content() const { return frame.withTrimmedLeft (121); }
    juce::Point<int> entry (int index) const { return frame.getPosition() + juce::Point<int> (60, 8 + index * 28 + 14); }
    /** A point of the current section's body. */
    juce::Point<int> body (int x, int y) const { return frame.getPosition() + juce::Point<int> (153 + x, 22 + y); }
    juce::Point<int> closeButton() const { return { bounds.getRight() - 13, bounds.getY() + 13 }; }
};

/** What the screen shows in `area`, as one text (a bold Y reads as a yen sign). */
juce::String textIn (const juce::Image& screen, juce::Rectangle<int> area)
{
    return ScreenText::read (screen, area).joinIntoString ("\n").replace (juce::CharPointer_UTF8 ("\xc2\xa5"), "Y");
}

/** Waits for the alert box titled `title`, saves the screen, and answers its default button. */
bool dismissAlert (const juce::String& title, const juce::String& screenshot)
{
    const auto alert = waitForPlacedWindow (title);
    if (alert.isEmpty())
        return false;
    shot (screenshot);
    xdo ({ "windowactivate", alert });
    if (auto keys = Await::keysIn (alert, "the alert " + title.quoted()); ! keys)
    {
        ADD_FAILURE() << keys.message();
        return false;
    }
    key ("Return");
    const auto gone = Await::noWindow (title);
    EXPECT_TRUE (gone) << "after Return";
    return gone;
}

/** How many pixels of an area differ visibly (by more than 8 in a channel)
    between two screenshots: a cross-fade that has ended may leave a glyph a
    level or two off its former colour. */
int visiblyChangedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8
                         || std::abs (p.getBlue() - q.getBlue()) > 8
                     ? 1
                     : 0;
        }
    return n;
}

/** Every visible X window, by id: a window the plug-in puts on the desktop
    without a name (help mode's tip) is told by its absence from an earlier list. */
juce::StringArray visibleWindows()
{
    auto ids = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", ".*" }).trim());
    ids.removeEmptyStrings();
    return ids;
}

juce::StringArray windowsNotIn (const juce::StringArray& earlier)
{
    juce::StringArray added;
    for (auto& id : visibleWindows())
        if (! earlier.contains (id))
            added.add (id);
    return added;
}

/** Every file under the folder with its text, by relative path; the
    configuration files' lock files (".Solvrin.conf.lock", ...) aside: the
    lock's, no data, and never packed. */
std::map<juce::String, juce::String> filesIn (const juce::File& folder)
{
    std::map<juce::String, juce::String> files;
    for (auto& f : folder.findChildFiles (juce::File::findFiles, true))
        if (f.getParentDirectory() != folder
            || !(f.getFileName().startsWithChar ('.') && f.getFileName().endsWith (".conf.lock")))
            files[f.getRelativePathFrom (folder)] = f.loadFileAsString();
    return files;
}

std::map<juce::String, juce::String> entriesOf (const juce::File& zip)
{
    std::map<juce::String, juce::String> entries;
    juce::ZipFile archive (zip);
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (std::unique_ptr<juce::InputStream> in { archive.createStreamForEntry (i) })
            entries[archive.getEntry (i)->filename] = in->readEntireStreamAsString();
    return entries;
}
} // namespace

TEST_F (SessionEndToEnd, SettingsAndHelp)
{
    // Keyboard shortcuts on, so help mode names the keys of each control.
    home.storeConfig ("shortcuts", "enabled", "1");
    open();
    ASSERT_FALSE (HasFatalFailure());
    const juce::Point<int> helpGlyph (503, 14), settingsGlyph (528, 14);

    // The settings glyph opens the dialog and stays lit while it is open;
    // the dialog's navigation lists the sections.
    const auto glyphArea = juce::Rectangle<int> (24, 24).withCentre (hosted->at (settingsGlyph.x, settingsGlyph.y));
    moveTo (hosted->at (150, 200)); // clear of every control
    const auto closed = shot ("39_editor");
    clickAt (hosted->at (settingsGlyph.x, settingsGlyph.y));
    const auto id = waitForPlacedWindow ("Settings");
    ASSERT_TRUE (id.isNotEmpty()) << "no Settings window";
    const SettingsDialog dialog (id);
    const juce::StringArray sections { "Sliders", "Drawing", "Processing", "Local Data", "Updates", "Help", "About" };
    const auto navigation = readUntil (dialog.navigation(), [&] (const juce::String& seen) { return seen == sections.joinIntoString ("\n"); },
                                       "40_settings");
    EXPECT_EQ (navigation.replace ("\n", " | "), sections.joinIntoString (" | "));
    int lit = 0;
    EXPECT_TRUE (waitFor ([&] { return (lit = visiblyChangedPixels (closed, shot ("40_settings"), glyphArea)) > 100; }))
        << "the settings glyph is not lit (" << lit << " pixels changed)";

    // Each entry shows its section (default settings, the host at 48 kHz).
    struct Section { int index; const char* screenshot; juce::StringArray lines; };
    const Section expected[] = {
        { 0, "41_sliders", { "Continuous Drag", "Drag Sensitivity", "Mouse Configuration", "stepped buttons" } },
        { 1, "42_drawing", { "User Interface Scale", "125%", "200%" } },
        { 2, "43_processing", { "Processing", "Plugin Latency:", "Sample-Rate: 48000 Hz", "Highest quality rendering" } },
        { 3, "44_local_data", { "Local Data Management", "Local Data Export", "Local Data Import" } },
        { 4, "45_updates", { "Product Updates", "Haven't searched for updates yet.", "Automatic Lookups" } },
        { 5, "46_help", { "Documentation and Support", "Report a bug" } },
        { 6, "47_about", { "Solvrin", "Version: 1.4.0", "Format: VST3" } },
    };
    // A section is read until it shows all of `lines` (the dialog paints it
    // after the click); what was read last is returned.
    const auto showSection = [&] (int index, const juce::StringArray& lines, const juce::String& screenshot)
    {
        clickAt (dialog.entry (index));
        juce::String text;
        waitFor ([&] {
            text = textIn (shot (screenshot), dialog.content());
            return std::all_of (lines.begin(), lines.end(), [&] (const juce::String& line) { return text.contains (line); });
        });
        return text;
    };
    for (auto& s : expected)
    {
        const auto text = showSection (s.index, s.lines, s.screenshot);
        for (auto& line : s.lines)
            EXPECT_TRUE (text.contains (line)) << sections[s.index] << " lacks \"" << line << "\":\n" << text;
    }

    // Local Data: "Export Zip" writes the data folder into the zip the chooser names.
    const auto zip = home.home().getChildFile ("backup.zip");
    showSection (3, { "Local Data Export" }, "48_local_data");
    zenityAnswer.replaceWithText (zip.getFullPathName() + "\n");
    clickAt (dialog.body (100, 190 + 11));
    ASSERT_TRUE (dismissAlert ("Local data export complete", "48_exported"));
    ASSERT_TRUE (zip.existsAsFile());
    const auto exported = entriesOf (zip);
    EXPECT_EQ (exported, filesIn (home.dataFolder()));

    // Updates: "Check for updates" asks the service, which knows a newer version.
    showSection (4, { "Product Updates" }, "49_updates");
    const int requestsBefore = updateServer().getRequestCount();
    clickAt (dialog.body (100, 78 + 11));
    ASSERT_TRUE (updateServer().waitForRequests (requestsBefore + 1));
    EXPECT_EQ (updateServer().getRequests()[requestsBefore], "/api/version.php?p=Solvrin");
    juce::String status;
    EXPECT_TRUE (waitFor ([&] {
        status = textIn (shot ("49_update_found"), dialog.content());
        return status.contains ("Please download version 99.0.0");
    })) << status;
    EXPECT_TRUE (status.contains ("A product update is available!")) << status;

    // "Download latest version" opens the product page in the browser.
    clickAt (dialog.body (100, 104 + 11));
    EXPECT_TRUE (waitFor ([&] { return opened.existsAsFile(); })) << "no page opened";
    EXPECT_EQ (opened.loadFileAsString().trim(), "https://www.quillonbraelabs.com/products/solvrin");

    // Daily lookups switched on: the shared preferences change on disk.
    clickAt (dialog.body (60, 160 + 11));
    EXPECT_TRUE (waitFor ([&] { return home.file ("global.conf").loadFileAsString().contains ("<checkForUpdate>yes<"); }))
        << home.file ("global.conf").loadFileAsString();
    ASSERT_NE (filesIn (home.dataFolder()), exported);

    // Local Data: "Import Zip" brings the exported data back.
    showSection (3, { "Local Data Import" }, "50_local_data");
    zenityAnswer.replaceWithText (zip.getFullPathName() + "\n");
    clickAt (dialog.body (100, 280 + 11));
    ASSERT_TRUE (dismissAlert ("Local data import complete", "50_imported"));
    EXPECT_EQ (filesIn (home.dataFolder()), exported);

    // The close button in the title bar closes the dialog.
    clickAt (dialog.closeButton());
    EXPECT_TRUE (Await::noWindow ("Settings"));
    moveTo (hosted->at (150, 200));
    EXPECT_TRUE (waitFor ([&] { return visiblyChangedPixels (closed, shot ("51_settings_closed"), glyphArea) == 0; }))
        << "the settings glyph is still lit";

    // Help mode: the help glyph, then Freq hovered shows its tip, a window of
    // its own beside the knob (to its right: the knob is in the editor's left
    // quarter). The glyph's own tip may show first, under the toolbar.
    const auto before = visibleWindows();
    const auto freq = hosted->at (94, 28 + 174);
    const auto freqValue = param (Index::freq).getValue();
    clickAt (hosted->at (helpGlyph.x, helpGlyph.y));
    moveTo (freq);
    juce::StringArray tips;
    juce::Rectangle<int> tip;
    const auto besideFreq = [&] {
        tips = windowsNotIn (before);
        tip = tips.size() == 1 ? windowGeometry (tips[0]) : juce::Rectangle<int>();
        return tip.getX() > freq.x && tip.getY() < freq.y && tip.getBottom() > freq.y;
    };
    ASSERT_TRUE (waitFor (besideFreq)) << "tip windows: " << tips.joinIntoString (" ") << " at " << tip.toString();
    // Read once the tip has painted its text (it shows as it fades in).
    juce::String text;
    EXPECT_TRUE (waitFor ([&] {
        text = textIn (shot ("52_help_freq"), tip).replace ("\n", " ");
        return text.contains ("Shortcut:");
    })) << text;
    EXPECT_TRUE (text.startsWith ("Frequency ")) << text;
    EXPECT_TRUE (text.contains ("Determines the center frequency where edge reduction is applied.")) << text;
    EXPECT_TRUE (text.contains ("Shortcut: Y / X to adjust")) << text;

    // A click hides the tip, and it shows again while the mouse stays on Freq;
    // the knob under it does not take the click (Ctrl+C after it tells when
    // the editor has handled the click).
    EXPECT_TRUE (hosted->clickEditor (freq));
    EXPECT_TRUE (hosted->keysHandled());
    EXPECT_EQ (param (Index::freq).getValue(), freqValue);
    EXPECT_TRUE (waitFor (besideFreq)) << "no tip after the click on Freq";
    EXPECT_TRUE (soonReads ([&] { return textIn (shot ("53_help_after_click"), tip).upToFirstOccurrenceOf ("\n", false, false); },
                            "Frequency"));

    // The host's title bar clicked: the focus is in the host's part of the
    // same window, which is still the one in use, so tips keep showing: the
    // tip follows the mouse to Depth and back to Freq.
    const auto tipReads = [&] (const juce::String& title, const juce::String& screenshot)
    {
        juce::String read;
        const auto shown = waitFor ([&] {
            tips = windowsNotIn (before);
            tip = tips.size() == 1 ? windowGeometry (tips[0]) : juce::Rectangle<int>();
            return ! tip.isEmpty() && (read = textIn (shot (screenshot), tip)).startsWith (title);
        });
        EXPECT_TRUE (shown) << "awaited the tip of " << title << "; tip windows: " << tips.joinIntoString (" ")
                            << ", reading \"" << read << "\"";
        return shown;
    };
    clickAt (hosted->at (300, -15));
    const auto editorWindow = hosted->editorWindowId();
    EXPECT_TRUE (Await::keysWhere ("the host's part of its window", [&] (const juce::String& focused) {
        return focused != editorWindow && Await::windowTree (Await::windowId (*hosted->window)).contains (focused);
    }));
    moveTo (hosted->at (382, 28 + 173));
    tipReads ("Depth", "53_help_depth_host_focused");
    moveTo (freq);
    EXPECT_TRUE (waitFor (besideFreq)) << "no tip beside Freq after the host's title bar was clicked";
    tipReads ("Frequency", "53_help_freq_host_focused");

    // The help glyph again ends help mode: the glyph goes out as before help
    // mode, no tip is left, and none comes over Freq.
    const auto helpGlyphArea = juce::Rectangle<int> (24, 24).withCentre (hosted->at (helpGlyph.x, helpGlyph.y));
    clickAt (hosted->at (helpGlyph.x, helpGlyph.y));
    moveTo (freq);
    EXPECT_TRUE (waitFor ([&] { return visiblyChangedPixels (closed, shot ("54_help_off"), helpGlyphArea) == 0; }))
        << "the help glyph is still lit";
    EXPECT_TRUE (waitFor ([&] { return windowsNotIn (before).isEmpty(); })) << "tips left: " << windowsNotIn (before).joinIntoString (" ");
}
