// Everything a loaded repository holds, as lines: its author, its
// languages, every index in order with each record's context, texts and
// comments, and its document.  Tests and the repository fuzz harness
// compare two loads by these lines.
#pragma once

#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <QStringList>

inline QStringList RepositoryLines(TPolyxRepository& r)
{
    QStringList out{r.Author()};
    QStringList langs;
    for (int li = 0; li < r.GetLangCount(); ++li) langs << r.GetLangs()->GetLang(li);
    out << langs.join(QLatin1Char(','));
    for (int li = 0; li < r.GetLangCount(); ++li) {
        const auto index = r.GetIndex(li);
        for (int i = 0; i < index->GetCount(); ++i) {
            const auto rec = index->GetR(i);
            out << rec->GetContext();
            for (const QString& lang : langs) out << rec->Get(lang) << rec->GetComment(lang);
        }
    }
    out << QString::fromUtf8(r.GetDocument().save());
    return out;
}

// The lines of a repository file as a load gives them (or its message),
// read by the scan or, with `scan` false, through the document; `minPiece`
// as PolyxRepositorySetScanPieces takes it.
inline QStringList ReadRepositoryLines(const QString& file, bool scan, qsizetype minPiece = 0)
{
    kx::xml::setScanEnabled(scan);
    PolyxRepositorySetScanPieces(minPiece);
    QStringList out;
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    try {
        r->Load(file);
        out << RepositoryLines(*r);
    } catch (const Exception& e) {
        out << QStringLiteral("error: ") + e.Message();
    }
    kx::xml::setScanEnabled(true);
    PolyxRepositorySetScanPieces(0);
    return out;
}
