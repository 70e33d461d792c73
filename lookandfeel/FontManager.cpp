/*
 * Keeps ten text faces in one instance built on demand and makes fonts from them. The static
 * functions reach that instance through holder(), which creates it, returns it or deletes it. A
 * font request runs from a font getter through getInstance() to the matching typeface getter, and
 * then to makeFont(), which sets the height. The icon font bypasses the instance and takes its
 * face from FontAwesomeIcons, so asking for it never builds the ten text faces.
 */
#include "FontManager.h"

#include "EmbeddedTypeface.h"
#include "FontAwesomeIcons.h"

#include <BinaryData.h>

FontManager::Holder& FontManager::holder() noexcept
{
    // Never destroyed (see the class's note). It holds nothing on the heap
    // once the last processor has deleted the instance.
    union Storage
    {
        // A union does not construct its members by itself, so the holder has to be started here
        // by name.
        Storage() : value() {}
        // The empty body leaves `value` undestroyed: a union never runs a member's destructor. The
        // holder's lock and pointer therefore stay usable during static destruction.
        ~Storage() {}

        Holder value;
    };

    // A function-local static is initialised once even when several threads arrive together, and
    // it is ready for callers that run during load-time initialisation.
    static Storage storage;
    return storage.value;
}

FontManager* FontManager::getInstance()
{
    return holder().get();
}

FontManager* FontManager::getInstanceWithoutCreating() noexcept
{
    return holder().instance.load();
}

void FontManager::deleteInstance()
{
    holder().deleteInstance();
}

// On the getInstance() path this runs inside the holder's lock, and the pointer is published only
// after the constructor returns, so another thread waits and then sees all ten faces set.
FontManager::FontManager()
{
    // Each face is checked before JUCE sees it; an unusable block yields JUCE's
    // default sans-serif face, so no getter ever returns null.
    extraBold       = EmbeddedTypeface::create (BinaryData::opensansextraboldwebfont_ttf,       BinaryData::opensansextraboldwebfont_ttfSize);
    extraBoldItalic = EmbeddedTypeface::create (BinaryData::opensansextrabolditalicwebfont_ttf, BinaryData::opensansextrabolditalicwebfont_ttfSize);
    bold            = EmbeddedTypeface::create (BinaryData::opensansboldwebfont_ttf,            BinaryData::opensansboldwebfont_ttfSize);
    boldItalic      = EmbeddedTypeface::create (BinaryData::opensansbolditalicwebfont_ttf,      BinaryData::opensansbolditalicwebfont_ttfSize);
    semiBold        = EmbeddedTypeface::create (BinaryData::opensanssemiboldwebfont_ttf,        BinaryData::opensanssemiboldwebfont_ttfSize);
    semiBoldItalic  = EmbeddedTypeface::create (BinaryData::opensanssemibolditalicwebfont_ttf,  BinaryData::opensanssemibolditalicwebfont_ttfSize);
    regular         = EmbeddedTypeface::create (BinaryData::opensansregularwebfont_ttf,         BinaryData::opensansregularwebfont_ttfSize);
    italic          = EmbeddedTypeface::create (BinaryData::opensansitalicwebfont_ttf,          BinaryData::opensansitalicwebfont_ttfSize);
    light           = EmbeddedTypeface::create (BinaryData::opensanslightwebfont_ttf,           BinaryData::opensanslightwebfont_ttfSize);
    lightItalic     = EmbeddedTypeface::create (BinaryData::opensanslightitalicwebfont_ttf,     BinaryData::opensanslightitalicwebfont_ttfSize);
}

FontManager::~FontManager()
{
    // Resets the holder's pointer only if it still refers to this object, so deleting a manager
    // directly leaves no dangling instance, and deleting a stray second one does not disturb the
    // current instance.
    holder().clear (this);

    extraBoldItalic = nullptr;
    extraBold = nullptr;
    boldItalic = nullptr;
    bold = nullptr;
    semiBoldItalic = nullptr;
    semiBold = nullptr;
    italic = nullptr;
    regular = nullptr;
    lightItalic = nullptr;
    light = nullptr;
}

//==============================================================================
juce::Typeface::Ptr FontManager::getLightTypeFace (bool isItalic)     { return isItalic ? lightItalic : light; }
juce::Typeface::Ptr FontManager::getRegularTypeFace (bool isItalic)   { return isItalic ? italic : regular; }
juce::Typeface::Ptr FontManager::getSemiBoldTypeFace (bool isItalic)  { return isItalic ? semiBoldItalic : semiBold; }
juce::Typeface::Ptr FontManager::getBoldTypeFace (bool isItalic)      { return isItalic ? boldItalic : bold; }
juce::Typeface::Ptr FontManager::getExtraBoldTypeFace (bool isItalic) { return isItalic ? extraBoldItalic : extraBold; }

//==============================================================================
// The font getters take their face from the current instance, which may be a
// newer one than the object they are called on.
juce::Font FontManager::getLightFont (float height, bool isItalic)     { return makeFont (getInstance()->getLightTypeFace (isItalic), height); }
juce::Font FontManager::getRegularFont (float height, bool isItalic)   { return makeFont (getInstance()->getRegularTypeFace (isItalic), height); }
juce::Font FontManager::getSemiBoldFont (float height, bool isItalic)  { return makeFont (getInstance()->getSemiBoldTypeFace (isItalic), height); }
juce::Font FontManager::getBoldFont (float height, bool isItalic)      { return makeFont (getInstance()->getBoldTypeFace (isItalic), height); }
juce::Font FontManager::getExtraBoldFont (float height, bool isItalic) { return makeFont (getInstance()->getExtraBoldTypeFace (isItalic), height); }

juce::Font FontManager::getIconFont (float height)
{
    return makeFont (FontAwesomeIcons::getTypeface(), height);
}

juce::Font FontManager::makeFont (juce::Typeface::Ptr typeface, float height)
{
    // JUCE's Font reads the typeface's name and style: never hand it null.
    if (typeface == nullptr)
        typeface = EmbeddedTypeface::createFallback (juce::Font::plain);

    // The font starts at JUCE's default height, so the requested height has to be set afterwards.
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
