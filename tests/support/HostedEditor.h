#pragma once

#include "EditorWindow.h"
#include "HostWindowEvents.h"
#include "PluginHost.h"
#include "support/Await.h"
#include "support/WindowFocusWatch.h"

#include <string>

namespace DesktopSession
{
/** The built plug-in, loaded through our VST3 host, with its editor in a
    desktop window that hears of its X events promptly, as a host's does
    (HostWindowEvents); open once the editor shows; torn down in the order a
    host uses. */
struct HostedEditor
{
    HostedEditor (juce::Point<int> topLeft, const juce::String& title = "Solvrin")
    {
        plugin = PluginHost::load (PluginHost::defaultBundle(), 48000.0, 512, error);
        if (plugin == nullptr)
            return;
        if ((editor = plugin->createEditorIfNeeded()) == nullptr)
        {
            error = "the plug-in made no editor";
            return;
        }

        // The window goes on the desktop at the editor's size, as a host makes
        // its plug-in window: made there first, it would be made at JUCE's
        // least window size (128 x 128) and resized to the editor's before it
        // shows, and on a busy machine JUCE may hear of the first size from
        // the X server after it asked for the second, and shrink the window
        // and the editor in it to 128 x 128 until the second arrives.
        window = std::make_unique<juce::DocumentWindow> (title, juce::Colours::black, 0, false);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (topLeft.x, topLeft.y);
        window->addToDesktop();
        window->setVisible (true);
        if (auto placed = placeAt (topLeft); ! placed)
            error = placed.message();
        else if (auto showing = waitUntilShown(); ! showing)
            error = showing.message();
        else
            shown = true;
    }

    /** Until the window is placed with its content's top-left corner at
        `topLeft` on the screen. A window manager places a new window by a
        rule of its own (openbox puts one where it was asked now and then,
        in the corner other times, over a window already there) and frames
        it; a move asked for once it is placed is honoured, and JUCE then
        knows the frame, so the content goes where it is asked. */
    ::testing::AssertionResult placeAt (juce::Point<int> topLeft)
    {
        juce::Rectangle<int> client;
        if (auto where = Await::placed (*window, &client); ! where || client.getPosition() == topLeft)
            return where;
        window->setTopLeftPosition (topLeft);
        if (auto where = Await::placed (*window, &client); ! where)
            return where;
        if (client.getPosition() != topLeft)
            return ::testing::AssertionFailure() << "the window manager put the window's content at "
                                                 << client.getPosition().toString() << ", asked to go to "
                                                 << topLeft.toString();
        return ::testing::AssertionSuccess();
    }

    /** Until the window is placed (Await::placed) and the plug-in's editor
        shows in it with its start-up curtain lifted (EditorWindow::showsEditor),
        so clicks reach the controls. */
    ::testing::AssertionResult waitUntilShown()
    {
        juce::Rectangle<int> client;
        if (auto where = Await::placed (*window, &client); ! where)
            return where;
        const auto inWindow = window->getLocalArea (editor, editor->getLocalBounds());
        editorOnScreen = inWindow + client.getPosition();
        juce::String seen;
        return Await::until (
            "the plug-in's editor showing with its curtain lifted",
            [&] { return EditorWindow::showsEditor (EditorWindow::capture (*window), inWindow, &seen); },
            [&] { return seen; });
    }

