#pragma once

#include "ConfigFileNames.h"
#include "LocalDataFileSystem.h"
#include "LocalDataPackage.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

/**
    Helpers of the local-data package tests: a temporary application-data
    folder, byte-exact snapshots of folder trees, a raw zip writer that can
    write what no friendly archiver would (links, lying sizes, hostile
    names), a reader of an archive's central directory, and a file system
    that fails on request.
*/
namespace localdata
{
/** A fresh application-data folder holding the data folder "Quillon Brae Labs". */
class TempAppData
{
public:
    TempAppData()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("solvrin-localdata-" + juce::String (::getpid()) + "-"
                                   + juce::String::toHexString (juce::Random().nextInt64())))
    {
        appData().createDirectory();
        outside().createDirectory();
    }

    ~TempAppData() { LocalDataFileSystem::system().deleteRecursively (root); }

    juce::File appData() const { return root.getChildFile ("appdata"); }
    juce::File data() const { return appData().getChildFile ("Quillon Brae Labs"); }
    juce::File sibling (const char* suffix) const { return appData().getChildFile (juce::String ("Quillon Brae Labs") + suffix); }

    /** A folder beside the application-data folder: packages and targets go here. */
    juce::File outside() const { return root.getChildFile ("outside"); }

    juce::File root;
};

/** Writes a configuration document that the plug-ins accept. */
inline void writeConf (const juce::File& file, const juce::String& body = "<s k=\"v\"/>")
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillonBraeLabs>" + body
                          + "</QuillonBraeLabs>\n");
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

/** Every path under folder (relative, '/'-separated) with what it is: the
    bytes of a file, "<dir>" or "<link>target". Links are not followed. */
using Tree = std::map<std::string, std::string>;

inline void snapshotInto (const juce::File& folder, const std::string& prefix, Tree& tree)
{
    auto& fs = LocalDataFileSystem::system();

    for (auto& child : fs.childrenOf (folder))
    {
        const auto name = prefix + child.getFileName().toStdString();

        switch (fs.kindOf (child))
        {
            case LocalDataFileSystem::Kind::directory:
                tree[name] = "<dir>";
                snapshotInto (child, name + "/", tree);
                break;
            case LocalDataFileSystem::Kind::link:
                tree[name] = "<link>" + child.getNativeLinkedTarget().toStdString();
                break;
            case LocalDataFileSystem::Kind::file:
            {
                juce::MemoryBlock bytes;
                child.loadFileAsData (bytes);
                tree[name] = bytes.toString().toStdString();
                break;
            }
            default:
                tree[name] = "<other>";
                break;
        }
    }
}

/** The tree without the configuration files' lock files at its top: they
    are the lock's, made by any writer, no data, and never packed. */
inline Tree withoutLockFiles (Tree tree)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.find ('/') == std::string::npos && ConfigFileNames::isLockFile (juce::String (it->first))
                 ? tree.erase (it)
                 : std::next (it);

    return tree;
}

/** The tree under folder; {"": "<missing>"} when folder does not exist. */
inline Tree snapshot (const juce::File& folder)
{
    Tree tree;

    if (LocalDataFileSystem::system().kindOf (folder) == LocalDataFileSystem::Kind::missing)
        tree[""] = "<missing>";
    else
        snapshotInto (folder, "", tree);

    return tree;
}

//==============================================================================
/** One entry of a raw archive. */
struct RawEntry
{
    std::string name;
    std::string data;
    juce::uint32 externalAttributes = 0x81A40000; ///< regular file, rw-r--r--
    bool deflate = false;
    juce::int64 declaredSize = -1; ///< the uncompressed size written in the headers; -1: the true one
};

inline juce::uint32 crc32 (const std::string& data)
{
    juce::uint32 crc = 0xffffffff;

    for (unsigned char byte : data)
    {
        crc ^= byte;

        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }

    return ~crc;
}

