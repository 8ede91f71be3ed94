// The text source of a parse, the name hash, schema file names and the small
// helpers of markup completion (see MLParserUtils.h).
#include "markupcompletion/MLParserUtils.h"

#include "hostcore/Folders.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// ---- TMLBufferProducer ----------------------------------------------------------

TMLBufferProducer::TMLBufferProducer(const IPtr<IOTAEditView>& EditView, int StartOffset)
    : FEditView(EditView), FCurrentPos(std::max(0, StartOffset))
{
    // With no view or no buffer the file name stays empty.
    if (FEditView)
        if (const IPtr<IOTAEditBuffer> buffer = FEditView->GetBuffer()) FFilename = buffer->GetFileName();
}

TMLBufferProducer::TMLBufferProducer(const IPtr<IOTASourceEditor>& SourceEditor, int StartOffset)
    : FCurrentPos(std::max(0, StartOffset))
{
    if (!SourceEditor) return;
    FFilename = SourceEditor->GetFileName();
    for (int i = 0, n = SourceEditor->GetEditViewCount(); i < n; ++i) {
        const IPtr<IOTAEditView> view = SourceEditor->GetEditView(i);
        const IPtr<IOTAEditBuffer> buffer = view ? view->GetBuffer() : nullptr;
        // A view whose buffer has the editor's own file name is preferred, and reading then goes
        // through that buffer. Views on other files are passed over.
        if (buffer && buffer->GetFileName().compare(FFilename, Qt::CaseInsensitive) == 0) {
            FEditView = view;
            return;
        }
    }
    FSourceEditor = SourceEditor;
}

TMLBufferProducer::TMLBufferProducer(QIODevice* Stream, int StartOffset, const QString& FileName)
    : FStream(Stream), FFilename(FileName)
{
    // The start offset goes into the stream's position and not into FCurrentPos.
    if (FStream) FStream->seek(std::max(0, StartOffset));
}

IPtr<IOTAEditReader> TMLBufferProducer::CreateReader()
{
    if (FEditView) {
        const IPtr<IOTAEditBuffer> buffer = FEditView->GetBuffer();
        // A view without a buffer gives no reader; the source editor is not tried in its place.
        return buffer ? buffer->CreateReader() : nullptr;
    }
    if (FSourceEditor) return FSourceEditor->CreateReader();
    return nullptr;
}

qsizetype TMLBufferProducer::SizeHint()
{
    // The bytes still to be read: 1000 bytes at position 200 give 800. A sequential stream has no
    // known size and gives -1, which the scan's reserve ignores.
    if (FStream) return FStream->isSequential() ? -1 : std::max<qint64>(0, FStream->size() - FStream->pos());
    if (const IPtr<IOTAEditReader110> reader = Supports<IOTAEditReader110>(CreateReader()))
        return std::max<qsizetype>(0, reader->GetByteSize() - FCurrentPos);
    return -1;
}

QByteArray TMLBufferProducer::HeldText()
{
    // Only a stream's offsets start at its first byte read, as the text's do.
    const auto* buffer = qobject_cast<QBuffer*>(FStream);
    // An empty result sends the scan to FillBuffer instead. Once a fill has moved FCurrentPos, the
    // text is no longer offered whole.
    if (!buffer || !buffer->isReadable() || FCurrentPos != 0) return QByteArray();
    return buffer->data().mid(buffer->pos());
}

bool TMLBufferProducer::FillBuffer()
{
    FBufSize = 0;
    if (FStream) {
        // A failed read returns -1 and counts as no bytes, which ends the text.
        const qint64 n = FStream->read(FBuffer, BufferSize);
        FBufSize = int(std::max<qint64>(0, n));
    } else if (const IPtr<IOTAEditReader110> reader = Supports<IOTAEditReader110>(CreateReader())) {
        FBufSize = int(std::clamp<qsizetype>(reader->GetTextBytes(FCurrentPos, FBuffer, BufferSize), 0, BufferSize));
    }
    if (FBufSize == BufferSize) {
        // Cut back after the last blank so that no token is split.  A run
        // without any blank cannot be cut: it is delivered whole, so that
        // the position still advances.
        int last = FBufSize - 1;
        while (last >= 0 && !std::strchr(" \t\r\n", FBuffer[last])) --last;
        // With a BufferSize of 8 and "ab cd ef", the last blank is at 5, so 2 bytes are removed
        // and "ab cd " is delivered. The stream steps back by 2 to read "ef" again; an editor's
        // reader needs no step, as it reads from FCurrentPos.
        if (last >= 0 && last < FBufSize - 1) {
            const int removed = FBufSize - 1 - last;
            FBufSize -= removed;
            if (FStream) FStream->seek(FStream->pos() - removed);
        }
    }
    if (FBufSize > 0) {
        // After a full fill this writes at index BufferSize, so FBuffer needs one byte more than
        // that.
        FBuffer[FBufSize] = '\0';
        FCurrentPos += FBufSize;
    } else {
        FBuffer[0] = '\0';
    }
    // True when this fill brought bytes, false at the end of the text.
    FEOF = FBufSize > 0;
    return FEOF;
}

int TMLBufferProducer::BufferOffset(const char* P)
{
    if (FBufSize == 0) return FCurrentPos;
    // FCurrentPos already stands after the fill. At 100 with 40 bytes held, a pointer 5 into
    // FBuffer gives 65. P has to point into FBuffer.
    return FCurrentPos - FBufSize + int(P - FBuffer);
}

