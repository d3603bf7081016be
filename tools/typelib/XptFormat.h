// The XPCOM type library file (.xpt), format version 1, as its public
// description gives it (mozilla.org/scriptable/typelib_file.html): a header
// with the interface directory behind it, then a data pool that holds names
// and interface descriptors. Integers are big-endian. Offsets into the data
// pool count from 1 (0 means none); docs/host-abi.md lists every record.
#pragma once

#include <cstdint>

constexpr char kXptMagic[16] = {'X', 'P', 'C', 'O', 'M', '\n', 'T',  'y',
                                'p', 'e', 'L', 'i', 'b', '\r', '\n', '\x1a'};
constexpr uint8_t kXptMajorVersion = 1;
// Readers of major version 1 take every minor version; 2 is the one whose
// readers know the AString type.
constexpr uint8_t kXptMinorVersion = 2;

// magic, versions, interface count, file length, directory and data pool
// offsets; the annotations follow.
constexpr uint32_t kXptHeaderFixedSize = 16 + 1 + 1 + 2 + 4 + 4 + 4;
// iid (16), name, name space, descriptor (3 offsets).
constexpr uint32_t kXptDirectoryEntrySize = 16 + 3 * 4;

// Annotation: one byte, then for a private one the creator and data strings.
constexpr uint8_t kXptAnnotationLast = 0x80;
constexpr uint8_t kXptAnnotationTagMask = 0x7f;
constexpr uint8_t kXptAnnotationEmpty = 0;
constexpr uint8_t kXptAnnotationPrivate = 1;

// Interface descriptor flags.
constexpr uint8_t kXptInterfaceScriptable = 0x80;
constexpr uint8_t kXptInterfaceFunction = 0x40;

// Method descriptor flags.
constexpr uint8_t kXptMethodGetter = 0x80;
constexpr uint8_t kXptMethodSetter = 0x40;
constexpr uint8_t kXptMethodNotXpcom = 0x20;
constexpr uint8_t kXptMethodConstructor = 0x10;
constexpr uint8_t kXptMethodHidden = 0x08;

// Parameter descriptor flags.
constexpr uint8_t kXptParamIn = 0x80;
constexpr uint8_t kXptParamOut = 0x40;
constexpr uint8_t kXptParamRetval = 0x20;
constexpr uint8_t kXptParamShared = 0x10;
constexpr uint8_t kXptParamDipper = 0x08;

// Type descriptor prefix: three flags and the tag.
constexpr uint8_t kXptTypePointer = 0x80;
constexpr uint8_t kXptTypeUniquePointer = 0x40;
constexpr uint8_t kXptTypeReference = 0x20;
constexpr uint8_t kXptTypeTagMask = 0x1f;

// The tags this writer uses: nsresult is carried as uint32.
constexpr uint8_t kXptTagUint32 = 6;
constexpr uint8_t kXptTagBool = 10;
constexpr uint8_t kXptTagAString = 25;