/** A zip archive as the entries say, entry count truncated to 16 bits as the format does. */
inline juce::MemoryBlock writeRawZip (const std::vector<RawEntry>& entries)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::MemoryOutputStream central;

    for (auto& e : entries)
    {
        std::string payload = e.data;

        if (e.deflate)
        {
            juce::MemoryOutputStream packed;
            {
                juce::GZIPCompressorOutputStream z (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
                z.write (e.data.data(), e.data.size());
            }
            payload.assign ((const char*)packed.getData(), packed.getDataSize());
        }

        const auto size = (juce::uint32)(e.declaredSize < 0 ? (juce::int64)e.data.size() : e.declaredSize);
        const auto crc = crc32 (e.data);
        const auto offset = (juce::uint32)out.getPosition();
        const auto method = (short)(e.deflate ? 8 : 0);

        auto common = [&] (juce::OutputStream& s)
        {
            s.writeShort (20);
            s.writeShort ((short)0x800);
            s.writeShort (method);
            s.writeShort (0);
            s.writeShort ((short)((2020 - 1980) << 9 | 1 << 5 | 1));
            s.writeInt ((int)crc);
            s.writeInt ((int)payload.size());
            s.writeInt ((int)size);
            s.writeShort ((short)e.name.size());
            s.writeShort (0);
        };

        out.writeInt (0x04034b50);
        common (out);
        out.write (e.name.data(), e.name.size());
        out.write (payload.data(), payload.size());

        central.writeInt (0x02014b50);
        central.writeShort (0x031e); // made by: Unix
        common (central);
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0);
        central.writeInt ((int)e.externalAttributes);
        central.writeInt ((int)offset);
        central.write (e.name.data(), e.name.size());
    }

    const auto centralOffset = (juce::uint32)out.getPosition();
    out.write (central.getData(), central.getDataSize());
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short)entries.size());
    out.writeShort ((short)entries.size());
    out.writeInt ((int)central.getDataSize());
    out.writeInt ((int)centralOffset);
    out.writeShort (0);
    out.flush();
    return block;
}

/** One record of an archive's central directory. */
struct CentralRecord
{
    std::string name;
    int method = -1;
    juce::uint32 externalAttributes = 0;
};

/** The central directory of a zip file, read without JUCE's reader. */
inline std::vector<CentralRecord> readCentralDirectory (const juce::File& zip)
{
    juce::MemoryBlock bytes;
    zip.loadFileAsData (bytes);
    const auto* d = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    auto u16 = [d] (size_t at) { return (juce::uint32)(d[at] | d[at + 1] << 8); };
    auto u32 = [d] (size_t at) { return (juce::uint32)(d[at] | d[at + 1] << 8 | d[at + 2] << 16) | (juce::uint32)d[at + 3] << 24; };

    std::vector<CentralRecord> records;

    if (size < 22)
        return records;

    size_t eocd = size - 22;

    while (eocd > 0 && u32 (eocd) != 0x06054b50)
        --eocd;

    if (u32 (eocd) != 0x06054b50)
        return records;

    size_t at = u32 (eocd + 16);

    for (juce::uint32 i = 0, n = u16 (eocd + 10); i < n && at + 46 <= size; ++i)
    {
        CentralRecord r;
        r.method = (int)u16 (at + 10);
        r.externalAttributes = u32 (at + 38);
        const auto nameLength = u16 (at + 28);
        r.name.assign ((const char*)d + at + 46, nameLength);
        records.push_back (r);
        at += 46 + nameLength + u16 (at + 30) + u16 (at + 32);
    }

    return records;
}

//==============================================================================
/** An archive entry holding a configuration document the plug-ins accept. */
inline RawEntry confEntry (const std::string& name)
{
    return { name, "<QuillonBraeLabs><s k=\"v\"/></QuillonBraeLabs>" };
}

/** A package that every importer must refuse without touching anything. */
struct HostilePackage
{
    const char* what;
    std::function<juce::MemoryBlock()> bytes;
    LocalDataPackage::Status expected;
};

/** The hostile packages: unsafe names, links, devices, bombs, lying sizes,
    missing or foreign "global.conf", and what is no zip at all. */
