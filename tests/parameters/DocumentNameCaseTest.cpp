// Element names of outside documents match without regard to case, and no
// reader asks JUCE's hasTagName or getChildByName to match them: in a debug
// build both assert whenever the case differs, so a host running a debug
// build would stop on a project file or preset written by hand.
//
// This binary is linked with the two JUCE functions wrapped (see
// CMakeLists.txt): every call from our code passes through a wrapper that
// counts the calls on which JUCE would assert.

#include "ExternalXml.h"
#include "GlobalParamList.h"
#include "PresetTestSupport.h"

#include "BDPStruct.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace PresetTestSupport;

namespace
{
// Shared by both wrappers and by the tests in this binary, and atomic so that a call from another
// thread is counted correctly too.
std::atomic<int> assertingCalls{0};

// Counts a pair of names only when they are equal without regard to case yet differ in spelling:
// "Child" against "CHILD" counts, while "Child" against "Child" or "Other" does not.
void noteMatch (const juce::String& tagName, juce::StringRef name)
{
    if (tagName.equalsIgnoreCase (name) && tagName != juce::String (name.text))
        ++assertingCalls;
}
} // namespace

// C linkage keeps the compiler from mangling these names again. Each must be the already mangled
// JUCE symbol behind the linker's __real_ or __wrap_ prefix, or the wrapping does not take hold.
extern "C"
{
    bool __real__ZNK4juce10XmlElement10hasTagNameENS_9StringRefE (const juce::XmlElement*, juce::StringRef);
    juce::XmlElement* __real__ZNK4juce10XmlElement14getChildByNameENS_9StringRefE (const juce::XmlElement*,
                                                                                   juce::StringRef);

    // Stands in for a const member function, so the object comes as an explicit first parameter.
    // The signature must stay in step with JUCE's.
    bool __wrap__ZNK4juce10XmlElement10hasTagNameENS_9StringRefE (const juce::XmlElement* self, juce::StringRef name)
    {
        noteMatch (self->getTagName(), name);
        return __real__ZNK4juce10XmlElement10hasTagNameENS_9StringRefE (self, name);
    }

    juce::XmlElement* __wrap__ZNK4juce10XmlElement14getChildByNameENS_9StringRefE (const juce::XmlElement* self,
                                                                                   juce::StringRef name)
    {
        // The search ends at the first child that matches without regard to case, the one the
        // lookup would return, so one lookup adds at most one to the count and later children do
        // not matter.
        for (const auto* child : self->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (name))
            {
                noteMatch (child->getTagName(), name);
                break;
            }
        }

        return __real__ZNK4juce10XmlElement14getChildByNameENS_9StringRefE (self, name);
    }
}

namespace
{
struct DocumentNames : ::testing::Test
{
    TempDataFolder temp;
    FakeClock clock;

    // The counter outlives each test, and the wrapper test leaves it at 2, so it has to start
    // again from zero.
    void SetUp() override { assertingCalls = 0; }

    void writeData (const char* name, const juce::String& text)
    {
        temp.dataFolder().createDirectory();
        ASSERT_TRUE (temp.file (name).replaceWithText (text));
    }
};
} // namespace

// Proves that the wrappers are linked in and counting; without it, the zero counts expected by the
// other tests could mean merely that nothing was watched.
TEST_F (DocumentNames, TheWrapperSeesWhatJuceWouldAssertOn)
{
    juce::XmlElement root ("Root");
    root.createNewChildElement ("Child");
    EXPECT_NE (root.getChildByName ("CHILD"), nullptr);
    EXPECT_TRUE (root.hasTagName ("root"));
    // One for "CHILD" against Child and one for "root" against Root.
    EXPECT_EQ (assertingCalls, 2);
}

TEST_F (DocumentNames, StateAndUndoHistoryAreReadWhateverTheCaseOfTheirElements)
{
    // The root and its logical child carry different depths, 4.2 and 4.24, so the value read shows
    // whether the child was found.
    const juce::String text ("<SOLVRIN knob_depth_param=\"4.2\">"
                             "<LOGICAL knob_depth_param=\"4.24\"/>"
                             "<PRESETS active=\"3\"><PRESET _No_=\"2\" _Name_=\"Renamed\"/></PRESETS>"
                             "<a _Active_=\"1\"/><b _Active_=\"0\" knob_depth_param=\"9.0\"/>"
                             "<UNDO><UI op=\"1\" pi=\"3\" nv=\"0.5\" active=\"1\"/>"
                             "<Ui op=\"9\"><SP note=\"x\"/></Ui></UNDO></SOLVRIN>");
    // The size counts the UTF-8 bytes of the text without the closing zero byte, which is written
    // separately after it.
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int)text.getNumBytesAsUTF8());
    block << text;
    block.writeByte (0);

    auto front = buildFront();
    auto& pm = front->getParamManager();
    front->loadStateFromBlock (block.getData(), (int)block.getDataSize(), "Solvrin");

    EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), 4.24) << "the exact value of the logical child";
    // Numbers in the document start at 1 and indices at 0: active="3" becomes 2, and the preset
    // with _No_ 2 is found at index 1.
    EXPECT_EQ (pm.current_preset, 2);
    EXPECT_EQ (pm.getPresetName (1), "Renamed");
    EXPECT_EQ (pm.preset_b.getValue (BDP.depth), 9.0);
    EXPECT_TRUE (front->canUndo()) << "the undo history";
    EXPECT_EQ (assertingCalls, 0);
}

TEST_F (DocumentNames, PasteAndFilesAreReadWhateverTheCaseOfTheirElements)
{
    auto front = buildFront();
    auto& pm = front->getParamManager();
    EXPECT_TRUE (front->setStateFromPasteText ("<solvrin knob_depth_param=\"5.0\"/>", "Solvrin", false));
    EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), 5.0);

    writeData ("Solvrin.conf", "<quillonbraelabs><THEME selected=\"Dark\"/><Presets>"
                               "<PRESET _No_=\"1000\" _Name_=\"Mine\"><QUILLONBRAELABS knob_depth_param=\"7.0\"/>"
                               "</PRESET></Presets></quillonbraelabs>");
    juce::String theme;
    EXPECT_TRUE (front->getConfigValue ("theme", "selected", theme));
    EXPECT_EQ (theme, "Dark");
    {
        // Held over both calls, so that no other holder of the guard can come between the check
        // and the load.
        const juce::ScopedLock sl (UberParamManager::file_guard);
        EXPECT_TRUE (pm.hasGlobalPresets (front->getConfigFileName()));
        pm.loadGlobalPresets (front->getConfigFileName());
    }
    // The preset numbered 1000 in the file lands in the first slot after the factory presets.
    EXPECT_EQ (pm.getPresetName (pm.num_factory_presets), "Mine");
    EXPECT_EQ (pm.presets[(size_t)pm.num_factory_presets].getValue (BDP.depth), 7.0);

    // Here the value is the text inside the element, not an attribute as in the theme setting
    // above.
    writeData ("global.conf", "<QUILLONBRAELABS><MOUSESENSITIVITY>40</MOUSESENSITIVITY></QUILLONBRAELABS>");
    GlobalParamList list (GlobalParamList::numSharedPreferences);
    list.addSharedPreferences (1);
    list.commit();
    list.setConfigFileName ("global.conf");
    EXPECT_EQ (list[1]->getValueText(), "40");

    // Checked once at the end, so it covers the paste, the setting, the global presets and the
    // shared preferences together.
    EXPECT_EQ (assertingCalls, 0);
}
