#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The name of the theme selected in this process, shared by every open
    product editor through juce::SharedResourcePointer<SolvrinSharedTheme>.

    Created by the first holder with "Classic"; shared while any holder lives and
    deleted with the last one, so a holder created after that starts again from
    "Classic". Each editor makes a juce::Value of its own refer to
    `selectedTheme` and listens to it. Message thread only.
*/
struct SolvrinSharedTheme
{
    juce::Value selectedTheme{juce::var ("Classic")};
};
