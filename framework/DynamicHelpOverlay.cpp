#include "DynamicHelpOverlay.h"

#include "BinaryData.h"
#include "FontManager.h"
// The depth walk reads text exactly as JUCE 7.0.5's JSON parser does.
#include "JuceInternals.h"
#include "OutsideText.h"
#include "OverlayMessageBoxes.h"
#include "ParamList.h"
#include "QuillonBraeLabsProcessor.h"
#include "ScopedXErrorTrap.h"

#include <cmath>
#include <vector>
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

/** How JUCE's JSON parser would end on a text, found without recursing. */
enum class JsonWalk
{
    withinDepth,  ///< it returns, or stops at a syntax error, no deeper than the limit
    tooDeep,      ///< it would nest deeper than the limit
    readsPastEnd  ///< a '-' at the very end: the parser reads its "first digit" past the text
};

/** Reads text exactly as juce::JSON::parse (text, result) does (juce_JSON.cpp:
    parseObjectOrArray, parseAny, parseString, parseNumber, parseObject,
    parseArray), with an explicit stack in place of the parser's recursion.
    Every character the parser consumes is consumed here the same way, so a
    bracket counts exactly when the parser would open a container on it: both
    quote kinds open strings where a value may start, only the double quote
    where a key is expected, escapes hide the next character (\u four more),
    and the character after a minus sign is taken as a digit whatever it is.
    Wherever the parser would throw, the walk ends: the parser goes no deeper. */
JsonWalk walkJson (juce::String::CharPointerType p, int maxDepth)
{
    using Char = juce::juce_wchar;
    std::vector<Char> open; // '[' or '{' per level
    open.reserve ((size_t) maxDepth + 1);

    const auto skipWhitespace = [&p] { p = p.findEndOfWhitespace(); };
    const auto matchIf = [&p] (char c)
    {
        if (*p != (Char) c)
            return false;
        ++p;
        return true;
    };
    const auto matchString = [&matchIf] (const char* t)
    {
        while (*t != 0)
            if (!matchIf (*t++))
                return false;
        return true;
    };

    // parseString: false where the parser throws; nonEmpty tells whether it read anything.
    const auto readString = [&p] (Char quote, bool& nonEmpty)
    {
        nonEmpty = false;
        for (;;)
        {
            auto c = p.getAndAdvance();
            if (c == quote)
                return true;

            if (c == '\\')
            {
                c = p.getAndAdvance();
                if (c == 'u')
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
                        if (digit < 0)
                            return false;
                        c = (Char) ((c << 4) + (Char) digit);
                    }
                }
            }

            if (c == 0)
                return false;
            nonEmpty = true;
        }
    };

    enum class Next
    {
        value,       // parseAny
        afterValue,  // back in the container that asked for the value
        arrayStart,  // parseArray's loop head
        objectStart  // parseObject's loop head
    };

    const auto openContainer = [&open, maxDepth] (Char kind)
    {
        open.push_back (kind);
        return (int) open.size() <= maxDepth;
    };

    // parseObjectOrArray
    skipWhitespace();
    const auto first = *p;
    if (first != '{' && first != '[')
        return JsonWalk::withinDepth;
    ++p;
    if (!openContainer (first))
        return JsonWalk::tooDeep;
    auto next = first == '{' ? Next::objectStart : Next::arrayStart;

    for (;;)
    {
        switch (next)
        {
        case Next::value:
        {
            skipWhitespace();
            const auto start = p;
            const auto c = p.getAndAdvance();
            bool nonEmpty = false;

            if (c == '{' || c == '[')
            {
                if (!openContainer (c))
                    return JsonWalk::tooDeep;
                next = c == '{' ? Next::objectStart : Next::arrayStart;
                break;
            }
            if (c == '"' || c == '\'')
            {
                if (!readString (c, nonEmpty))
                    return JsonWalk::withinDepth;
                next = Next::afterValue;
                break;
            }
            if (c == 't' || c == 'f' || c == 'n')
            {
                if (!matchString (c == 't' ? "rue" : c == 'f' ? "alse" : "ull"))
                    return JsonWalk::withinDepth;
                next = Next::afterValue;
                break;
            }
            if (c == '-')
                skipWhitespace();
            else if (c >= '0' && c <= '9')
                p = start;
            else
                return JsonWalk::withinDepth;

            // parseNumber: its first character is taken unseen.
            const auto numberStart = p;
            if (p.getAndAdvance() == 0)
                return JsonWalk::readsPastEnd;

            for (;;)
            {
                const auto last = p;
                const auto d = p.getAndAdvance();
                if (d >= '0' && d <= '9')
                    continue;
                if (d == 'e' || d == 'E' || d == '.')
                {
                    p = numberStart;
                    juce::CharacterFunctions::readDoubleValue (p);
                    break;
                }
                if (juce::CharacterFunctions::isWhitespace (d) || d == ',' || d == '}' || d == ']' || d == 0)
                {
                    p = last;
                    break;
                }
                return JsonWalk::withinDepth;
            }
            next = Next::afterValue;
            break;
        }

        case Next::afterValue:
            if (open.empty())
                return JsonWalk::withinDepth; // the parser reads nothing after the document
            skipWhitespace();
            if (matchIf (','))
            {
                next = open.back() == '[' ? Next::arrayStart : Next::objectStart;
            }
            else if (matchIf (open.back() == '[' ? ']' : '}'))
            {
                open.pop_back();
                next = Next::afterValue;
            }
            else
            {
                return JsonWalk::withinDepth;
            }
            break;

        case Next::arrayStart:
            skipWhitespace();
            if (matchIf (']'))
            {
                open.pop_back();
                next = Next::afterValue;
            }
            else if (p.isEmpty())
            {
                return JsonWalk::withinDepth;
            }
            else
            {
                next = Next::value;
            }
            break;

        case Next::objectStart:
        {
            skipWhitespace();
            const auto c = p.getAndAdvance();
            if (c == '}')
            {
                open.pop_back();
                next = Next::afterValue;
                break;
            }
            bool nonEmpty = false;
            if (c != '"' || !readString ('"', nonEmpty) || !nonEmpty)
                return JsonWalk::withinDepth;
            skipWhitespace();
            if (p.getAndAdvance() != ':')
                return JsonWalk::withinDepth;
            next = Next::value;
            break;
        }
        }
    }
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
    // reading the text as the parser will.
    switch (walkJson (text.getCharPointer(), maxJsonDepth))
    {
    case JsonWalk::tooDeep:
        return juce::Result::fail ("The help file is nested deeper than " + juce::String (maxJsonDepth) + " levels.");
    case JsonWalk::readsPastEnd:
        return juce::Result::fail ("The help file ends inside a number.");
    case JsonWalk::withinDepth:
        break;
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
