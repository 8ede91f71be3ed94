// The flags of the system locale that layouts depend on, from the system's
// ANSI code page (rtl/CodePages.h): far-east for the double-byte code pages
// (932, 936, 949, 950), middle-east for Hebrew and Arabic (1255, 1256).
#pragma once

#include "rtl/CodePages.h"

struct TSysLocale {
    bool FarEast = false;
    bool MiddleEast = false;
};

inline TSysLocale SysLocale()
{
    const int cp = kx::ansiCodePage();
    TSysLocale l;
    l.FarEast = cp == 932 || cp == 936 || cp == 949 || cp == 950;
    l.MiddleEast = cp == 1255 || cp == 1256;
    return l;
}
