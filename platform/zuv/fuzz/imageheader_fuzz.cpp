// Any bytes through the codec manager's header reader: an image size or a
// refusal (an empty size), never a decode.  The stream's position is kept.
#include "zuv/Graphics.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) std::abort();
    const Zuv::TSizeF s = Zuv::TBitmapCodecManager::GetImageSize(buffer);
    if (buffer.pos() != 0) std::abort();
    // A refusal is no size at all; a size is positive both ways.
    if (s.isValid() && (s.width() <= 0 || s.height() <= 0)) std::abort();
    return 0;
}
