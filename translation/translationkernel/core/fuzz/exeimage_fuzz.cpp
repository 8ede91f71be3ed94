// Fuzz harness of the executable resource reader: the input is a PE file.
// The reader maps files, so each input is written to one private temporary
// file first.  Everything the reader offers is walked (lists, hidden icon
// and cursor images, names, renderings); EExeError is the only refusal.
// Seeds: two small resource-only DLLs (PE32 and PE32+) linked by mingw-w64
// ld from a windres object, and damaged forms of them (a directory cycle, a
// count beyond the data, a cut file, a wrong optional-header magic).
#include "translationkernel/PolyxExeImage.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

namespace {

void exfWalk(TResourceList* list, int depth)
{
    if (depth > 8) return;
    for (int i = 0; i < list->Count(); ++i) {
        TResourceItem* item = list->GetResourceItem(i);
        item->GetName();
        item->Language();
        item->DirectoryData();
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        if (item->IsList()) {
            exfWalk(item->List(), depth + 1);
        } else {
            item->SaveToStream(buf);
            TStringList lines;
            item->AssignTo(lines);
            TPicture picture;
            try {
                item->AssignTo(picture);
            } catch (const EExeError&) {
                throw;
            } catch (const EConvertError&) {
                // not a picture kind
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file->flush();
    try {
        TExeImage image(nullptr, file->fileName());
        exfWalk(image.Resources(), 0);
        for (TResourceList* hidden : {image.iconResources(), image.cursorResources()})
            if (hidden) exfWalk(hidden, 0);
    } catch (const EExeError&) {
    }
    return 0;
}
