// Fuzz harness of the repository reader: the input is the file, TMX or the
// older binary form (the first bytes choose).  A failed load must keep the
// record held before; a load must give indexes that hold every record once,
// in order; what is saved must load again with as many records.  A TMX
// file read in one scan and read through the document gives the same
// languages, records, orders, messages and document, and so does a TMX
// file cut into pieces before its units (at every unit, and into larger
// pieces) and read side by side.
#include "../tests/RepositoryLines.h"
#include "TranslationFuzz.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

void checkIndexes(TPolyxRepository* r)
{
    for (int li = 0; li < r->GetLangCount(); ++li) {
        const auto index = r->GetIndex(li);
        if (index->GetCount() != r->GetRecCount()) std::abort();
        const QString lang = r->GetLangs()->GetLang(li);
        const std::uint32_t lcid = static_cast<TPolyxRepositoryIndex*>(index.get())->LCID();
        std::set<IPolyxRepositoryRecord*> seen;
        QByteArray before;
        for (int i = 0; i < index->GetCount(); ++i) {
            const auto rec = index->GetR(i);
            if (!seen.insert(rec.get()).second) std::abort();
            // In order, by the key of the text the record holds.
            const QByteArray key =
                static_cast<TPolyxRepositoryIndex*>(index.get())->FRecords[static_cast<std::size_t>(i)].Key;
            if (i > 0 && before > key) std::abort();
            if (key != TPolyxRepositoryIndex::MakeKey(lcid, rec->Get(lang))) std::abort();
            before = key;
            (void)rec->GetComment(lang);
            (void)rec->GetContext();
        }
    }
}

// Everything a load gives, as text.
QString readBack(const QString& in, bool scan, qsizetype minPiece = 0)
{
    kx::xml::setScanEnabled(scan);
    PolyxRepositorySetScanPieces(minPiece);
    struct Restore {
        ~Restore()
        {
            kx::xml::setScanEnabled(true);
            PolyxRepositorySetScanPieces(0);
        }
    } restore;
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    r->SetDontAskUpgrade(true);
    try {
        r->Load(in);
    } catch (const Exception& e) {
        return QStringLiteral("load: ") + e.Message();
    }
    QStringList out = RepositoryLines(*r);
    out.insert(1, QString::number(r->GetVersion()));
    return out.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString in = tfz::writeInput(QStringLiteral("in.tmx"), data, size);
    const QString out = tfz::scratch()->filePath(QStringLiteral("out.tmx"));
    // (A binary file's document is new, stamped with the time: TMX only.)
    const bool binary = size >= 4 && std::memcmp(data, "FBMD", 4) == 0;
    if (!binary) {
        const QString inOne = readBack(in, true);
        if (inOne != readBack(in, false)) std::abort();
        if (readBack(in, true, 1) != inOne) std::abort();
        if (readBack(in, true, static_cast<qsizetype>(size / 3 + 1)) != inOne) std::abort();
    }
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    r->SetDontAskUpgrade(true);
    r->AddRecord()->Put(QStringLiteral("en-US"), QStringLiteral("held before"));
    try {
        r->Load(in);
    } catch (const EPolyxRepositoryError&) {
        if (r->GetRecCount() != 1 || r->GetRecord(0)->Get(QStringLiteral("en-US")) != QStringLiteral("held before"))
            std::abort();
        return 0;
    }
    checkIndexes(r.get());
    const int count = r->GetRecCount();
    const int langs = r->GetLangCount();
    if (count > 0) {
        // A change keeps the order.
        r->GetRecord(count - 1)->Put(r->GetLangs()->GetLang(0), QStringLiteral("m"));
        checkIndexes(r.get());
    }
    try {
        r->SetVersion(PolyxTMXRepositoryVersion);
        r->SaveAs(out);
    } catch (const Exception&) {
        // A text XML cannot carry is refused.
        return 0;
    }
    IPtr<TPolyxRepository> again(new TPolyxRepository);
    again->Load(out);
    checkIndexes(again.get());
    if (again->GetRecCount() != count || again->GetLangCount() > langs) std::abort();
    return 0;
}
