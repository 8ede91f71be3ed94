// Records of the Windows resource directory of the published executable
// format, and the icon and cursor group records, as stored (packed,
// little-endian).
#pragma once

#include <cstdint>

#pragma pack(push, 1)

struct IMAGE_RESOURCE_DIRECTORY {
    std::uint32_t Characteristics;
    std::uint32_t TimeDateStamp;
    std::uint16_t MajorVersion;
    std::uint16_t MinorVersion;
    std::uint16_t NumberOfNamedEntries;
    std::uint16_t NumberOfIdEntries;
};
using PIMAGE_RESOURCE_DIRECTORY = IMAGE_RESOURCE_DIRECTORY*;

struct IMAGE_RESOURCE_DIRECTORY_ENTRY {
    std::uint32_t Name;         // high bit: offset of a name string; else an id
    std::uint32_t OffsetToData; // high bit: offset of a sub-directory
};
using PIMAGE_RESOURCE_DIRECTORY_ENTRY = IMAGE_RESOURCE_DIRECTORY_ENTRY*;

struct IMAGE_RESOURCE_DATA_ENTRY {
    std::uint32_t OffsetToData;
    std::uint32_t Size;
    std::uint32_t CodePage;
    std::uint32_t Reserved;
};
using PIMAGE_RESOURCE_DATA_ENTRY = IMAGE_RESOURCE_DATA_ENTRY*;

struct IMAGE_RESOURCE_DIR_STRING_U {
    std::uint16_t Length;
    char16_t NameString[1];
};
using PIMAGE_RESOURCE_DIR_STRING_U = IMAGE_RESOURCE_DIR_STRING_U*;

struct TIconHeader {
    std::uint16_t wReserved;
    std::uint16_t wType;
    std::uint16_t wCount;
};

struct TIconResInfo {
    std::uint8_t bWidth;
    std::uint8_t bHeight;
    std::uint8_t bColorCount;
    std::uint8_t bReserved;
    std::uint16_t wPlanes;
    std::uint16_t wBitCount;
    std::uint32_t lBytesInRes;
    std::uint16_t wNameOrdinal;
};

struct TCursorResInfo {
    std::uint16_t wWidth;
    std::uint16_t wHeight;
    std::uint16_t wPlanes;
    std::uint16_t wBitCount;
    std::uint32_t lBytesInRes;
    std::uint16_t wNameOrdinal;
};

#pragma pack(pop)

static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY) == 16);
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8);
static_assert(sizeof(IMAGE_RESOURCE_DATA_ENTRY) == 16);
static_assert(sizeof(TIconResInfo) == 14);
static_assert(sizeof(TCursorResInfo) == 14);

// The standard resource type numbers.
enum TResourceType : std::uint8_t {
    rtUnknown0,
    rtCursorEntry,
    rtBitmap,
    rtIconEntry,
    rtMenu,
    rtDialog,
    rtString,
    rtFontDir,
    rtFont,
    rtAccelerators,
    rtRCData,
    rtMessageTable,
    rtCursor,
    rtUnknown13,
    rtIcon,
    rtUnknown15,
    rtVersion,
};
