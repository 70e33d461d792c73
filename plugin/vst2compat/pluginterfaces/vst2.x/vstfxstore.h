// The few definitions JUCE's VST3 client needs to write and read its state in
// the layout of a VST2 chunk bank, so that a project saved with the VST2 build of
// the plug-in opens with the VST3 one and the other way round.
//
// JUCE includes this file inside its own namespace (Vst2), so it must not
// include anything itself. All multi-byte fields are stored big-endian in the
// stream; JUCE swaps them.
//
// Stream layout written by the client:
//   'VstW' header: magic, header size (8), version (1), bypass flag
//   bank header (160 bytes): see fxBank
//   the plug-in's own state block (fxBank::content.data.size bytes)

#pragma once

// Magic values (big-endian character codes): 'CcnK' chunk, 'FBCh' bank of
// opaque state, 'VstW' header; JUCE builds them with ByteOrder::bigEndianInt.

/** A bank chunk whose content is one opaque block of plug-in state. */
struct fxBank
{
    int chunkMagic;     // 'CcnK'
    int byteSize;       // size of this chunk after these two fields
    int fxMagic;        // 'FBCh'
    int version;        // 2
    int fxID;           // the plug-in's unique ID
    int fxVersion;      // the plug-in's version code
    int numPrograms;
    int currentProgram;
    char future[124];   // zero

    union
    {
        struct
        {
            int size;       // size of the state block
            char chunk[1];  // the state block starts here, 160 bytes into the bank
        } data;
    } content;
};
