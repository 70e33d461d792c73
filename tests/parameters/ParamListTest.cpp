/*
 * Checks how parameter lists and the parameter manager keep their values and how these travel to
 * and from configuration files. Values go from a list or an XML root through a save under the
 * file's lock to the disk, and the tests then compare the bytes, parse the XML again or load it
 * back. Tests that reach the disk first build a TempDataFolder, since the data folder follows
 * XDG_CONFIG_HOME and HOME, which some of them then change. Damaged files are set aside through
 * the file write queue and reported through LoadProblems; both are shared by the process, so a
 * test must wait for the one and drain the other.
 */
#include "ParamList.h"
#include "ConfigFileLock.h"
#include "DiscreteParameter.h"
#include "LoadProblems.h"
#include "ParamManager.h"
#include "TempDataFolder.h"
#include "support/BadUtf8.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Gives a committed list whose defaults the file tests count on: sliderMode at index 1 of its
// texts, saved as "linear", and gain at 2.5. Changing either default changes the expected file
// text below.
std::unique_ptr<ParamList> twoParameters()
{
    auto list = std::make_unique<ParamList> (2);
    list->addParameter (0, new DiscreteParameter ("sliderMode", "", "", 0, 1, 1, "velocity|linear", 0));
    list->addParameter (1, new Parameter ("gain", "Gain", "", 0.0, 20.0, 2.5, 1, "", 0));
    list->commit();
    return list;
}

// Goes through a memory block so that the \r\n line ends stay as stored, which the exact
// comparisons need. A missing file reads as an empty string.
juce::String readBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString();
}

// Tells a replaced file from one rewritten in place: rewriting keeps the inode number, while a
// temporary that exists beside the old file and is then renamed over it brings another.
ino_t inodeOf (const juce::File& f)
{
    // The struct keyword is needed because the function stat hides the type of the same name. The
    // braces zero the fields, as the call's result is not checked.
    struct stat info
    {
    };
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_ino;
}
} // namespace

// A list of two has slots 0 and 1, so -1 and 2 are the nearest indices outside it. Reading there
// gives a usable parameter rather than null, so callers need no null check for a bad index.
TEST (ParamList, IndicesOutsideTheListReachThePlaceholder)
{
    ParamList list (2);
    auto* p = new Parameter ("a", "A", "", 0.0, 1.0, 0.0, 0, "", 0);
    list.addParameter (0, p);

    EXPECT_EQ (list[0], p);
    EXPECT_EQ (list[-1]->getInternalName(), "invalid");
    EXPECT_EQ (list[2]->getInternalName(), "invalid");

    // On the stack, unlike the parameters handed over with new: slot 2 is one past the end, so the
    // list must leave this one alone.
    Parameter outside ("b", "B", "", 0.0, 1.0, 0.0, 0, "", 0);
    list.addParameter (2, &outside); // ignored: the list does not take it
    EXPECT_EQ (list[2], &ParamList::fake_parameter);
}

// Slot 1 stays empty. The snap values show how far commit came: slot 0 has its 11, while slot 2
// behind the gap has none although a parameter sits there.
TEST (ParamList, CommitStopsAtTheFirstEmptySlot)
{
    ParamList list (3);
    list.addParameter (0, new Parameter ("a", "A", "", 0.0, 20.0, 0.0, 1, "", 0));
    list.addParameter (2, new Parameter ("c", "C", "", 0.0, 20.0, 0.0, 1, "", 0));
    list.commit();

    EXPECT_FALSE (list.isCommitted());
    EXPECT_EQ (list[0]->getSnapValueArray().size(), 11);
    EXPECT_TRUE (list[2]->getSnapValueArray().isEmpty());
}