    /** The plug-in's own X window of the editor (decimal, as xdotool prints
        it): the innermost window of the host's window with the editor's size
        (the host's embedding window around it has the same size). */
    juce::String editorWindowId() const
    {
        const auto host = juce::String ((juce::int64) (juce::pointer_sized_int) window->getWindowHandle());
        const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + "+";
        juce::String id;
        int depth = -1;
        for (auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-tree", "-id", host })))
        {
            const auto indent = line.length() - line.trimStart().length();
            if (line.trimStart().startsWith ("0x") && line.contains (": (") && line.contains (size) && indent > depth)
            {
                depth = indent;
                id = juce::String (line.trimStart().upToFirstOccurrenceOf (" ", false, false).getHexValue64());
            }
        }
        return id;
    }

    /** Until the keys go to the editor: to its own window, or to a pop-up
        menu of its that took them (JUCE names its menu windows "menu"). The
        window manager is done answering a click by focusing the host's window
        first (Await::keysWhere): JUCE takes the keys for the editor's window
        it clicked, and while a menu of the editor is up the editor takes them
        back from the host's window. */
    ::testing::AssertionResult keysInEditor()
    {
        const auto own = editorWindowId();
        return Await::keysWhere ("the editor's own window " + own + " or its menu",
                                 [&] (const juce::String& focused)
                                 { return own.isNotEmpty() && (focused == own || findWindows ("menu").contains (focused)); });
    }

    /** Until the keys go back to our host's own window: to it or a window
        inside it, not the editor's window (after a click on the editor, when
        nothing in it has a use for the keys). */
    ::testing::AssertionResult keysWithTheHost()
    {
        const auto own = editorWindowId();
        const auto host = juce::String ((juce::int64) (juce::pointer_sized_int) window->getWindowHandle());
        return Await::keysWhere ("our host's window " + host,
                                 [&] (const juce::String& focused)
                                 { return focused != own && Await::windowTree (host).contains (focused); });
    }

    /** Clicks `p` of the screen (a place of the editor) and waits until the
        editor has handled the click: JUCE takes the X keyboard focus for the
        editor's window with every click on it, so the window hears the focus
        come in. */
    ::testing::AssertionResult clickEditor (juce::Point<int> p, int button = 1)
    {
        const auto own = editorWindowId();
        WindowFocusWatch watch ((unsigned long) own.getLargeIntValue());
        clickAt (p, button);
        return Await::until ("the X focus coming to the editor's window " + own + " for the click",
                             [&] { return watch.cameIn(); },
                             [&] { return Await::keyboardFocus() + "; under the pointer "
                                          + run ({ "xdotool", "getmouselocation" }).trim()
                                          + "; the host's window " + run ({ "xwininfo", "-tree", "-id",
                                                juce::String ((juce::int64) (juce::pointer_sized_int) window->getWindowHandle()) }); });
    }

    /** Clicks `p` of the screen (a place of the editor) and waits until the
        keys go to the editor (keysInEditor): something in it has a use for
        them (keyboard control on, a menu the click opened). */
    ::testing::AssertionResult clickForKeys (juce::Point<int> p, int button = 1)
    {
        if (auto handled = clickEditor (p, button); ! handled)
            return handled;
        return keysInEditor();
    }

    /** Clicks `p` of the screen (a place of the editor) and waits until the
        editor has handed the keys back to our host's window (keysWithTheHost):
        nothing in it has a use for them. */
    ::testing::AssertionResult clickKeysBackToTheHost (juce::Point<int> p, int button = 1)
    {
        if (auto handled = clickEditor (p, button); ! handled)
            return handled;
        return keysWithTheHost();
    }

    /** Until the editor has handled every key sent to it so far, for a check
        that keys did nothing: a marker put on the clipboard, then Ctrl+C,
        which copies the editor's state whether or not its shortcuts are on,
        and the copy awaited on the clipboard. */
    ::testing::AssertionResult keysHandled()
    {
        const juce::String marker ("the keys sent so far");
        if (! setClipboardText (marker))
            return ::testing::AssertionFailure() << "awaited the clipboard to hold \"" << marker << "\"; it holds "
                                                 << Await::describe (clipboardText().substring (0, 40));
        key ("ctrl+c");
        juce::String seen;
        return Await::until (
            "the editor's state copied to the clipboard by Ctrl+C",
            [&] { return (seen = clipboardText()).startsWith ("<Solvrin"); },
            [&] { return Await::describe (seen.substring (0, 40)); });
    }

    /** Closes the plug-in's view and deletes its editor, as a host that
        closes a plug-in window for good; the host's window stays. */
    void closeEditor()
    {
        if (window != nullptr)
            window->clearContentComponent();
        if (plugin != nullptr && editor != nullptr)
            plugin->editorBeingDeleted (editor);
        if (editor != nullptr)
            HostWindowEvents::settle();
        delete editor;
        editor = nullptr;
    }

    /** A new editor of the plug-in in the host's window, once it shows there. */
    ::testing::AssertionResult reopenEditor()
    {
        if ((editor = plugin->createEditorIfNeeded()) == nullptr)
            return ::testing::AssertionFailure() << "the plug-in made no editor";
        window->setContentNonOwned (editor, true);
        return waitUntilShown();
    }

    ~HostedEditor()
    {
        closeEditor();
        window.reset();
        plugin.reset();
    }

    bool isOpen() const { return shown; }

    /** A point of the editor, in screen coordinates. */
    juce::Point<int> at (int x, int y) const { return editorOnScreen.getPosition() + juce::Point<int> (x, y); }

    /** Where the editor is on the screen, at its present size. */
    juce::Rectangle<int> screenBounds() const { return editor->getLocalBounds() + editorOnScreen.getPosition(); }

    juce::AudioProcessorParameter& param (int index) const { return *plugin->getParameters()[index]; }

    HostWindowEvents events;
    juce::String error;
    bool shown = false;
    juce::Rectangle<int> editorOnScreen;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (HostedEditor)
};

/** The Shortcuts dialog, opened from the panel's context menu. */
struct ShortcutsDialog
{
    juce::String title;             ///< the dialog window's title
    juce::Rectangle<int> window;    ///< the whole window, title bar included
    juce::Rectangle<int> content;   ///< its content: the bottom 350 pixels
    juce::Rectangle<int> activeSlot; ///< the key slot of Active
    juce::Image opened;             ///< the screen once the dialog painted

