#pragma once

#include <juce_graphics/juce_graphics.h>

/** The process-wide owner of the ten embedded Open Sans typefaces.

    Created on the first getInstance() from whichever painter asks first, and
    deleted with the last processor of the module (FontManager::deleteInstance());
    a later request builds it again. Creation and deletion are serialised by the
    singleton holder's critical section; an existing instance is returned after
    one atomic load, so painting code may call getInstance() freely. Callers ask
    for the instance at every use and keep no pointer to it. The holder is never
    destroyed: a host may let go of the last processor from a static destructor
    of its own at exit, after the module's statics have gone.

    The typeface pointers are set once by the constructor and never change, so
    the getters read them without a lock. Fonts and typefaces handed out stay
    valid after the manager is deleted (they are reference-counted). Each face
    is made once per instance (about 1.45 MB of font data is copied then); the
    font getters allocate only a small font object.

    Nothing that the constructor does may reach the font manager or a
    look-and-feel: a call nested in the constructor receives null.
*/
class FontManager
{
public:
    FontManager();
    ~FontManager();

    /** The instance, made now if there is none (null within its own constructor). */
    static FontManager* getInstance();
    /** The instance, or null when there is none. */
    static FontManager* getInstanceWithoutCreating() noexcept;
    /** Deletes the instance, if there is one. */
    static void deleteInstance();

    //==============================================================================
    juce::Typeface::Ptr getLightTypeFace (bool italic);
    juce::Typeface::Ptr getRegularTypeFace (bool italic);
    juce::Typeface::Ptr getSemiBoldTypeFace (bool italic);
    juce::Typeface::Ptr getBoldTypeFace (bool italic);
    juce::Typeface::Ptr getExtraBoldTypeFace (bool italic);

    //==============================================================================
    /** Fonts of the current instance's faces at exactly `height` pixels (never rounded). */
    juce::Font getLightFont (float height, bool italic);
    juce::Font getRegularFont (float height, bool italic);
    juce::Font getSemiBoldFont (float height, bool italic);
    juce::Font getBoldFont (float height, bool italic);
    juce::Font getExtraBoldFont (float height, bool italic);

    /** A font of the shared icon typeface (FontAwesomeIcons) at exactly `height`. */
    static juce::Font getIconFont (float height);

private:
    using Holder = juce::SingletonHolder<FontManager, juce::CriticalSection, false>;
    friend Holder;
    static Holder& holder() noexcept;

    static juce::Font makeFont (juce::Typeface::Ptr typeface, float height);

    juce::Typeface::Ptr light, lightItalic;
    juce::Typeface::Ptr regular, italic;
    juce::Typeface::Ptr semiBold, semiBoldItalic;
    juce::Typeface::Ptr bold, boldItalic;
    juce::Typeface::Ptr extraBold, extraBoldItalic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontManager)
};