// A rate change sets the low sixteen changed bits of the flagged parameter at once. The other one
// still reads 0, which also shows that adding a parameter marks nothing.
TEST (ParamList, SampleRateMarksOnlyRateDependentParameters)
{
    ParamList list (2);
    list.addParameter (0, new Parameter ("a", "A", "", 0.0, 1.0, 0.0, 0, "", Parameter::sampleRateDependent));
    list.addParameter (1, new Parameter ("b", "B", "", 0.0, 1.0, 0.0, 0, "", 0));
    list.setSampleRate (48000.0);
    EXPECT_EQ (list[0]->getChangedBits(), 0xffffu);
    EXPECT_EQ (list[1]->getChangedBits(), 0u);
}

// An XDG_CONFIG_HOME that is empty or does not start at the root counts as unset, so the folder
// falls back to .config under HOME.
TEST (ParamList, DataFolderFollowsXdgConfigHomeElseHomeConfig)
{
    TempDataFolder temp;
    EXPECT_EQ (ParamList::getConfigFileFullPath ({}), temp.dataFolder().getFullPathName());
    EXPECT_EQ (ParamList::getConfigFileFullPath ("global.conf"), temp.dataFolder().getFullPathName() + "/global.conf");

    for (const char* ignored : {"", "relative/dir", "~/dir"}) // "~" is for shells to expand
    {
        ::setenv ("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ (ParamList::getConfigFileFullPath ({}),
                   temp.home().getChildFile (".config/Quillon Brae Labs").getFullPathName())
            << ignored;
    }

    ::unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (ParamList::getConfigFileFullPath ({}),
               temp.home().getChildFile (".config/Quillon Brae Labs").getFullPathName());
}

TEST (ParamList, DataFolderLiesUnderAnAbsoluteHomeWhateverHomeSays)
{
    TempDataFolder temp;
    ::unsetenv ("XDG_CONFIG_HOME");

    // An empty or relative HOME would put the folder at "/.config/..." or
    // under the host's working directory: the user's entry in the password
    // database says where home is then.
    const auto* entry = ::getpwuid (::getuid());
    ASSERT_NE (entry, nullptr);
    // Turned into a String before the loop, because getpwuid hands out storage that a later lookup
    // may overwrite.
    const auto fromDatabase = juce::File (entry->pw_dir).getChildFile (".config/Quillon Brae Labs").getFullPathName();
    const auto fromHome = temp.home().getChildFile (".config/Quillon Brae Labs").getFullPathName();
    // Needs a name of its own: the table below keeps a raw pointer to this text, which must stay
    // alive until the loop ends.
    const auto absoluteHome = temp.home().getFullPathName();

    const struct
    {
        const char* home; // nullptr: unset
        juce::String folder;
    } cases[] = {
        { absoluteHome.toRawUTF8(), fromHome },
        { "", fromDatabase },
        { "relative/home", fromDatabase },
        { "~", fromDatabase },
        { "/home/\xff", fromDatabase }, // not UTF-8
        { nullptr, fromDatabase },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.home == nullptr ? "unset" : c.home);
        if (c.home != nullptr)
            ::setenv ("HOME", c.home, 1);
        else
            ::unsetenv ("HOME");

        EXPECT_EQ (ParamList::getConfigFileFullPath ({}), c.folder);
        EXPECT_EQ (ParamList::getConfigFileFullPath ("global.conf"), c.folder + "/global.conf");
    }
}

// The bad bytes follow an absolute path, so only their encoding can be the reason for ignoring the
// variable.
TEST (ParamList, DataFolderIgnoresAnXdgConfigHomeThatIsNotUtf8)
{
    TempDataFolder temp;
    const auto homeConfig = temp.home().getChildFile (".config/Quillon Brae Labs").getFullPathName();

    for (const auto& row : BadUtf8::rows())
    {
        // An environment value ends at its first zero byte, so setenv would get only the part
        // before it and the row would test something else.
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        ::setenv ("XDG_CONFIG_HOME", (temp.home().getFullPathName().toStdString() + "/" + row.bytes).c_str(), 1);
        EXPECT_EQ (ParamList::getConfigFileFullPath ({}), homeConfig);
        // This call gives the configuration directory itself, without the product's folder below
        // it.
        EXPECT_EQ (ParamList::getUserApplicationDataDirectory().getFullPathName(),
                   temp.home().getChildFile (".config").getFullPathName());
    }
}

