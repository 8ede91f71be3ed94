// Fonts as the library's canvases see them.  The default canvas kind
// chooses how font families and faces are listed: the accelerated canvas
// reads the installed families (fontconfig, through Qt; English names,
// each family once, sorted) and their real faces; the plain canvas lists
// the same families in the order the system gives them and offers the four
// standard faces.  The kind is a setting of the process.
#pragma once

#include "zuv/Graphics.h"

#include <QString>
#include <QStringList>

namespace Zuv {

enum class TCanvasKind { Accelerated, Plain };
ZUV_EXPORT TCanvasKind DefaultCanvasKind();
ZUV_EXPORT void SetDefaultCanvasKind(TCanvasKind kind);

// The installed font families.
ZUV_EXPORT QStringList FontFamilies();
// The faces of a family: its real faces (accelerated), or "Regular",
// "Bold", "Italic" and "Bold Italic" (plain).
ZUV_EXPORT QStringList FontFaces(const QString& family);
// The style of a face.  Accelerated: the face's own weight, slant and
// stretch (fontconfig's), with the bold and italic simple styles in step
// (files keep only those).  Plain: the weight and slant of the family's
// first font, and the simple styles the face's name stands for ("Bold",
// "Italic", "Bold Italic").
ZUV_EXPORT TFontStyleExt FaceStyleExt(const QString& family, const QString& face);

// The shortcuts the library registers for its menus and actions, in order
// (Ctrl+A to Ctrl+Z, the function keys alone and with Shift, Ctrl and
// Shift+Ctrl, Insert and Delete alone and with Shift and Ctrl).
ZUV_EXPORT QList<int> RegisteredShortCuts();

} // namespace Zuv