const char* TMLBufferProducer::BufferAtOffset(int Index)
{
    // Null from the end of the fill on; the scan finds the fill's length by probing for that, so
    // there must be no gaps.
    return Index >= 0 && Index < FBufSize ? FBuffer + Index : nullptr;
}

// ---- free routines --------------------------------------------------------------

int Hash(QStringView S)
{
    unsigned sum = 0;
    // The sum ignores order as well as ASCII case: "ID" and "di" both give 0x69 + 0x64 = 205.
    // Equal hashes therefore still need a name comparison. The result lies in 0 to 255.
    for (const QChar c : S) sum += unsigned(c.unicode() | 0x20);
    return int(sum & 0xFF);
}

int LowerHash(QStringView S)
{
    // An ASCII letter lowered only gains the bit the sum sets anyway.
    unsigned sum = 0;
    for (const QChar c : S) {
        // Beyond ASCII, lowering can change other bits: U+0100 becomes U+0101, and the two sums
        // differ. The whole text is then lowered and hashed from the start.
        if (c.unicode() >= 0x80) return Hash(S.toString().toLower());
        sum += unsigned(c.unicode() | 0x20);
    }
    return int(sum & 0xFF);
}

int Hash(QByteArrayView S)
{
    unsigned sum = 0;
    // The cast keeps bytes from 0x80 up from being extended as negative numbers. ASCII text hashes
    // as its QString does; other text may not, as each UTF-8 byte is added separately.
    for (const char c : S) sum += unsigned(static_cast<unsigned char>(c) | 0x20);
    return int(sum & 0xFF);
}

QString MarkupSchemaFolder() { return fnRootDir() + QStringLiteral("/schemas/"); }

namespace {

QString defaultSchema(TKibitzMode Mode)
{
    switch (Mode) {
    case kmHTML: return QStringLiteral("loose.dtd");
    case kmXSL: return QStringLiteral("xsl.dtd");
    case kmWML: return QStringLiteral("wml12.dtd");
    case kmResX: return QStringLiteral("resxschema.xsd");
    case kmXML: break;
    }
    return {};
}

struct PublicId {
    const char* id;
    const char* file;
};
constexpr PublicId publicIds[] = {
    {"-//W3C//DTD XHTML 1.0 Frameset//EN", "xhtml1-frameset.dtd"},
    {"-//W3C//DTD XHTML 1.0 Strict//EN", "xhtml1-strict.dtd"},
    {"-//W3C//DTD XHTML 1.0 Transitional//EN", "xhtml1-transitional.dtd"},
    {"-//W3C//DTD HTML 3.2 Final//EN", "HTML3.2.dtd"},
    {"-//IETF//DTD HTML//EN", "HTML2.dtd"},
    {"-//IETF//DTD HTML 2.0 Strict//EN", "HTML2-strict.dtd"},
    {"-//W3C//DTD HTML 4.01//EN", "strict.dtd"},
    {"-//W3C//DTD HTML 4.01 Transitional//EN", "loose.dtd"},
    {"-//W3C//DTD HTML 4.01 Frameset//EN", "frameset.dtd"},
    {"-//W3C//ENTITIES Latin1//EN//HTML", "HTMLlat1.ent"},
    {"-//W3C//ENTITIES Symbols//EN//HTML", "HTMLsymbol.ent"},
    {"-//W3C//ENTITIES Special//EN//HTML", "HTMLspecial.ent"},
};

} // namespace

QString GetSchemaFileName(const QString& Source, TKibitzMode Mode)
{
    QString result = Source.isEmpty() ? defaultSchema(Mode) : Source;
    const QString folder = MarkupSchemaFolder();
    if (result.startsWith(u'-')) {
        // Only an exact match counts, including case and spacing.
        for (const PublicId& p : publicIds)
            if (result == QLatin1String(p.id)) return folder + QLatin1String(p.file);
        // Public identifiers compare case-sensitively: any other one gives
        // the mode's default schema.
        if (Mode == kmXML) return result;
        return folder + defaultSchema(Mode);
    }
    // This identifier has no leading dash and contains slashes, so it is tested before the path is
    // cut; the cut would leave just "HTML".
    if (result == QLatin1String("ISO 8879-1986//ENTITIES Added Latin 1//EN//HTML"))
        return folder + QStringLiteral("HTMLlat1.ent");
    // Only the last path part is kept, so the schema is looked for in the schema folder wherever
    // Source pointed. Without a separator cut is -1 and the whole name stays.
    const qsizetype cut = std::max(result.lastIndexOf(u'/'), result.lastIndexOf(u'\\'));
    return folder + result.mid(cut + 1);
}

bool IdentIsNotDTDType(const QString& Name)
{
    if (Name.size() <= 1) return true;
    static const char* const keywords[] = {"CDATA",  "EMPTY", "ENTITIES", "ENTITY",   "ENUMERATION", "ID",    "IDREF",
                                           "IDREFS", "NAME",  "NMTOKEN",  "NMTOKENS", "NOTATION",    "NUMBER"};
    // The keywords match in upper case only: "CDATA" gives false, "cdata" gives true.
    for (const char* k : keywords)
        if (Name == QLatin1String(k)) return false;
    return true;
}

bool IdentIsAttributeEditor(const QString& Entry)
{
    return Entry.compare(QLatin1String("uri..."), Qt::CaseInsensitive) == 0
           || Entry.compare(QLatin1String("color..."), Qt::CaseInsensitive) == 0;
}

int NewID()
{
    static int counter = -1;
    // The first ID is 0, so -1 stays free as the mark by which TXMLElement asks for a new one.
    return ++counter;
}
