// Checks every embedded SVG against the rules that keep it drawing correctly
// through JUCE 7's SVG parser and recolouring correctly in every theme.

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>

namespace
{
// What one SVG must look like: its canvas size in design units and the palette colours its text
// must contain. A palette colour left out of the set must not occur in that file at all.
struct Artwork
{
    int width, height;
    std::set<juce::String> boundColours; // exactly the literals a theme replaces in this file
};

// These named sets are copied into the table while the program starts, and namespace-scope objects
// of one source file are built in the order written, so they must stay above it.
const std::set<juce::String> none {};
const std::set<juce::String> redDark { "#731a08" }, red { "#be2f14" };
const std::set<juce::String> collar { "#f0f", "#ff00fe" }, singleScale { "#f0f" };

// Two tests read a row with at(), which throws for an unknown name, so a new SVG needs its row
// here before they can get through it.
const std::map<juce::String, Artwork> artwork {
    { "layer_1_bg.svg", { 1088, 534, none } },
    { "bd_logo.svg", { 31, 38, none } },

    { "button_lr_bg_0.svg", { 72, 72, none } }, { "button_lr_out_1.svg", { 72, 72, none } },
    { "button_lr_off_2.svg", { 72, 72, redDark } }, { "button_lr_on_3.svg", { 72, 72, red } },
    { "button_rect_big_bg_0.svg", { 110, 110, none } }, { "button_rect_big_out_1.svg", { 110, 110, none } },
    { "button_rect_big_off_2.svg", { 110, 110, redDark } }, { "button_rect_big_on_3.svg", { 110, 110, red } },
    { "button_round_med_bg_0.svg", { 72, 72, none } }, { "button_round_med_out_1.svg", { 72, 72, none } },
    { "button_round_med_off_2.svg", { 72, 72, redDark } }, { "button_round_med_on_3.svg", { 72, 72, red } },
    { "button_round_small_bg_0.svg", { 52, 52, none } }, { "button_round_small_out_1.svg", { 52, 52, none } },
    { "button_round_small_off_2.svg", { 52, 52, redDark } }, { "button_round_small_on_3.svg", { 52, 52, red } },

    { "button_ms_bg_0.svg", { 72, 72, none } }, { "button_ms_out_1.svg", { 72, 72, none } },
    { "button_ms_off_2.svg", { 72, 72, { "#1e3e5c", "#54116a" } } },
    { "button_ms_on_3.svg", { 72, 72, { "#4887c6", "#a027c6" } } },
    { "button_ms_m_on_3.svg", { 72, 72, { "#4887c6", "#54116a" } } },
    { "button_ms_s_on_3.svg", { 72, 72, { "#1e3e5c", "#a027c6" } } },

    // Both toolbar stacks bind the toolbar slots, but only the lit glyph is drawn in the bound colour.
    { "delta_toolbar_off.svg", { 48, 44, none } }, { "delta_toolbar_on.svg", { 48, 44, { "#b6811f" } } },
    { "theme_toolbar_off.svg", { 48, 44, none } }, { "theme_toolbar_on.svg", { 48, 44, { "#b6811f" } } },
    { "oversampling_toolbar_off.svg", { 48, 44, none } }, { "oversampling_toolbar_on.svg", { 48, 44, { "#b6811f" } } },
    { "sidechain_toolbar_off.svg", { 48, 44, none } }, { "sidechain_toolbar_on.svg", { 48, 44, { "#b6811f" } } },

    { "knob_big_0.svg", { 200, 200, { "#f0f", "#ff00fe", "#fe00fe" } } },
    { "knob_big_ring_1.svg", { 200, 200, collar } },
    { "knob_big_bg_2.svg", { 200, 200, none } }, { "knob_big_top_3.svg", { 200, 200, none } },
    { "knob_medium_0.svg", { 124, 124, singleScale } },
    { "knob_medium_ring_1.svg", { 124, 124, collar } },
    { "knob_medium_bg_2.svg", { 124, 124, none } }, { "knob_medium_top_3.svg", { 124, 124, none } },
    { "knob_small_7_270_0.svg", { 78, 78, singleScale } }, { "knob_small_11_270_0.svg", { 78, 78, singleScale } },
    { "knob_small_ring_1.svg", { 78, 78, collar } },
    { "knob_small_bg_2.svg", { 78, 78, none } }, { "knob_small_top_3.svg", { 78, 78, none } },
};

// Every colour that some layer binds to a theme slot, in the forms the
// replacement finds: none may appear where it is not meant to be replaced.
const char* const palette[] = { "#f0f",    "#ff00ff", "#ff00fe", "#fe00fe", "#fe01fe", "#be2f14", "#731a08",
                                "#4887c6", "#1e3e5c", "#a027c6", "#54116a", "#b6811f", "#6d4c0e" };

struct Svg
{
    juce::String file, text;
};

// Collects the SVGs by walking the resource list and testing the original file name, since
// identifiers end in _svg rather than .svg. The suffix test is case-sensitive. A fresh vector is
// built on each call, so the tests share nothing.
std::vector<Svg> embeddedSvgs()
{
    std::vector<Svg> result;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);
        if (! file.endsWith (".svg"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        result.push_back ({ file, juce::String::fromUTF8 (data, size) });
    }
    return result;
}

// Calls fn on an element before its children, depth first. The callable is passed on as an lvalue,
// so one lambda and its captured state serve the whole tree.
template <typename Fn>
void forEachElement (const juce::XmlElement& e, Fn&& fn)
{
    fn (e);
    for (auto* child : e.getChildIterator())
        forEachElement (*child, fn);
}

// Counts how often a piece of text occurs, restarting one character after each hit. In fill="#f0f"
// stroke="#f0f" the hits are at 6 and 20, the search from 21 gives -1, and the result is 2.
int countOf (const juce::String& text, const juce::String& what)
{
    int n = 0;
    for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
        ++n;
    return n;
}

bool isHexDigit (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
}
} // namespace