    /** Right click at `panel`, "Shortcuts..." (the menu's first entry), then
        waits for the dialog placed and painted; the screen goes to `shots`
        as `shotName`. */
    ::testing::AssertionResult open (juce::Point<int> panel, const juce::File& shots, const juce::String& shotName)
    {
        clickAt (panel, 3);
        if (!Await::menu())
            return ::testing::AssertionFailure() << "no menu after a right click on the panel";
        clickAt (panel + juce::Point<int> (30, 10));
        if (!Await::placedWindow ("Shortcuts", &title, &window))
            return ::testing::AssertionFailure() << "no Shortcuts dialog placed";

        content = window.withTrimmedTop (window.getHeight() - 350);
        activeSlot = juce::Rectangle<int> (185, 60, 30, 24) + content.getPosition();
        return Await::screen ("the Shortcuts dialog painted", shots, shotName,
                              [&] (const juce::Image& shot, juce::String& seen)
                              {
                                  opened = shot;
                                  // Light grey text on the dark panel once painted.
                                  const auto most = Await::brightest (shot, content);
                                  seen = "its brightest pixel at " + juce::String (most, 2);
                                  return most > 0.6f;
                              });
    }
};

/** A live parameter as the plug-in stores it in its state (attribute of the
    state element): hold and toggle keys change parameters without telling the
    host, so the host's own parameter view does not show them. */
inline juce::String stateValue (juce::AudioPluginInstance& plugin, const juce::String& internalName)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);

    // The host keeps the plug-in's component state base64-encoded in its own document.
    juce::String text;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock inner;
            inner.fromBase64Encoding (component->getAllSubText());
            // Binary headers around the XML text: look for it byte by byte.
            const std::string bytes (static_cast<const char*> (inner.getData()), inner.getSize());
            const auto start = bytes.find ("<Solvrin");
            if (start != std::string::npos)
                text = juce::String (bytes.substr (start, bytes.find ('>', start) - start));
        }
    }
    const auto element = text.fromFirstOccurrenceOf ("<Solvrin", false, false).upToFirstOccurrenceOf (">", false, false);
    return element.fromFirstOccurrenceOf (internalName + "=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}
} // namespace DesktopSession
