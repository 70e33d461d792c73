#include "DynamicHelpOverlay.h"

#include "BinaryData.h"
#include "FontManager.h"
#include "OutsideText.h"
#include "OverlayMessageBoxes.h"
#include "ParamList.h"
#include "QuillonBraeLabsProcessor.h"
#include "ScopedXErrorTrap.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
int roundHalfUp (float x)
{
    return (int) std::floor (x + 0.5f);
}

juce::String embeddedText (const char* name)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (name, size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size);
    return {};
}

/** The entry for id in a JSON source: its "help" member's member named id,
    when both are objects. */
const juce::DynamicObject* jsonEntry (const juce::var& source, const juce::String& id)
{
    if (auto* root = source.getDynamicObject())
        if (auto* help = root->getProperty ("help").getDynamicObject())
            return help->getProperty (id).getDynamicObject();
    return nullptr;
}
} // namespace

//==============================================================================
DynamicHelpOverlay::DynamicHelpOverlay() : tip (*this)
{
    helpXml = juce::parseXML (embeddedText ("help_xml"));
    defaultHelpXml = juce::parseXML (embeddedText ("defaultHelp_xml"));

    setInterceptsMouseClicks (false, false);
    setBufferedToImage (false);
    setOpaque (false);

    // The embedded documents are ours: a parse error just leaves a source empty.
    juce::JSON::parse (embeddedText ("help_json"), helpJson);
    if (const auto text = embeddedText ("defaultHelp_json"); text.isNotEmpty())
        juce::JSON::parse (text, defaultHelpJson);

    if (const auto file = getUserHelpFile(); file.exists())
    {
        const auto parsed = parseUserHelpFile (file, userHelpJson);
        if (parsed.failed())
        {
            userHelpJson = juce::var();
            OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                           .withIconType (juce::MessageBoxIconType::NoIcon)
                                           .withTitle ("Help.json Error")
                                           .withMessage (parsed.getErrorMessage())
                                           .withButton ("Ok")
                                           .withAssociatedComponent (this));
        }
    }

    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                      | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);
    applyTipFont();
    startTimer (100);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
    tip.removeFromDesktop();
}

//==============================================================================
juce::File DynamicHelpOverlay::getUserHelpFile()
{
    return juce::File (ParamList::getConfigFileFullPath (juce::String (QuillonBraeLabsAudioProcessor::PRODUCT_NAME)
                                                         + "_help.json"));
}

juce::Result DynamicHelpOverlay::parseUserHelpFile (const juce::File& file, juce::var& result)
{
    // stat follows a link to the file the user meant; a pipe or a device
    // would block the message thread on reading.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return juce::Result::fail (file.getFileName() + " is not a regular file.");

    if ((juce::int64) info.st_size > maxUserHelpBytes)
        return juce::Result::fail (file.getFileName() + " is larger than " + juce::String (maxUserHelpBytes / 1024)
                                   + " KiB.");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail (file.getFileName() + " cannot be read.");

    // Read no more than the limit even if the file grew after the check.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxUserHelpBytes + 1);
    if ((juce::int64) bytes.getSize() > maxUserHelpBytes)
        return juce::Result::fail (file.getFileName() + " is larger than " + juce::String (maxUserHelpBytes / 1024)
                                   + " KiB.");

    auto* start = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();

    // A UTF-8 byte-order mark is allowed; anything else must be valid UTF-8.
    if (size >= 3 && (juce::uint8) start[0] == 0xef && (juce::uint8) start[1] == 0xbb && (juce::uint8) start[2] == 0xbf)
    {
        start += 3;
        size -= 3;
    }

    const auto text = OutsideText::decode (start, (size_t) size);
    if (!text)
        return juce::Result::fail (file.getFileName() + " is not UTF-8 text.");

    return parseUserHelpText (*text, result);
}

juce::Result DynamicHelpOverlay::parseUserHelpText (const juce::String& text, juce::var& result)
{
    if ((juce::int64) text.getNumBytesAsUTF8() > maxUserHelpBytes)
        return juce::Result::fail ("The help file is larger than " + juce::String (maxUserHelpBytes / 1024) + " KiB.");

    // JUCE's parser recurses once per nesting level: measure the depth first,
    // outside strings (whose escapes may hide quotes).
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonDepth)
                return juce::Result::fail ("The help file is nested deeper than " + juce::String (maxJsonDepth)
                                           + " levels.");
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    result = juce::var();
    return juce::JSON::parse (text, result);
}

//==============================================================================
void DynamicHelpOverlay::addHelpArea (juce::Rectangle<int> area, const juce::String& helpId, int position, int spare)
{
    helpAreas.add ({ area, helpId, position, spare });
}

void DynamicHelpOverlay::clearHelpAreas()
{
    helpAreas.clear();
}

int DynamicHelpOverlay::getHelpAreaIndexBelowCursor (juce::Point<int> p) const
{
    for (int i = 0; i < helpAreas.size(); ++i)
        if (helpAreas.getReference (i).area.contains (p))
            return i;
    return -1;
}