inline std::vector<HostilePackage> hostilePackages()
{
    using Status = LocalDataPackage::Status;
    const std::string zeros33MiB ((33 << 20), '\0');
    std::vector<RawEntry> manyEntries;

    for (int i = 0; i < 100000; ++i)
        manyEntries.push_back ({ "f" + std::to_string (i), "" });

    manyEntries.push_back (confEntry ("global.conf"));

    const auto zip = [] (std::vector<RawEntry> entries) { return [entries] { return writeRawZip (entries); }; };
    const auto withConf = [] (RawEntry e) { return std::vector<RawEntry> { confEntry ("global.conf"), e }; };

    return {
        { "../evil", zip (withConf ({ "../evil", "x" })), Status::invalidPackage },
        { "sub/../../evil", zip (withConf ({ "sub/../../evil", "x" })), Status::invalidPackage },
        { "absolute path", zip (withConf ({ "/tmp/evil", "x" })), Status::invalidPackage },
        { "backslash path", zip (withConf ({ "..\\evil", "x" })), Status::invalidPackage },
        { "empty name", zip (withConf ({ "", "x" })), Status::invalidPackage },
        { "control character", zip (withConf ({ "a\x1b[2Jb", "x" })), Status::invalidPackage },
        { "name over 255 bytes", zip (withConf ({ std::string (256, 'n'), "x" })), Status::invalidPackage },
        { "9 levels deep", zip (withConf ({ "1/2/3/4/5/6/7/8/9", "x" })), Status::invalidPackage },
        { "link global.conf -> /etc/passwd", zip ({ { "global.conf", "/etc/passwd", 0xA1FF0000 } }), Status::invalidPackage },
        { "link to / then a file through it",
          zip ({ confEntry ("global.conf"), { "root", "/", 0xA1FF0000 }, { "root/tmp/evil", "x" } }), Status::invalidPackage },
        { "a device entry", zip (withConf ({ "dev", "", 0x21B60000 })), Status::invalidPackage },
        { "100k entries", [manyEntries] { return writeRawZip (manyEntries); }, Status::invalidPackage },
        { "oversized entry", zip (withConf ({ "big", zeros33MiB, 0x81A40000, true })), Status::invalidPackage },
        { "oversized entry whose header says 10 bytes",
          zip (withConf ({ "big", zeros33MiB, 0x81A40000, true, 10 })), Status::invalidPackage },
        { "global.conf only in a subfolder", zip ({ confEntry ("sub/global.conf") }), Status::invalidPackage },
        { "global.conf is a folder", zip ({ { "global.conf/", "", 0x41ED0000 }, confEntry ("global.conf/x") }),
          Status::invalidPackage },
        { "global.conf that is not ours", zip ({ { "global.conf", "<presets/>" } }), Status::invalidPackage },
        { "global.conf with an entity",
          zip ({ { "global.conf", "<!DOCTYPE QuillonBraeLabs [<!ENTITY e \"x\">]><QuillonBraeLabs>&e;</QuillonBraeLabs>" } }),
          Status::invalidPackage },
        { "a damaged product file", zip (withConf ({ "Solvrin.conf", "<QuillonBraeLabs" })), Status::invalidPackage },
        { "not a zip", [] { return juce::MemoryBlock ("just some text, no archive", 26); }, Status::invalidPackage },
        { "an empty zip", zip ({}), Status::invalidPackage },
        { "entry larger than its data",
          zip ({ confEntry ("global.conf"), { "short", "abc", 0x81A40000, false, 10 } }), Status::unzipFailed },
        { "a file, then a file beneath it", zip ({ confEntry ("global.conf"), { "a", "x" }, { "a/b", "y" } }),
          Status::unzipFailed },
    };
}

//==============================================================================
/**
    The system's file operations, except that the changing call number
    failAt (counted from 1 across createDirectory, deleteRecursively,
    rename, exchange and writeFile) fails without effect, or, for writeFile,
    after writing a few bytes; with failFromThereOn every later changing
    call fails too, as if the process had stopped there (a power cut).
    Without exchanges, every exchange is refused as by a file system that
    offers none (counted and logged all the same). Every sync of the folder
    named failSyncsOf fails as on a disk error. Every changing call, and
    every sync of a folder, is logged.
*/
class FaultyFileSystem : public SystemLocalDataFileSystem
{
public:
    int failAt = 0;
    bool failFromThereOn = false;
    bool withoutExchanges = false;
    juce::String failSyncsOf; ///< the name of a folder whose syncs fail
    int calls = 0;
    juce::StringArray log;

    Exchange exchange (const juce::File& first, const juce::File& second) override
    {
        if (fails ("exchange " + first.getFileName() + " <-> " + second.getFileName()))
            return Exchange::failed;

        return withoutExchanges ? Exchange::unsupported : SystemLocalDataFileSystem::exchange (first, second);
    }

    bool createDirectory (const juce::File& folder) override
    {
        return !fails ("createDirectory " + folder.getFileName()) && SystemLocalDataFileSystem::createDirectory (folder);
    }

    bool deleteRecursively (const juce::File& path) override
    {
        return !fails ("deleteRecursively " + path.getFileName())
               && SystemLocalDataFileSystem::deleteRecursively (path);
    }

    bool rename (const juce::File& from, const juce::File& to, bool replaceExisting) override
    {
        return !fails ("rename " + from.getFileName() + " -> " + to.getFileName())
               && SystemLocalDataFileSystem::rename (from, to, replaceExisting);
    }

    bool writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writer) override
    {
        if (fails ("writeFile " + file.getFileName()))
        {
            SystemLocalDataFileSystem::writeFile (file, [] (juce::OutputStream& out)
                                                  {
                                                      out.writeString ("partial");
                                                      return false;
                                                  });
            return false;
        }

        return SystemLocalDataFileSystem::writeFile (file, writer);
    }

    /** Logged, not counted: a sync changes nothing. */
    bool syncFolder (const juce::File& folder) override
    {
        const bool fail = failSyncsOf.isNotEmpty() && folder.getFileName() == failSyncsOf;
        log.add ((fail ? "FAIL syncFolder " : "syncFolder ") + folder.getFileName());
        return SystemLocalDataFileSystem::syncFolder (folder) && !fail;
    }

private:
    bool fails (const juce::String& what)
    {
        ++calls;
        const bool fail = failAt > 0 && (calls == failAt || (failFromThereOn && calls > failAt));
        log.add ((fail ? "FAIL " : "") + what);
        return fail;
    }
};
} // namespace localdata