// The count and the row lookup work together: 45 embedded files with distinct names, each found in
// a table of 45 rows, leave no row without a file.
TEST (ArtworkLint, EverySvgOfTheTableIsChecked)
{
    const auto svgs = embeddedSvgs();
    EXPECT_EQ (svgs.size(), 45u);
    for (auto& svg : svgs)
        EXPECT_EQ (artwork.count (svg.file), 1u) << svg.file;
}

TEST (ArtworkLint, RootCanvasMatchesTheDesignSizeAndAllGeometryStaysInside)
{
    for (auto& svg : embeddedSvgs())
    {
        SCOPED_TRACE (svg.file);
        const auto& expected = artwork.at (svg.file);
        const auto w = juce::String (expected.width), h = juce::String (expected.height);

        const auto xml = juce::parseXML (svg.text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("xmlns"), "http://www.w3.org/2000/svg");
        EXPECT_EQ (xml->getStringAttribute ("width"), w);
        EXPECT_EQ (xml->getStringAttribute ("height"), h);
        // Compared as text, so a 72 by 72 file needs exactly 0 0 72 72; the same numbers separated
        // by commas would fail.
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 " + w + " " + h);
        EXPECT_FALSE (xml->hasAttribute ("transform"));

        // The invisible canvas rect comes first: JUCE 7 fits the union of what is drawn.
        const auto* first = xml->getFirstChildElement();
        ASSERT_NE (first, nullptr);
        EXPECT_TRUE (first->hasTagName ("rect"));
        EXPECT_EQ (first->getStringAttribute ("x"), "0");
        EXPECT_EQ (first->getStringAttribute ("y"), "0");
        EXPECT_EQ (first->getStringAttribute ("width"), w);
        EXPECT_EQ (first->getStringAttribute ("height"), h);
        EXPECT_EQ (first->getStringAttribute ("fill"), "none");

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // The canvas rect already spans the full size, so the union can only grow. A shape
        // reaching 72.5 in a file 72 wide moves the right edge by 0.5, far over the tolerance left
        // for float rounding.
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getRight(), (float) expected.width, 0.01f) << "something is drawn beyond the canvas";
        EXPECT_NEAR (bounds.getBottom(), (float) expected.height, 0.01f) << "something is drawn beyond the canvas";
    }
}

