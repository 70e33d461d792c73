#pragma once

class BD_Algorithm_GUI_Bridge;

/**
    The interface through which the engine host drives an algorithm instance:
    one call per sub-sample, mono or stereo, in double precision, on the thread
    that holds the processor's audio callback lock.
*/
class BD_Plugin_Algorithm
{
public:
    virtual ~BD_Plugin_Algorithm() = default;

    virtual void processMono (double& in, double& out) noexcept = 0;
    virtual void processStereo (double& inL, double& inR, double& outL, double& outR) noexcept = 0;

    virtual void processMonoSidechain (double& in, double& sideChain, double& out) noexcept
    {
        (void) sideChain;
        processMono (in, out);
    }

    virtual void processStereoSidechain (double& inL, double& inR, double& sideChainL, double& sideChainR,
                                         double& outL, double& outR) noexcept
    {
        (void) sideChainL;
        (void) sideChainR;
        processStereo (inL, inR, outL, outR);
    }

    /** Applies the changes marked in the instance's parameter stack. */
    virtual void findParameterChanges() noexcept = 0;

    /** Links the meter target; nullptr unlinks. Not owned. */
    virtual void linkGuiBridge (BD_Algorithm_GUI_Bridge* newBridge) noexcept { bridge = newBridge; }

    BD_Algorithm_GUI_Bridge* getLinkedGuiBridge() const noexcept { return bridge; }

protected:
    BD_Algorithm_GUI_Bridge* bridge = nullptr;
};
