#pragma once

#include "BD_Theme.h"

/** The 36 colour slots of Solvrin's themes: one recolourable part of the
    interface each. Knob rings are the two pointer-ring layers (the first stays
    in the bypass look, the second fades out in it); arcs are the knob body's
    scale arcs. Values are fixed: the artwork's layer definitions and stored
    themes index by them.
*/
enum SolvrinColor : int
{
    COL_ACTIVE_ON = 0,
    COL_ACTIVE_OFF = 1,
    COL_FREQ_KNOB = 2, // read by no layer
    COL_FREQ_RING = 3,
    COL_FREQ_ARC_LEFT = 4,
    COL_FREQ_ARC_END = 5,
    COL_FREQ_ARC_RIGHT = 6,
    COL_FREQ_POINTER_FILL = 7,
    COL_FREQ_POINTER_OUTLINE = 8,
    COL_Q_KNOB = 9, // read by no layer
    COL_Q_RING = 10,
    COL_Q_ARC = 11,
    COL_Q_POINTER_FILL = 12,
    COL_Q_POINTER_OUTLINE = 13,
    COL_DEPTH_KNOB = 14, // read by no layer
    COL_DEPTH_RING = 15,
    COL_DEPTH_ARC_LEFT = 16,
    COL_DEPTH_ARC_END = 17,
    COL_DEPTH_ARC_RIGHT = 18,
    COL_DEPTH_POINTER_FILL = 19,
    COL_DEPTH_POINTER_OUTLINE = 20,
    COL_COMPENSATE_ON = 21,
    COL_COMPENSATE_OFF = 22,
    COL_FOCUS_ON = 23,
    COL_FOCUS_OFF = 24,
    COL_LINKED_ON = 25, // also the left meter bar in the linked and unlinked modes
    COL_LINKED_OFF = 26,
    COL_UNLINKED_ON = 27, // also the right meter bar in the linked and unlinked modes
    COL_UNLINKED_OFF = 28,
    COL_MS_MID_ON = 29, // also the left meter bar in the mid/side modes
    COL_MS_MID_OFF = 30,
    COL_MS_SIDE_ON = 31, // also the right meter bar in the mid/side modes
    COL_MS_SIDE_OFF = 32,
    COL_TOOLBAR_ON = 33,
    COL_TOOLBAR_ON_DARK = 34,
    COL_BACKGROUND = 35
};

template <> struct BD_ThemeSlots<SolvrinColor>
{
    static constexpr int count = 36;
};
