#pragma once

#include "ProductParameterTable.h"
#include "TempDataFolder.h"
#include "UberParamManager.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    Shared pieces of the preset, state and undo tests: an injected
    millisecond clock for the undo history, a small factory preset document
    in the product's format, and builders for a product-like parameter model
    with its factory presets, bare or behind the locked front.
*/
namespace PresetTestSupport
{
/** Replaces the undo history's clock for its lifetime; time starts at 100000 ms. */
class FakeClock
{
public:
    FakeClock()
    {
        now() = 100000;
        UndoInfo::setClock (&read);
    }

    ~FakeClock() { UndoInfo::setClock (nullptr); }

    void advance (juce::uint32 ms) { now() += ms; }

private:
    static juce::uint32& now()
    {
        static juce::uint32 value = 0;
        return value;
    }

    static juce::uint32 read() { return now(); }
};

/** Three factory presets in the embedded document's format. */
inline const char* factoryDocument()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<presets>\r\n"
           "  <preset _Name_=\"Default\">\r\n"
           "    <QuillonBraeLabs knob_freq_param=\"3150\" knob_q_param=\"1.0\" knob_depth_param=\"0.0\""
           " button_active_param=\"On\" button_compensate_param=\"On\" button_focus_listen_param=\"Off\" "
           "mode_param=\"L/R\"/>\r\n"
           "  </preset>\r\n"
           "  <preset _Name_=\"Masterbus\">\r\n"
           "    <QuillonBraeLabs knob_freq_param=\"3150\" knob_q_param=\"0.7\" knob_depth_param=\"6.0\""
           " button_active_param=\"On\" button_compensate_param=\"On\" button_focus_listen_param=\"Off\" "
           "mode_param=\"L/R\"/>\r\n"
           "  </preset>\r\n"
           "  <preset _Name_=\"Drums\">\r\n"
           "    <QuillonBraeLabs knob_freq_param=\"4000\" knob_q_param=\"0.7\" knob_depth_param=\"8.0\""
           " button_active_param=\"On\" button_compensate_param=\"Off\" button_focus_listen_param=\"Off\" "
           "mode_param=\"L/R\"/>\r\n"
           "  </preset>\r\n"
           "</presets>\r\n";
}

/** The eleven product parameters, committed, with the three factory presets. */
inline std::unique_ptr<ParamManager> buildManager()
{
    auto pm = ProductParameterTable::build();
    const auto doc = juce::parseXML (factoryDocument());
    pm->setFactoryDefaults (*doc);
    return pm;
}

inline std::unique_ptr<UberParamManager> buildFront()
{
    return std::make_unique<UberParamManager> (buildManager().release(), "Solvrin.conf");
}

/** One line, no XML declaration: how the share code and golden texts are compared. */
inline juce::String oneLine (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace PresetTestSupport
