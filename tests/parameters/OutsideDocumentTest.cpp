// Every reader of outside XML (configuration and preset files, pasted share
// codes) treats a hostile document as unreadable instead of handing it to
// JUCE's parser, which crashes on deep nesting, reads past invalid UTF-8 and
// hangs on a processing instruction inside an element.

#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "GlobalParamList.h"
#include "PresetTestSupport.h"

#include "BDPStruct.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
struct Hostile
{
    const char* what;
    std::string text;
};

/** Documents that are ours in shape, each carrying one thing the gate refuses. */
std::vector<Hostile> hostileDocuments (const std::string& root, const std::string& content)
{
    std::string deep;

    for (int i = 0; i < 30000; ++i)
        deep += "<e>";

    return {
        {"30000 nested elements", "<" + root + ">" + content + deep + "</" + root + ">"},
        {"processing instruction inside an element", "<" + root + ">" + content + "<?x?>b</" + root + ">"},
        {"invalid UTF-8 at the end", "<" + root + ">" + content + "</" + root + ">\xf0"},
        {"entity from a DTD",
         "<!DOCTYPE " + root + " [<!ENTITY e \"x\">]><" + root + ">" + content + "&e;</" + root + ">"},
    };
}

void writeFile (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
}
} // namespace

TEST (OutsideDocuments, ConfigurationFileThatIsRefusedReadsAsUnreadable)
{
    for (const auto& h : hostileDocuments ("QuillonBraeLabs", "<theme selected=\"Dark\"/>"))
    {
        TempDataFolder temp;
        writeFile (temp.file ("Solvrin.conf"), h.text);

        auto params = ProductParameterTable::build();
        ConfigStore store (*params, "Solvrin.conf");
        juce::String out ("<none>");
        EXPECT_FALSE (store.getConfigValue ("theme", "selected", out)) << h.what;
        EXPECT_EQ (out, "<none>") << h.what;

        juce::File file;
        std::unique_ptr<juce::XmlElement> root;
        EXPECT_FALSE (ParamManager::openConfig ("Solvrin.conf", file, root, false)) << h.what;
    }
}

TEST (OutsideDocuments, SharedPreferenceFileThatIsRefusedLeavesThePreferencesAndIsKeptOnSave)
{
    for (const auto& h : hostileDocuments ("QuillonBraeLabs", "<mouseSensitivity>40</mouseSensitivity>"))
    {
        TempDataFolder temp;
        writeFile (temp.file ("global.conf"), h.text);

        GlobalParamList list (GlobalParamList::numSharedPreferences);
        list.addSharedPreferences (7);
        list.commit();
        const auto before = list[1]->getValueText();
        list.setConfigFileName ("global.conf");
        EXPECT_EQ (list[1]->getValueText(), before) << h.what;

        // A document is kept at its name and the save refused; bytes that
        // are no document at all (cut short, not UTF-8 text) are set aside
        // whole, and the save starts a new file.
        const bool noDocument = !ExternalXml::isWellFormed (h.text.data(), h.text.size());
        EXPECT_EQ (list.saveConfig(), noDocument) << h.what;
        auto kept = temp.file ("global.conf");
        for (const auto& f : temp.dataFolder().findChildFiles (juce::File::findFiles, false))
            if (noDocument && ConfigFileSetAside::isAsideNameOf (f.getFileName(), "global.conf"))
                kept = f;
        EXPECT_EQ (noDocument, kept != temp.file ("global.conf")) << h.what << ": not set aside";
        juce::MemoryBlock bytes;
        kept.loadFileAsData (bytes);
        EXPECT_TRUE (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) == h.text)
            << h.what << ": the file is not as it was";
    }
}

TEST (OutsideDocuments, PresetFileThatIsRefusedHoldsNoUserPresets)
{
    const std::string entry = "<presets><preset _No_=\"1000\" _Name_=\"Mine\" knob_depth_param=\"9.0\"/></presets>";

    for (const auto& h : hostileDocuments ("QuillonBraeLabs", entry))
    {
        TempDataFolder temp;
        FakeClock clock;
        writeFile (temp.file ("Solvrin.conf"), h.text);

        auto front = buildFront();
        auto& pm = front->getParamManager();
        const juce::ScopedLock sl (UberParamManager::file_guard);
        EXPECT_FALSE (pm.hasGlobalPresets ("Solvrin.conf")) << h.what;
        EXPECT_EQ (pm.getFreeUserPreset ("Solvrin.conf"), pm.num_factory_presets) << h.what;

        pm.loadGlobalPresets ("Solvrin.conf");
        EXPECT_TRUE (pm.isEmptyUserPreset (pm.num_factory_presets)) << h.what;
        EXPECT_NE (pm.getPresetName (pm.num_factory_presets), "Mine") << h.what;
    }
}

TEST (OutsideDocuments, PastedTextIsAppliedOnlyWhenItIsOneShareCodeOfThisProduct)
{
    TempDataFolder temp;
    FakeClock clock;
    auto front = buildFront();
    auto& depth = *front->getParamManager()[BDP.depth];

    for (const auto& h : hostileDocuments ("Solvrin", ""))
    {
        const juce::String hostile (juce::CharPointer_UTF8 (h.text.c_str()));
        EXPECT_FALSE (front->setStateFromPasteText (hostile, "Solvrin", false)) << h.what;
        EXPECT_FALSE (front->canUndo()) << h.what;
    }

    for (const char* other : {"<OtherPlugin knob_depth_param=\"9.0\"/>", "knob_depth_param=\"9.0\"", ""})
        EXPECT_FALSE (front->setStateFromPasteText (other, "Solvrin", false)) << other;

    EXPECT_NE (depth.getLogicalValue(), 9.0);
    EXPECT_FALSE (front->canUndo());

    // What the copy action puts on the clipboard, with the blank lines an
    // e-mail adds around it and the element name in other letter case.
    EXPECT_TRUE (front->setStateFromPasteText ("\r\n\r\n<SOLVRIN _preset_name=\"x\" knob_depth_param=\"9.0\"/>\r\n",
                                               "Solvrin", false));
    EXPECT_EQ (depth.getLogicalValue(), 9.0);
    EXPECT_TRUE (front->canUndo());
}

TEST (OutsideDocuments, PastedBytesThatAreNotUtf8ChangeNothing)
{
    TempDataFolder temp;
    FakeClock clock;
    auto front = buildFront();
    auto& depth = *front->getParamManager()[BDP.depth];
    const auto before = depth.getLogicalValue();

    // As the X clipboard hands them over: the bytes unchanged in a String.
    for (const auto& row : BadUtf8::rows())
    {
        const std::string code ("<Solvrin knob_depth_param=\"9.0\"/>");
        for (const auto& text : {row.bytes, code + row.bytes, row.bytes + code,
                                 "<Solvrin knob_depth_param=\"9.0\" x=\"" + row.bytes + "\"/>"})
        {
            SCOPED_TRACE (row.what);
            EXPECT_FALSE (front->setStateFromPasteText (BadUtf8::asString (text), "Solvrin", false));
            EXPECT_FALSE (front->canUndo());
        }
    }

    EXPECT_EQ (depth.getLogicalValue(), before);
}
