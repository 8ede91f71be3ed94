// The class library's font as a QFont.
#include "loom/Fonts.h"

QFont TFont::ToQFont() const
{
    QFont f(Name);
    if (Size > 0) f.setPointSize(Size);
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    if (Pitch == fpFixed) f.setFixedPitch(true);
    return f;
}
