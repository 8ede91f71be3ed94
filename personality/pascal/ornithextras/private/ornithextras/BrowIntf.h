// Types of the host's browser interface that the browser back end shares
// with the host: table kinds, the vector of browser procedures and the
// browser's load record.  Nothing here has code.
#pragma once

#include "ornithhostcore/PascalSymbols.h"

#include <cstdint>

namespace BrowIntf {

enum TableKind { WhatTableSymbol, WhatTableMember, WhatTableClass, WhatTableType };

// The host's reference list (opaque here).
struct TRefList;
using PRefList = TRefList*;

using MJCallBackProc = std::int32_t (*)(std::uint16_t ACallBack, void*& WorkSpace);
using MJFindDeclProc = std::int32_t (*)(PSymbol Symbol, std::uint16_t Flags);
using MJFindSymbolProc = PSymbol (*)(const char16_t* SymbolName, PSymbol Scope, std::uint16_t Flags);
using MJGetSymbolsProc = std::uint16_t (*)(PSymbol Root, std::uint16_t Flags, PSymList SymList);
using MJGetSymFlagsProc = std::uint32_t (*)(PSymbol Symbol);
using MJGetObjectTypeProc = PSymbol (*)(PSymbol Symbol, std::uint16_t Flags);
using MJGetSymbolTextProc = void (*)(PSymbol Symbol, char16_t* Text, std::uint16_t TextSize, std::uint16_t Flags);
using MJGetReferencesProc = std::uint16_t (*)(PSymbol Symbol, PRefList RefList);
using MJGetFileNameProc = const char16_t* (*)(std::int32_t Index);
using MJGetFileIndexProc = std::int32_t (*)(const char16_t* Name);

struct TpuVector {
    MJFindSymbolProc FindSymbol;
    MJFindDeclProc FindDeclaration;
    MJGetSymbolsProc GetSymbols;
    MJGetSymFlagsProc GetSymbolFlags;
    MJGetObjectTypeProc GetObjectType;
    MJGetSymbolTextProc GetSymbolText;
    MJGetReferencesProc GetReferences;
    MJGetFileNameProc GetFileName;
    MJGetFileIndexProc GetFileIndex;
};
using PTpuVector = TpuVector*;

// fName: a file name of up to 80 UTF-16 units, zero-terminated.
struct TBrowserLoad {
    std::int32_t xPos;
    std::int32_t yPos;
    char fName[160];
    void* HWndAfter;
    std::uint8_t fMakeActive;
};
using PBrowserLoad = TBrowserLoad*;

} // namespace BrowIntf