TEST (ParamList, AHomeThatIsNotUtf8GivesWayToThePasswordDatabase)
{
    TempDataFolder temp;
    ::unsetenv ("XDG_CONFIG_HOME");
    const auto* entry = ::getpwuid (::getuid());
    ASSERT_NE (entry, nullptr);
    // The path is marked as UTF-8 because a String made from a plain char pointer expects ASCII.
    const auto expected =
        juce::File (juce::CharPointer_UTF8 (entry->pw_dir)).getChildFile (".config").getFullPathName();

    for (const auto& row : BadUtf8::rows())
    {
        if (row.holdsZero)
            continue;
        SCOPED_TRACE (row.what);
        ::setenv ("HOME", ("/home/" + row.bytes).c_str(), 1);
        EXPECT_EQ (ParamList::getUserApplicationDataDirectory().getFullPathName(), expected);
    }
}

// Pins the layout byte for byte: a blank line after the declaration, two spaces of indent, \r\n
// throughout, and each value as the text of an element with the parameter's internal name.
TEST (ParamList, FileIsWrittenInTheExactConfigurationFormat)
{
    TempDataFolder temp;
    auto list = twoParameters();
    ASSERT_TRUE (list->saveState ("global.conf", false));

    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<QuillonBraeLabs>\r\n"
                                  "  <sliderMode>linear</sliderMode>\r\n"
                                  "  <gain>2.5</gain>\r\n"
                                  "</QuillonBraeLabs>\r\n";

    EXPECT_EQ (readBytes (temp.file ("global.conf")), expected);
}