bool DynamicHelpOverlay::findHelp (const juce::String& id, juce::String& title, juce::String& text) const
{
    title.clear();
    text.clear();

    auto fromXml = [&] (const juce::XmlElement* root, bool allText)
    {
        if (root == nullptr)
            return;

        if (auto* entry = root->getChildByName (id))
        {
            text.clear();
            if (auto* content = entry->getFirstChildElement())
                text = allText ? content->getAllSubText() : content->getText();
            title = entry->getStringAttribute ("title", "Warning: Missing headline");
        }
    };

    fromXml (helpXml.get(), true);
    fromXml (defaultHelpXml.get(), false);

    for (auto* source : { &helpJson, &defaultHelpJson, &userHelpJson })
    {
        if (auto* entry = jsonEntry (*source, id))
        {
            title = entry->hasProperty ("title") ? entry->getProperty ("title").toString() : juce::String ("Error: title");
            text = entry->hasProperty ("description") ? entry->getProperty ("description").toString()
                                                      : juce::String ("Error: description");
        }
    }

    return title.isNotEmpty();
}

void DynamicHelpOverlay::showHelpItem()
{
    const auto area = juce::isPositiveAndBelow (currentAreaIndex, helpAreas.size())
                          ? helpAreas.getReference (currentAreaIndex)
                          : HelpArea {};

    if (area.helpId.isEmpty())
        return;

    juce::String title, text;
    if (!findHelp (area.helpId, title, text))
        return;

    tip.position = area.position;
    tip.targetArea = localAreaToGlobal (area.area);
    tip.title = title;
    tip.textEditor.setText (text, true);

    const int w = juce::jmax (0, roundHalfUp ((float) (tip.maxWidth - 18) * tip.scale));
    tip.textEditor.setBounds (0, 0, w, 10);
    tip.textEditor.setBounds (0, 0, w, tip.textEditor.getTextHeight() + 2);
    tip.textEditor.setScrollbarsShown (false);

    tip.updateWindowBounds();

    tip.setAlpha (title == "*BLIND*" ? 0.0f : 1.0f);
    tip.setVisible (true);
    tip.textEditor.setVisible (true);
    tip.repaint();
}

void DynamicHelpOverlay::hideTip()
{
    tip.setVisible (false);
}

//==============================================================================
void DynamicHelpOverlay::tick (const TickInput& in)
{
    if (!in.focused)
    {
        hideTip();
        currentAreaIndex = -1;
        shownAreaIndex = -1;
        dwellTicks = 0;
        return;
    }

    const bool mouseActive = in.clickCount != lastClickCount || in.wheelCount != lastWheelCount;
    lastClickCount = in.clickCount;
    lastWheelCount = in.wheelCount;

    tip.updateWindowBounds();

    if (mouseActive)
        hideTip();

    if (in.mouse != lastMousePosition)
    {
        lastMousePosition = in.mouse;
        const int index = getHelpAreaIndexBelowCursor (in.mouse);

        if (index != currentAreaIndex)
        {
            if (index < 0 || in.dragging)
            {
                hideTip();
                currentAreaIndex = -1;
                shownAreaIndex = -1;
                tip.screenOffset = {};
                ++idleTicks;
                return;
            }

            currentAreaIndex = index;

            // Moving straight from one tip's area to another switches at once.
            if (shownAreaIndex != -1)
            {
                shownAreaIndex = index;
                showHelpItem();
            }
            else
            {
                dwellTicks = 0;
            }
        }
    }

    if (currentAreaIndex == -1 || currentAreaIndex == shownAreaIndex)
    {
        if (!tip.isVisible())
            ++idleTicks;
        return;
    }

    if (tip.isVisible())
        return;

    if (dwellTicks > 5 || idleTicks <= 2)
    {
        dwellTicks = 0;
        idleTicks = 0;
        shownAreaIndex = currentAreaIndex;
        showHelpItem();
    }
    else
    {
        ++dwellTicks;
    }
}

void DynamicHelpOverlay::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();
    auto* peer = getPeer();

    TickInput in;
    {
        // JUCE's answer walks up from the focused window, which may be another
        // client's and vanish meanwhile.
        const ScopedXErrorTrap trap;
        in.focused = peer != nullptr && peer->isFocused();
    }
    in.clickCount = desktop.getMouseButtonClickCounter();
    in.wheelCount = desktop.getMouseWheelMoveCounter();
    in.mouse = getMouseXYRelative();
    in.dragging = desktop.getMainMouseSource().isDragging();
    tick (in);
}

//==============================================================================
void DynamicHelpOverlay::setScale (float s)
{
    if (s != scale)
    {
        scale = s;
        resized();
        repaint();
    }

    panelLookAndFeel.scale = s;
    tip.scale = s * tipScaleFactor;
    applyTipFont();
}

void DynamicHelpOverlay::applyTipFont()
{
    tip.bubbleLook.scale = tip.scale;
    const auto font = FontManager::getInstance()->getRegularFont ((float) roundHalfUp (15.0f * tip.scale), false);
    tip.textEditor.setFont (font);
    tip.textEditor.applyFontToAllText (font);
    tip.repaint();
}

void DynamicHelpOverlay::resized()
{
    tip.maxWidth = juce::jmin (360, (int) ((float) getWidth() / 2.4f));
    repaint();
    currentAreaIndex = -1;
    shownAreaIndex = -1;
}
