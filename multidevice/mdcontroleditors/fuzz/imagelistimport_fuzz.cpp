// Fuzz harness of the image-list import: the first line of the input is a
// file name for the name rule, the rest the bytes of a file in a folder
// import (header read, grouping, decoding, placing).  The name rule keeps
// its own invariants; the import never raises and counts the file exactly
// once.
#include "mdcontroleditors/ZuvImageListImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype eol = bytes.indexOf('\n');
    const QString name = QString::fromUtf8(eol < 0 ? bytes : bytes.left(eol));
    const mdce::TFileNameParts parts = mdce::SplitImageFileName(name);
    if (!parts.Recognised && !parts.Suffix.isEmpty()) std::abort();
    if (parts.SourceName.size() > name.size() || parts.Suffix.size() > name.size()) std::abort();

    const QString file = dir.filePath(QStringLiteral("Fuzz_16.png"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(eol < 0 ? QByteArray() : bytes.mid(eol + 1));
    }
    Zuv::TImageList list;
    QStringList files{file};
    mdce::TImportCounters c;
    try {
        c = mdce::ImportFiles(list, files, mdce::TTileSize{});
    } catch (...) {
        std::abort();
    }
    if (c.Added + c.Updated + c.Failed + c.Skipped + c.Unmatched != 1) std::abort();
    if (c.Added == 1 && (list.Source().Count() != 1 || list.Count() < 1)) std::abort();
    if (c.Added == 0 && list.Source().Count() != 0) std::abort();
    return 0;
}
