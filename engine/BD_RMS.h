#pragma once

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
    }
    void setDoAbs (bool shouldDoAbs) noexcept { doAbs = shouldDoAbs; }
    void setNumIterations (int n) noexcept { numIterations = n; }
    void setInitValue (float v) noexcept
    {
        initValue = v;
        value = v;
    }
    void setValue (float v) noexcept { value = v; }
    float getValue() const noexcept;

    /** One sample in, the current level out. */
    float calc (float x) noexcept;

    /** Restarts the level from the start value. */
    void flush() noexcept { value = initValue; }

    float getCoeffA() const noexcept { return coeffA; }
    float getCoeffB() const noexcept { return coeffB; }
    float getWindow() const noexcept { return windowMs; }

private:
    float input (float x) const noexcept;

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
};