TEST (ParamList, SectionStoreLinesWrapOnlyPast255Characters)
{
    TempDataFolder temp;
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    ASSERT_TRUE (ParamManager::openConfig ("Solvrin.conf", file, root, true));

    ParamManager::setConfigValue_xml (*root, "shortcuts", "enabled", "1");
    ParamManager::setConfigValue_xml (*root, "shortcuts", "visualize_focus", "0");
    ParamManager::setConfigValue_xml (*root, "shortcuts", "mouse_focus", "1");
    ParamManager::setConfigValue_xml (*root, "ui_scale", "scale", "1.25");
    // Held to the end of the test and handed to both writes, which take the lock as an argument.
    const ConfigFileLock lock (file);
    ASSERT_TRUE (ConfigFileWriter::write (*root, lock).ok());

    // Over 60 characters (the library's own default) but under 255: one line.
    EXPECT_EQ (readBytes (file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                                 "  <shortcuts enabled=\"1\" visualize_focus=\"0\" mouse_focus=\"1\"/>\r\n"
                                 "  <ui_scale scale=\"1.25\"/>\r\n"
                                 "</QuillonBraeLabs>\r\n");

    // With its leading space each attribute takes 20 or 21 characters, 410 in all. Added to the 62
    // of the shortcuts line above, that makes 472, well past the limit of 255.
    for (int i = 0; i < 20; ++i)
        ParamManager::setConfigValue_xml (*root, "shortcuts", "key_number_" + juce::String (i), "1234");

    ASSERT_TRUE (ConfigFileWriter::write (*root, lock).ok());
    juce::StringArray lines;
    lines.addLines (readBytes (file));
    EXPECT_GT (lines.size(), 6);

    // The bound is 295, so the 472 characters left on a single line would fail here.
    for (auto& line : lines)
        EXPECT_LE (line.length(), 255 + 40) << line; // an attribute is never split

    std::unique_ptr<juce::XmlElement> reread;
    ASSERT_TRUE (ParamManager::openConfig ("Solvrin.conf", file, reread, false));
    // The false makes the order of attributes count too, so wrapping may change neither content
    // nor order.
    EXPECT_TRUE (reread->isEquivalentTo (root.get(), false));
}

TEST (ParamList, SavingReplacesTheFileThroughATemporaryFile)
{
    TempDataFolder temp;
    auto list = twoParameters();
    ASSERT_TRUE (list->saveState ("global.conf", true));
    const auto before = inodeOf (temp.file ("global.conf"));

    (*list)[1]->setLogicalValue (7.0, true);
    ASSERT_TRUE (list->saveState ("global.conf", true));

    // A new file took the old one's place, so a crash mid-write leaves the old one whole.
    EXPECT_NE (inodeOf (temp.file ("global.conf")), before);
    // Beside it only its lock file, which every writer takes: no temporary left.
    juce::StringArray names;
    // Hidden files are listed as well, so a leftover temporary would show up even if its name
    // began with a dot.
    for (const auto& f : temp.dataFolder().findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    // A directory listing has no fixed order. Sorted by character code, the dot of the lock file
    // comes before the "g".
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (", "), ".global.conf.lock, global.conf");
}

TEST (ParamList, MergeKeepsForeignContentAndNeverReplacesADocumentItCannotRead)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    auto file = temp.file ("global.conf");

    // Root and element differ from the list's own names in letter case and still have to match:
    // GAIN takes 2.5 in place and keeps its colour, sibling stays, and the absent sliderMode is
    // added.
    file.replaceWithText ("<quillonbraelabs><GAIN colour=\"red\">1.0</GAIN><sibling>42</sibling></quillonbraelabs>");
    auto list = twoParameters();
    ASSERT_TRUE (list->saveState ("global.conf", true));

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    auto* gain = root->getChildByName ("GAIN");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getStringAttribute ("colour"), "red");
    EXPECT_EQ (gain->getAllSubText(), "2.5");
    EXPECT_EQ (root->getChildByName ("sibling")->getAllSubText(), "42");
    EXPECT_NE (root->getChildByName ("sliderMode"), nullptr);

    // A document that cannot be merged into is left as it is, unless the
    // caller asked for a fresh file.
    file.replaceWithText ("<Other><sibling>42</sibling></Other>");
    // Uses writeState because saveState gives only a bool, while the outcome names the fault and
    // the file concerned.
    const auto outcome = list->writeState ("global.conf", true);
    EXPECT_EQ (outcome.fault, ConfigFileWriter::Fault::foreignDocument);
    EXPECT_EQ (outcome.file, file);
    EXPECT_EQ (file.loadFileAsString(), "<Other><sibling>42</sibling></Other>");

    ASSERT_TRUE (list->saveState ("global.conf", false));
    root = juce::parseXML (file);
    EXPECT_EQ (root->getTagName(), "QuillonBraeLabs");
    // Only the list's two parameters remain: without merging, the foreign root and its sibling
    // element are gone.
    EXPECT_EQ (root->getNumChildElements(), 2);
}