// Compares two counts for a colour, one from the raw text and one from parsed attributes. They
// agree only if the occurrences are whole attribute values; one inside a style rule or a longer
// literal such as #f0f0f0 raises the text count alone.
TEST (ArtworkLint, EachLayerHoldsExactlyItsBoundColoursAsAttributes)
{
    for (auto& svg : embeddedSvgs())
    {
        SCOPED_TRACE (svg.file);
        const auto xml = juce::parseXML (svg.text);
        ASSERT_NE (xml, nullptr);

        std::map<juce::String, int> asAttribute;
        forEachElement (*xml, [&] (const juce::XmlElement& e) {
            for (const auto* name : { "fill", "stroke", "stop-color" })
                if (e.hasAttribute (name))
                    ++asAttribute[e.getStringAttribute (name)];
        });

        std::set<juce::String> found;
        for (const auto* colour : palette)
        {
            const auto n = countOf (svg.text, colour);
            if (n == 0)
                continue;
            found.insert (colour);
            EXPECT_EQ (asAttribute[colour], n) << colour << " appears outside fill, stroke or stop-color";

            // The replacement also looks for the upper-case ARGB form.
            const auto argb = "FF" + juce::String (colour).substring (1).toUpperCase();
            // For #be2f14 the text sought is FFBE2F14: the hash is dropped, the rest is
            // upper-cased and an opaque alpha goes in front.
            EXPECT_FALSE (svg.text.contains (argb)) << argb;
        }
        // Set equality works both ways: a bound colour that has gone from the file fails, and so
        // does a palette colour that slipped in. Colours outside the palette are not judged here.
        EXPECT_EQ (found, artwork.at (svg.file).boundColours);
    }
}

TEST (ArtworkLint, ColoursAreLowerCaseThreeOrSixDigitForms)
{
    for (auto& svg : embeddedSvgs())
    {
        SCOPED_TRACE (svg.file);
        const auto& t = svg.text;
        for (int i = t.indexOfChar ('#'); i >= 0; i = t.indexOfChar (i + 1, '#'))
        {
            int end = i + 1;
            while (end < t.length() && isHexDigit (t[end]))
                ++end;
            const auto digits = t.substring (i + 1, end);
            // An id that starts with a digit or a to f would be taken for a colour: #c1 gives two
            // digits and fails the length check, so gradient ids need another first letter.
            if (digits.isEmpty())
                continue; // a reference such as url(#g3)

            EXPECT_TRUE (digits.length() == 3 || digits.length() == 6) << "#" << digits;
            EXPECT_EQ (digits, digits.toLowerCase()) << "#" << digits;
            if (digits.startsWith ("f0f"))
            {
                // A text search for #f0f also hits the start of #f0f5aa, so replacing the marker
                // would damage that colour. #ff00ff is unaffected because its digits start with
                // ff0.
                EXPECT_EQ (digits, "f0f") << "a short marker form followed by more digits";
            }
        }
    }
}

TEST (ArtworkLint, UsesNothingJuceSevenDrawsWrongly)
{
    const std::set<juce::String> bannedElements { "filter", "mask", "pattern", "marker", "symbol", "text", "image" };

    for (auto& svg : embeddedSvgs())
    {
        SCOPED_TRACE (svg.file);
        EXPECT_FALSE (svg.text.containsIgnoreCase ("<!DOCTYPE"));
        const auto xml = juce::parseXML (svg.text);
        ASSERT_NE (xml, nullptr);

        forEachElement (*xml, [&] (const juce::XmlElement& e) {
            const auto tag = e.getTagName();
            EXPECT_EQ (bannedElements.count (tag), 0u) << "<" << tag << ">";
            // Barring style keeps colours in plain attributes, where the bound-colour test counts
            // them.
            for (const auto* attribute : { "fx", "fy", "spreadMethod", "href", "style" })
                EXPECT_FALSE (e.hasAttribute (attribute)) << tag << " " << attribute;

            if (tag == "radialGradient" || tag == "linearGradient")
            {
                // SVG's default is objectBoundingBox and a missing attribute reads as empty, so
                // the units must be stated on the gradient itself.
                EXPECT_EQ (e.getStringAttribute ("gradientUnits"), "userSpaceOnUse") << tag;
            }

            // Opacity belongs on the shapes themselves, not on groups.
            for (const auto* attribute : { "opacity", "fill-opacity", "stroke-opacity" })
            {
                if (e.hasAttribute (attribute))
                {
                    EXPECT_EQ (e.getNumChildElements(), 0) << tag << " " << attribute;
                }
            }

            const auto stroke = e.getStringAttribute ("stroke");
            if (stroke.isNotEmpty() && stroke != "none")
            {
                // A missing width counts as 1, SVG's own default, and fails. The width is read
                // from the element that sets the stroke, so one inherited from a group does not
                // count.
                EXPECT_GE (e.getDoubleAttribute ("stroke-width", 1.0), 2.0) << "hairline stroke on " << tag;
            }
        });
    }
}
