#include "ConfigFileLock.h"
#include "PresetTestSupport.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

// Every text that goes into the product's configuration file must read back
// after a restart: a writer must never put there what the reader refuses,
// or the whole file (every preset and setting in it) is lost at the next load.

namespace
{
struct CodePointClass
{
    const char* what;
    juce::juce_wchar c;
    bool storable; ///< XML 1.0: tab, LF, CR, U+0020-D7FF, E000-FFFD, 10000-10FFFF
};

const CodePointClass codePointClasses[] = {
    {"letter", 0x41, true},
    {"tab", 0x09, true},
    {"line feed", 0x0a, true},
    {"carriage return", 0x0d, true},
    {"U+0001", 0x01, false},
    {"escape", 0x1b, false},
    {"U+001F", 0x1f, false},
    {"delete", 0x7f, true},
    {"C1 control U+0085", 0x85, true},
    {"U+009F", 0x9f, true},
    {"e acute", 0xe9, true},
    {"U+D7FF", 0xd7ff, true},
    {"lone surrogate U+D800", 0xd800, false},
    {"lone surrogate U+DFFF", 0xdfff, false},
    {"private use U+E000", 0xe000, true},
    {"noncharacter U+FDD0", 0xfdd0, true},
    {"replacement character", 0xfffd, true},
    {"U+FFFE", 0xfffe, false},
    {"U+FFFF", 0xffff, false},
    {"U+10000", 0x10000, true},
    {"emoji U+1F3B5", 0x1f3b5, true},
    {"U+10FFFF", 0x10ffff, true},
    {"beyond Unicode U+110000", 0x110000, false},
};

/** "Mix" + the character + "Bus": the character inside, as a typed name has it. */
juce::String textWith (juce::juce_wchar c)
{
    juce::String s ("Mix");
    s += juce::String::charToString (c);
    return s + "Bus";
}

/** A new front reading the file, as after a restart of the host. */
std::unique_ptr<UberParamManager> restart()
{
    TempDataFolder::dropStoreTree();
    return buildFront();
}

juce::String storedTheme (UberParamManager& front)
{
    juce::String theme ("<none>");
    front.getConfigValue ("theme", "selected", theme);
    return theme;
}

/** Name of user slot 6 as a new front loads it from the file. */
juce::String storedFirstUserName (UberParamManager& front)
{
    auto& pm = front.getParamManager();
    pm.setCurrentPreset (6, true);
    const juce::ScopedLock sl (UberParamManager::file_guard);
    pm.loadCurrentPreset (front.getConfigFileName());
    return pm.presets[6].saved ? pm.presets[6].name : juce::String ("<not stored>");
}
} // namespace

TEST (StoredText, APresetNameReadsBackAfterARestartOrIsRefusedWithTheFileIntact)
{
    for (const auto& k : codePointClasses)
    {
        SCOPED_TRACE (k.what);
        TempDataFolder temp;
        FakeClock clock;
        const auto name = textWith (k.c);

        {
            auto front = buildFront();
            storeAndWait (*front, "theme", "selected", "Metal");
            const bool saved = front->saveCurrentFactoryPresetAsUserFromUI (6, name);
            EXPECT_EQ (saved, k.storable);
            EXPECT_EQ (front->getParamManager().presets[6].saved, k.storable);
        }

        auto after = restart();
        EXPECT_EQ (storedTheme (*after), "Metal") << "the rest of the file must stay readable";
        EXPECT_EQ (storedFirstUserName (*after), k.storable ? name : juce::String ("<not stored>"));
    }
}

TEST (StoredText, AConfigurationValueReadsBackAfterARestartOrIsRefusedWithTheFileIntact)
{
    for (const auto& k : codePointClasses)
    {
        SCOPED_TRACE (k.what);
        TempDataFolder temp;
        const auto text = textWith (k.c);

        {
            auto front = buildFront();
            ASSERT_TRUE (storeAndWait (*front, "theme", "selected", "Metal"));
            EXPECT_EQ (storeAndWait (*front, "instance", "label", text), k.storable);

            // A refused text never reaches the tree, so later values are still stored.
            EXPECT_TRUE (storeAndWait (*front, "theme", "selected", "Retro"));
        }

        auto after = restart();
        EXPECT_EQ (storedTheme (*after), "Retro") << "the rest of the file must stay readable";
        juce::String label ("<none>");
        after->getConfigValue ("instance", "label", label);
        EXPECT_EQ (label, k.storable ? text : juce::String ("<none>"));
    }
}

TEST (StoredText, TheWriterLeavesTheFileAsItWasWhenItsReaderWouldRefuseTheDocument)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    const auto file = temp.file ("Solvrin.conf");

    {
        juce::XmlElement root ("QuillonBraeLabs");
        root.createNewChildElement ("theme")->setAttribute ("selected", "Metal");
        const ConfigFileLock lock (file);
        ASSERT_TRUE (ConfigFileWriter::write (root, lock).ok());
        const auto good = file.loadFileAsString();

        root.getChildElement (0)->setAttribute ("selected", textWith (0x1b));
        const auto outcome = ConfigFileWriter::write (root, lock);
        EXPECT_EQ (outcome.fault, ConfigFileWriter::Fault::textRefused);
        EXPECT_EQ (file.loadFileAsString(), good);
        EXPECT_EQ (temp.dataFolder().getNumberOfChildFiles (juce::File::findFiles, "*_temp*"), 0)
            << "no temporary file left";
    }

    // Names are texts too: a key that is no XML name never reaches the tree.
    auto front = buildFront();
    EXPECT_FALSE (storeAndWait (*front, "shortcuts", "two words", "1"));
    EXPECT_FALSE (storeAndWait (*front, "a section", "key", "1"));
    EXPECT_TRUE (storeAndWait (*front, "theme", "selected", "Forest"));
    EXPECT_EQ (storedTheme (*restart()), "Forest");
}