TEST (ParamList, LoadReadsWhatItCanAndCreatesAMissingFile)
{
    TempDataFolder temp;
    auto list = twoParameters();
    list->loadState ("global.conf");
    ASSERT_TRUE (temp.file ("global.conf").existsAsFile());

    // Unparsable texts and non-finite numbers leave the value as it was; the
    // not-saved flag does not stop reading.
    temp.file ("global.conf")
        .replaceWithText ("<QuillonBraeLabs><sliderMode>velocity</sliderMode><gain>nan</gain></QuillonBraeLabs>");
    list->loadState ("global.conf");
    // "velocity" is the first text, so the value went from its default 1 to 0, while "nan" in the
    // same file left gain at 2.5.
    EXPECT_EQ ((*list)[0]->getValueInt(), 0);
    EXPECT_DOUBLE_EQ ((*list)[1]->getLogicalValue(), 2.5);

    // Bytes that are no document at all: nothing is read, and the load posts
    // their set-aside to the file write queue, which the test waits for.
    while (LoadProblems::takeUntold().has_value()) // what earlier tests left untold
    {
    }
    // Unlike the well-formed foreign document of the merge test, which stays at its name, text
    // that is no XML is moved aside.
    temp.file ("global.conf").replaceWithText ("not xml at all");
    list->loadState ("global.conf");
    // Still the 0 from the load before: a failed load does not go back to the default of 1.
    EXPECT_EQ ((*list)[0]->getValueInt(), 0);
    // Must come before the checks on the folder, since the queue may not have moved the file yet
    // when loadState returns.
    ASSERT_TRUE (writesDone()) << "the set-aside the load posted";

    EXPECT_FALSE (temp.file ("global.conf").exists());
    const auto aside = temp.dataFolder().findChildFiles (juce::File::findFiles, false, "global.conf.unreadable-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (readBytes (aside[0]), "not xml at all") << "set aside unchanged";

    // Told once, and taken here: nothing is left for another test to find.
    const auto told = LoadProblems::takeUntold();
    ASSERT_TRUE (told.has_value());
    EXPECT_EQ (told->keptAs, aside[0]);
    EXPECT_FALSE (LoadProblems::takeUntold().has_value());

    // The next load finds no file and makes it anew.
    list->loadState ("global.conf");
    EXPECT_TRUE (juce::parseXML (temp.file ("global.conf")) != nullptr);
}

TEST (ParamList, NotSavedParametersAreSkippedOnWriteButRead)
{
    ParamList list (1);
    list.addParameter (0, new Parameter ("hidden", "H", "", 0.0, 10.0, 1.0, 0, "", Parameter::notSaved));
    juce::XmlElement root ("QuillonBraeLabs");
    list.saveState (root);
    EXPECT_EQ (root.getNumChildElements(), 0);

    // Built by hand, since saving leaves this element out. A value of 7 lies within 0 to 10 and
    // differs from the default of 1, so it can only come from reading.
    root.createNewChildElement ("hidden")->addTextElement ("7");
    list.loadState (root);
    EXPECT_DOUBLE_EQ (list[0]->getLogicalValue(), 7.0);
}

TEST (ParamManager, ConfigValuesUseTheAlternativeKeyOnlyWhenTheKeyIsAbsent)
{
    juce::XmlElement root ("QuillonBraeLabs");
    ParamManager::setConfigValue_xml (root, "ui_scale", "old_scale", "1.50");

    juce::String out ("unchanged");
    // Only old_scale is stored, so the plain lookup misses and must leave the caller's text
    // untouched. A caller can therefore preset its default in out.
    EXPECT_FALSE (ParamManager::getConfigValue_xml (root, "ui_scale", "scale", out));
    EXPECT_EQ (out, "unchanged");
    // The section name matches in another letter case.
    EXPECT_TRUE (ParamManager::getConfigValue_xml (root, "UI_SCALE", "scale", "old_scale", out));
    EXPECT_EQ (out, "1.50");

    // An empty value still counts as present, so the lookup gives "" and does not fall back to the
    // 1.50 under old_scale.
    ParamManager::setConfigValue_xml (root, "ui_scale", "scale", "");
    EXPECT_TRUE (ParamManager::getConfigValue_xml (root, "ui_scale", "scale", "old_scale", out));
    EXPECT_EQ (out, "");

    ParamManager::setConfigValue_xml (root, "abc", "def", "x");
    // The hash multiplies by 31 and adds the next character: 97 * 961 + 98 * 31 + 99 = 96354.
    // Lookups by hash depend on this number staying the same.
    EXPECT_EQ (juce::String ("abc").hashCode(), 96354);
    EXPECT_TRUE (ParamManager::getConfigValueByHash_xml (root, 96354, juce::String ("def").hashCode(), out));
    EXPECT_EQ (out, "x");
    // The section hash matches but no key in it hashes to 1; both must fit.
    EXPECT_FALSE (ParamManager::getConfigValueByHash_xml (root, 96354, 1, out));
}

TEST (ParamManager, OpenConfigCreatesOnlyWhenAskedAndNeverWrites)
{
    TempDataFolder temp;
    juce::File file;
    auto marker = std::make_unique<juce::XmlElement> ("marker");
    // Kept because the move empties marker. The check below compares addresses, so a failed open
    // has to leave the very same element in place.
    auto* markerPtr = marker.get();
    std::unique_ptr<juce::XmlElement> root = std::move (marker);

    EXPECT_FALSE (ParamManager::openConfig ("Solvrin.conf", file, root, false));
    EXPECT_EQ (root.get(), markerPtr);

    // Asked to create, it makes the folder and a fresh root in memory; the file appears only with
    // a later write.
    EXPECT_TRUE (ParamManager::openConfig ("Solvrin.conf", file, root, true));
    EXPECT_EQ (root->getTagName(), "QuillonBraeLabs");
    EXPECT_TRUE (temp.dataFolder().isDirectory());
    EXPECT_FALSE (temp.file ("Solvrin.conf").exists());

    temp.file ("Solvrin.conf").replaceWithText ("<Foreign a=\"1\"/>");
    // The call fails, yet root now holds the foreign document, so callers must go by the result
    // and not by whether root is set.
    EXPECT_FALSE (ParamManager::openConfig ("Solvrin.conf", file, root, true));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Foreign");

    // These calls take a file name instead of an open root. Another name is used because
    // Solvrin.conf now holds the foreign document.
    ParamManager::setConfigValue_slow ("other.conf", "s", "k", "v");
    juce::String out;
    EXPECT_TRUE (ParamManager::getConfigValue_slow ("other.conf", "s", "k", out));
    EXPECT_EQ (out, "v");
}

TEST (BandsStringParamList, WithoutBandParametersEverythingIsAnOrdinaryString)
{
    ParamManager pm (2, 0, 0);
    // listIndex starts at 7 so that the -1 expected below is seen to be written by the call.
    int listIndex = 7, band = 0, p = 0, hostIndex = -1;
    EXPECT_EQ (pm.getNumBands(), 0);
    EXPECT_FALSE (pm.isDynamicBandParam (1, 3, listIndex));
    EXPECT_EQ (listIndex, -1);
    EXPECT_FALSE (pm.setBandParamAsString ("_Bands_", "3"));
    EXPECT_TRUE (pm.getBandParamsAsStrings (false).empty());
    EXPECT_FALSE (pm.isParamVisibleToHost (10000 + 3 * 100 + 1, hostIndex));
    // Decoding is plain arithmetic and works without any bands: 10312 - 10000 = 312, which is band
    // 3 and parameter 12. Looking up that index still ends at the placeholder.
    EXPECT_TRUE (pm.decodeBandParameter (10312, band, p));
    EXPECT_EQ (band, 3);
    EXPECT_EQ (p, 12);
    EXPECT_EQ (pm[10312], &ParamList::fake_parameter);

    // Setting merges into what is there, so a and _Bands_ outlive the second call, whereas
    // overwriting below drops all earlier entries.
    pm.setStringParameters ({{"a", "1"}, {"_Bands_", "2"}});
    pm.setStringParameters ({{"b", "2"}});
    EXPECT_EQ (pm.getStringParameters(), (StringParamList::StringMap{{"_Bands_", "2"}, {"a", "1"}, {"b", "2"}}));

    pm.overwriteStringParameters ({{"c", "3"}});
    EXPECT_EQ (pm.getStringParameters(), (StringParamList::StringMap{{"c", "3"}}));
    EXPECT_EQ (pm.getStringParameter ("missing"), "");
}

TEST (BandsStringParamList, LinkedParametersAreMarkedOnlyWhenTheirTextChanges)
{
    ParamManager pm (1, 0, 0);
    Parameter linked ("l", "L", "", 0.0, 1.0, 0.0, 0, "", 0);
    // Text and link are put into the maps directly, so nothing has marked the parameter before the
    // first check. Setting "x" again is then no change, while "y" sets all sixteen bits.
    pm.string_parameters["name"] = "x";
    pm.linked_parameters["name"] = &linked;

    pm.setStringParameters ({{"name", "x"}});
    EXPECT_EQ (linked.getChangedBits(), 0u);
    pm.setStringParameters ({{"name", "y"}});
    EXPECT_EQ (linked.getChangedBits(), 0xffffu);
    EXPECT_EQ (pm.getStringParameter ("name"), "y");
}
