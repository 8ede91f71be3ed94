// ZUV pictures for Loom: a ZUV bitmap copied into a Loom bitmap.
#pragma once

#include "mdstyleeditor/Export.h"

#include "loom/Graphics.h"
#include "zuv/Graphics.h"

#include <memory>

// Makes dest (created when null) a device-independent bitmap of 32 bits a
// pixel of the source's size and copies the source's rows into it.  A
// source that cannot be mapped (empty, or its canvas in a scene) leaves the
// sized bitmap without its pixels.
MDSTYLEEDITOR_EXPORT void BitmapToLoomBitmap(Zuv::TBitmap& source, std::unique_ptr<::TBitmap>& dest);
