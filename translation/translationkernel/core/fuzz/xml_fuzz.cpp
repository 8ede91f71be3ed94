// Fuzz harness of the XML load of notes files and the repository: the
// input is the file.  A document that loads is written both ways and must
// load again.
#include "translationkernel/PolyxXMLUtils.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Document doc = CreateNewDocument();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    if (!LoadFromStream(doc, in)) {
        if (ParseError().isEmpty()) std::abort();
        return 0;
    }
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    SaveToStream(doc, plain);
    Document again = CreateNewDocument();
    if (!again.load(plain.data())) std::abort();
    if (!doc.documentElement().isNull()) {
        QBuffer formatted;
        formatted.open(QIODevice::WriteOnly);
        SaveFormattedDocument(doc, formatted, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><xliff/>"));
        if (!again.load(formatted.data())) std::abort();
        for (Node n = doc.documentElement().firstChild(); n; n = n.nextSibling()) (void)GetTextFromNode(n);
    }
    return 0;
}
