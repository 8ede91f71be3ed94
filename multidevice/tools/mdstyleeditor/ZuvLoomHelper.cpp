/*
 * Copies a ZUV bitmap row by row into a 32-bit Loom bitmap, which is created when missing and
 * resized to the source.
 */
#include "mdstyleeditor/ZuvLoomHelper.h"

#include <cstring>

void BitmapToLoomBitmap(Zuv::TBitmap& source, std::unique_ptr<::TBitmap>& dest)
{
    if (!dest) dest = std::make_unique<::TBitmap>();
    dest->SetSize32(source.Width(), source.Height());
    Zuv::TBitmapData data;
    if (!source.Map(Zuv::TMapAccess::Read, data)) return;
    struct Unmap {
        Zuv::TBitmap& bitmap;
        Zuv::TBitmapData& data;
        ~Unmap() { bitmap.Unmap(data); }
    } unmap{source, data};
    // The source's rows lie Pitch bytes apart, which needn't equal the width times 4.
    const std::size_t rowBytes = std::size_t(data.Width) * 4;
    for (int y = 0; y < data.Height; ++y)
        if (uchar* line = dest->ScanLine(y)) std::memcpy(line, data.Data + std::size_t(y) * data.Pitch, rowBytes);
}
