// Fuzz harness of the notes-file reader: the input is the file, in either
// storage form (the first bytes choose).  A file that opens and whose items
// load is saved as XLIFF, and that must open again with as many items.
// The file read in one scan and read through the document gives the same
// header, items, messages and document, and the save of the scanned file
// (written without the tree where the file is plain) the same bytes as the
// save through the tree.  Read in chunks as small as they come (each
// unit one, and chunks of a size the input chooses), the file gives what
// it gives read in one, and its save the same bytes.
#include "TranslationFuzz.h"

#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class TFuzzNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

QString number(double x) { return QString::number(x, 'g', 17); }

// Everything a read gives, as text; `chunks` above 0 reads in chunks.
QString readBack(const QString& in, bool scan, qsizetype chunks = 0)
{
    kx::xml::setScanEnabled(scan);
    PolyxSetNotesChunkSize(chunks);
    struct Restore {
        ~Restore()
        {
            kx::xml::setScanEnabled(true);
            PolyxSetNotesChunkSize(0);
        }
    } restore;
    IPtr<TFuzzNotesFile> notes(new TFuzzNotesFile);
    try {
        notes->Open(in);
    } catch (const Exception& e) {
        return QStringLiteral("open: ") + e.Message();
    }
    const auto st = notes->GetStats();
    QStringList out{st->GetVersion(),
                    number(st->GetSelfDateTime()),
                    number(st->GetOrigDateTime()),
                    number(st->GetXlatDateTime()),
                    QString::number(st->GetTranslated()),
                    QString::number(st->GetUnTranslated()),
                    QString::number(st->GetOrigLCID()),
                    QString::number(st->GetXlatLCID()),
                    st->GetOrigFileName()};
    try {
        notes->GetItems();
    } catch (const Exception& e) {
        out << QStringLiteral("items: ") + e.Message();
    }
    const auto items = notes->GetItems();
    const TDateTime now = notes->CreateNotesItem()->GetCreated();
    for (int i = 0; i < items->GetCount(); ++i) {
        const auto it = items->GetI(i);
        out << it->GetID() << it->GetResName() << it->GetOrigText() << it->GetXlatText() << it->GetComment()
            << QString::number(static_cast<int>(it->GetStatus()))
            // Items and history entries without a stored time are stamped
            // when they are made.
            << (std::abs(it->GetCreated() - now) < 1 ? QStringLiteral("now") : number(it->GetCreated()));
        for (int k = 0; k < it->GetPrevCount(); ++k)
            out << it->GetPrevOrigText(k) << it->GetPrevXlatText(k) << it->GetPrevTagName(k)
                << (std::abs(it->GetPrevModified(k) - now) < 1 ? QStringLiteral("now")
                                                               : number(it->GetPrevModified(k)));
    }
    out << QString::fromUtf8(notes->GetDocument().save());
    return out.join(QLatin1Char('\n'));
}

QByteArray savedBytes(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    // The save time and the times given to entries as they load differ
    // between the two saves.
    static const QRegularExpression times(QStringLiteral("(\"(?:SelfDateTime|Created|Modified)\">)[^<]*<"));
    return QString::fromUtf8(f.readAll()).replace(times, QStringLiteral("\\1<")).toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString in = tfz::writeInput(QStringLiteral("in.xlf"), data, size);
    const QString out = tfz::scratch()->filePath(QStringLiteral("out.xlf"));
    // (Items of the old text form are stamped with the time: XLIFF only.)
    const bool oldForm = size >= 8 && std::memcmp(data, "/*Polyx:", 8) == 0;
    const qsizetype chunks = 1 + static_cast<qsizetype>(size % 97);
    if (!oldForm) {
        const QString whole = readBack(in, true);
        if (whole != readBack(in, false)) std::abort();
        if (readBack(in, true, 1) != whole || readBack(in, true, chunks) != whole) std::abort();
    }
    IPtr<IPolyxNotesFile> notes(new TFuzzNotesFile);
    int count = 0;
    try {
        notes->Open(in);
        count = notes->GetItems()->GetCount();
        for (int i = 0; i < count; ++i) (void)notes->GetItems()->GetI(i)->GetText(1252, 1252, true);
    } catch (const Exception&) {
        if (!notes->GetFileName().isEmpty() && notes->GetFileName() != in) std::abort();
        return 0;
    }
    try {
        notes->SaveAs(out);
    } catch (const Exception&) {
        // Languages outside the table, a version that is not a number: refused.
        return 0;
    }
    if (!oldForm) {
        IPtr<TFuzzNotesFile> tree(new TFuzzNotesFile);
        const QString treeOut = tfz::scratch()->filePath(QStringLiteral("tree.xlf"));
        try {
            tree->Open(in);
            tree->GetItems();
            tree->GetDocument();
            tree->SaveAs(treeOut);
        } catch (const Exception&) {
            std::abort();
        }
        if (savedBytes(out) != savedBytes(treeOut)) std::abort();
        // The save of the file read in chunks.
        PolyxSetNotesChunkSize(1);
        IPtr<TFuzzNotesFile> chunked(new TFuzzNotesFile);
        const QString chunkedOut = tfz::scratch()->filePath(QStringLiteral("chunked.xlf"));
        try {
            chunked->Open(in);
            chunked->GetItems();
            chunked->SaveAs(chunkedOut);
        } catch (const Exception&) {
            std::abort();
        }
        PolyxSetNotesChunkSize(0);
        if (savedBytes(out) != savedBytes(chunkedOut)) std::abort();
    }
    IPtr<IPolyxNotesFile> again(new TFuzzNotesFile);
    again->Open(out);
    // Items with one id share one unit, so the count can only shrink.
    if (again->GetItems()->GetCount() > count) std::abort();
    return 0;
}
