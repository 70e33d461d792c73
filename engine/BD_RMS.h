#pragma once

#include <cmath>

/**
    A one-pole level follower with its time constant in milliseconds.

    In square mode (exponent 2, the default) it smooths x squared and returns the
    square root: a running RMS level. Otherwise it smooths |x| (or x). Single
    precision throughout. Call setSampleRate, setWindow and setInitValue before
    the first calc. Audio thread; never allocates.
*/
class BD_RMS
{
public:
    BD_RMS() = default;

    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    void setWindow (float ms) noexcept;
    void setExponent (float e) noexcept
    {
        exponent = e;
        squareMode = (e == 2.0f);
        updatePlain();
    }
    void setDoAbs (bool shouldDoAbs) noexcept { doAbs = shouldDoAbs; }
    void setNumIterations (int n) noexcept
    {
        numIterations = n;
        updatePlain();
    }
    void setInitValue (float v) noexcept
    {
        initValue = v;
        value = v;
    }
    void setValue (float v) noexcept { value = v; }
    /** The smoothed value itself (the mean square in square mode). */
    float getStoredValue() const noexcept { return value; }
    /** Square mode, one iteration and a window: calc() and calcPower() take their one-line form. */
    bool isPlain() const noexcept { return plain; }
    float getValue() const noexcept { return squareMode ? std::sqrt (value) : value; }

    /** One sample in, the current level out. */
    float calc (float x) noexcept
    {
        if (plain)
        {
            value = coeffA * value + coeffB * (x * x);
            return std::sqrt (value);
        }
        return calcGeneral (x);
    }

    /**
        One sample in like calc(), returning the level squared. In square mode
        with one iteration and a window (how the edge-reduction algorithm runs
        every detector) that is the smoothed mean square itself, so the square
        root is left to the caller, who may not need it: std::sqrt of the result
        is then exactly what calc() returns. Other settings return calc()
        squared.
    */
    float calcPower (float x) noexcept
    {
        if (plain)
        {
            value = coeffA * value + coeffB * (x * x);
            return value;
        }
        const float level = calcGeneral (x);
        return level * level;
    }

    /** Restarts the level from the start value. */
    void flush() noexcept { value = initValue; }

    float getCoeffA() const noexcept { return coeffA; }
    float getCoeffB() const noexcept { return coeffB; }
    float getWindow() const noexcept { return windowMs; }

private:
    float input (float x) const noexcept;
    float calcGeneral (float x) noexcept;
    void updatePlain() noexcept { plain = squareMode && numIterations == 1 && windowMs != 0.0f; }

    bool doAbs = true;
    int numIterations = 1;
    float value = 0.0f;
    float coeffA = -1.0f;
    float coeffB = 2.0f;
    float sampleRate = -1.0f;
    float windowMs = 0.0f;
    float initValue = 0.0f;
    float exponent = 2.0f;
    bool squareMode = true;
    /** Square mode, one iteration, a window: the common case calc() takes inline. */
    bool plain = false;
};
