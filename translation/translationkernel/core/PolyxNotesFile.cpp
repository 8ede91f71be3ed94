// The notes-file base: format choice, header-only open with the previous
// state kept on failure, the items on first access, and the XLIFF save.
#include "translationkernel/PolyxNotes.h"

#include "PolyxLargeBuffers.h"
#include "PolyxNotesFileDetail.h"
#include "PolyxNotesScan.h"
#include "translationkernel/PolyxAnsiStrings.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <typeinfo>

namespace polyxnotesfile_detail {

const QString SSourceLangError = QStringLiteral("Source language is either missing or incorrect: %s");
const QString STargetLangError = QStringLiteral("Target language is either missing or incorrect: %s");
const QString SHeaderError = QStringLiteral("Header is either missing or incorrect: %s");
const QString SSourceTagError = QStringLiteral("Source tag is either missing or incorrect");
QString lcidError(const char* which, std::uint32_t lcid)
{
    return QStringLiteral("%1 LCID is either missing or incorrect: $%2")
        .arg(QLatin1String(which), QString::number(lcid, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

std::atomic<qsizetype> NotesChunkSize{0};

const QString HeaderGroup = QStringLiteral("PolyxHeaderProp");
const QString FieldGroup = QStringLiteral("PolyxFieldProp");

// The skeleton of a new document; the DOCTYPE's identifiers are data only,
// the DTD is never fetched.
const QByteArray XliffDoctype =
    QByteArrayLiteral("<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" "
                      "\"http://www.oasis-open.org/committees/xliff/documents/xliff.dtd\">");
const QString XliffSkeleton = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n")
                              + QString::fromLatin1(XliffDoctype) + QStringLiteral("\r\n<xliff version=\"1.0\"/>\r\n");

Node findGroup(const Node& parent, const QString& name)
{
    if (parent.isNull()) return Node();
    for (Node c = parent.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == QLatin1String("prop-group") && c.attribute(QStringLiteral("name")) == name)
            return c;
    return Node();
}

Node findOrCreate(const Node& parent, const QString& name, bool formatted)
{
    Node n = FindChildElement(parent, name);
    return n ? n : CreateNewElement(parent, name, formatted);
}

Node findOrCreateText(const Node& parent, const QString& name, bool formatted)
{
    Node n = FindChildElement(parent, name);
    return n ? n : CreateNewTextElement(parent, name, formatted);
}

Node findOrCreateGroup(const Node& parent, const QString& name, bool formatted)
{
    Node g = findGroup(parent, name);
    if (g) return g;
    g = CreateNewElement(parent, QStringLiteral("prop-group"), formatted);
    g.setAttribute(QStringLiteral("name"), name);
    return g;
}

Node findProp(const Node& group, const QString& name)
{
    if (group.isNull()) return Node();
    for (Node c = group.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == QLatin1String("prop") && c.attribute(QStringLiteral("prop-type")) == name)
            return c;
    return Node();
}

void setProp(const Node& group, const QString& name, const QString& value, bool formatted)
{
    Node p = findProp(group, name);
    if (!p) {
        p = CreateNewTextElement(group, QStringLiteral("prop"), formatted);
        p.setAttribute(QStringLiteral("prop-type"), name);
    }
    SetTextToNode(p, value);
}

// Takes an element out together with the indenting white space before it.
void removeElement(const Node& element)
{
    Node parent = element.parentNode();
    if (!parent) return;
    Node prev = element.previousSibling();
    if (prev && prev.isText() && prev.nodeValue().trimmed().isEmpty()) parent.removeChild(prev);
    parent.removeChild(element);
}

std::int32_t codePageOf(std::uint32_t lcid)
{
    return IsValidLCID(lcid) ? static_cast<std::int32_t>(LCIDToCodePage(lcid)) : 0;
}

} // namespace polyxnotesfile_detail

using namespace polyxnotesfile_detail;

void PolyxSetNotesChunkSize(qsizetype bytes) { NotesChunkSize = bytes; }

QString ReadProp(const Node& group, const QString& name, const QString& defaultValue)
{
    const Node p = findProp(group, name);
    return p ? GetTextFromNode(p) : defaultValue;
}

void WriteProp(const Node& group, const QString& name, const QString& value, bool formatted)
{
    if (value.isEmpty()) return;
    setProp(group, name, value, formatted);
}

TPolyxCustomNotesFile::TPolyxCustomNotesFile()
    : FStats(new TPolyxNotesStats), FItems(new TPolyxNotesItems), FFormatted(PolyxNotesFormattedXML)
{}

TPolyxCustomNotesFile::~TPolyxCustomNotesFile() = default;

IPtr<IPolyxNotesItem> TPolyxCustomNotesFile::CreateNotesItem()
{
    const std::uint32_t orig = FStats->GetOrigLCID(), xlat = FStats->GetXlatLCID();
    if (FLoadCodePages.Set && FLoadCodePages.OrigLCID == orig && FLoadCodePages.XlatLCID == xlat)
        return IPtr<IPolyxNotesItem>(new TPolyxNotesItem(FLoadCodePages.Orig, FLoadCodePages.Xlat));
    return IPtr<IPolyxNotesItem>(new TPolyxNotesItem(codePageOf(orig), codePageOf(xlat)));
}

void TPolyxCustomNotesFile::ReadCustomProp(const Node&, const IPtr<IPolyxNotesItem>&) { FCustomPropsUnread = true; }

bool TPolyxCustomNotesFile::ReadsCustomProps()
{
    // An override that reads properties does not call the base's hook,
    // which marks that it was reached: asked once with an empty group and
    // an item of its own, nothing is kept of it (an override may refuse the
    // empty group: it reads).
    const bool unread = FCustomPropsUnread;
    FCustomPropsUnread = false;
    bool reads = true;
    try {
        const Document probe = CreateNewDocument();
        ReadCustomProp(probe.createElement(QStringLiteral("prop-group")), CreateNotesItem());
        reads = !FCustomPropsUnread;
    } catch (const std::exception&) {
    }
    FCustomPropsUnread = unread;
    return reads;
}
void TPolyxCustomNotesFile::WriteCustomProp(const Node&, const IPtr<IPolyxNotesItem>&) { FCustomPropsUnwritten = true; }
QString TPolyxCustomNotesFile::ConvertFromRaw(const QString& text) { return text; }
QString TPolyxCustomNotesFile::ConvertToRaw(const QString& text) { return text; }
QByteArray TPolyxCustomNotesFile::GetCommentBegin() { return QByteArrayLiteral("/*"); }
QByteArray TPolyxCustomNotesFile::GetCommentEnd() { return QByteArrayLiteral("*/"); }

IPtr<IPolyxNotesItems> TPolyxCustomNotesFile::GetItems()
{
    if (FBodyNotLoaded) LoadBody();
    return FItems;
}

void TPolyxCustomNotesFile::LoadBody()
{
    // Cleared first: a failure keeps the items read so far and is not retried.
    FBodyNotLoaded = false;
    if (FOldFormat) {
        QFile f(FFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, f.errorString()));
        LoadOldNotes(f);
    } else {
        QBuffer none;
        none.open(QIODevice::ReadOnly);
        LoadNewNotes(none);
    }
}

void TPolyxCustomNotesFile::Open(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QString oldName = FFileName;
    const IPtr<IPolyxNotesItems> oldItems = FItems;
    const bool oldBody = FBodyNotLoaded;
    const bool oldFormat = FOldFormat;
    const TFileStats oldStats = FStats->GetFileStats();
    FFileName = fileName;
    FItems = IPtr<IPolyxNotesItems>(new TPolyxNotesItems);
    FBodyNotLoaded = false;
    try {
        const QByteArray marker = GetCommentBegin() + QByteArrayLiteral("Polyx:");
        const QByteArray first = f.read(marker.size());
        if (first.size() < marker.size()) throw EStreamError(QStringLiteral("Stream read error"));
        f.seek(0);
        FOldFormat = first == marker;
        if (FOldFormat) LoadOldNotesHeader(f);
        else LoadNewNotesHeader(f);
    } catch (...) {
        FFileName = oldName;
        FItems = oldItems;
        FBodyNotLoaded = oldBody;
        FOldFormat = oldFormat;
        FStats->SetFileStats(oldStats);
        throw;
    }
}

void TPolyxCustomNotesFile::LoadNewNotesHeader(QIODevice& stream)
{
    const QByteArray data = polyxlargebuffers::ReadAll(stream);
    // Whether the prolog has a document type declaration (kept on save).
    const qsizetype rootAt = data.indexOf("<xliff");
    const bool doctype = data.left(rootAt < 0 ? 4096 : rootAt).contains("<!DOCTYPE");
    // The common road reads the whole file in one scan; anything the scan
    // leaves (text that is not well-formed, entities) goes through the
    // document, which gives the message.
    auto scanned = std::make_shared<polyxnotesscan::Notes>();
    if (polyxnotesscan::Scan(data, HeaderGroup, FieldGroup, ReadsCustomProps(), *scanned, NotesChunkSize.load())) {
        for (const polyxnotesscan::File& file : scanned->Files) {
            FStats->SetOrigFileName(file.Original);
            std::uint32_t origLCID = 0;
            if (!TryLangTagToLCID(file.SourceLanguage, origLCID))
                throw Exception(Format(SSourceLangError, {file.SourceLanguage}));
            std::uint32_t xlatLCID = 0;
            if (!TryLangTagToLCID(file.TargetLanguage, xlatLCID))
                throw Exception(Format(STargetLangError, {file.TargetLanguage}));
            FStats->SetOrigLCID(origLCID);
            FStats->SetXlatLCID(xlatLCID);
            const polyxnotesscan::Group& group = file.Header;
            if (!group.Present) throw Exception(Format(SHeaderError, {FFileName}));
            FStats->SetVersion(group.Read(QStringLiteral("Version")));
            FStats->SetSelfDateTime(PolyxStrToFloat(group.Read(QStringLiteral("SelfDateTime"))));
            FStats->SetOrigDateTime(PolyxStrToFloat(group.Read(QStringLiteral("OrigDateTime"))));
            FStats->SetXlatDateTime(PolyxStrToFloat(group.Read(QStringLiteral("XlatDateTime"))));
            FStats->SetTranslated(StrToInt(group.Read(QStringLiteral("Translated"))));
            FStats->SetUnTranslated(StrToInt(group.Read(QStringLiteral("UnTranslated"))));
        }
        if (scanned->Files.empty()) throw Exception(Format(SHeaderError, {FFileName}));
        FDoc = Document();
        FXLIFF = Node();
        FSource = data;
        FLayout = scanned->Shape.Plain ? std::make_shared<polyxnotesscan::Layout>(std::move(scanned->Shape)) : nullptr;
        FScanned = std::move(scanned);
        FAltSources.clear();
        FFormatted = false;
        FDoctype = doctype;
        FBodyNotLoaded = true;
        return;
    }
    const Document oldDoc = FDoc;
    const Node oldRoot = FXLIFF;
    const bool oldFormatted = FFormatted;
    try {
        Document doc = CreateNewDocument();
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        if (!LoadFromStream(doc, in))
            throw Exception(Format(SHeaderError, {FFileName}) + QStringLiteral("\r\n") + ParseError());
        FDoc = doc;
        FXLIFF = doc.documentElement();
        bool anyFile = false;
        for (Node file = FXLIFF ? FXLIFF.firstChild() : Node(); file; file = file.nextSibling()) {
            if (!file.isElement() || file.nodeName() != QLatin1String("file")) continue;
            anyFile = true;
            FStats->SetOrigFileName(file.attribute(QStringLiteral("original")));
            const QString src = file.attribute(QStringLiteral("source-language"));
            std::uint32_t origLCID = 0;
            if (!TryLangTagToLCID(src, origLCID)) throw Exception(Format(SSourceLangError, {src}));
            const QString dst = file.attribute(QStringLiteral("target-language"));
            std::uint32_t xlatLCID = 0;
            if (!TryLangTagToLCID(dst, xlatLCID)) throw Exception(Format(STargetLangError, {dst}));
            FStats->SetOrigLCID(origLCID);
            FStats->SetXlatLCID(xlatLCID);
            const Node group = findGroup(FindChildElement(file, QStringLiteral("header")), HeaderGroup);
            if (!group) throw Exception(Format(SHeaderError, {FFileName}));
            FStats->SetVersion(ReadProp(group, QStringLiteral("Version"), QString()));
            FStats->SetSelfDateTime(PolyxStrToFloat(ReadProp(group, QStringLiteral("SelfDateTime"), QString())));
            FStats->SetOrigDateTime(PolyxStrToFloat(ReadProp(group, QStringLiteral("OrigDateTime"), QString())));
            FStats->SetXlatDateTime(PolyxStrToFloat(ReadProp(group, QStringLiteral("XlatDateTime"), QString())));
            FStats->SetTranslated(StrToInt(ReadProp(group, QStringLiteral("Translated"), QString())));
            FStats->SetUnTranslated(StrToInt(ReadProp(group, QStringLiteral("UnTranslated"), QString())));
        }
        // A document without any file element has no header either.
        if (!anyFile) throw Exception(Format(SHeaderError, {FFileName}));
        FFormatted = false;
        FDoctype = doctype;
        FBodyNotLoaded = true;
        FSource.clear();
        FScanned.reset();
        FLayout.reset();
        FAltSources.clear();
    } catch (...) {
        FDoc = oldDoc;
        FXLIFF = oldRoot;
        FFormatted = oldFormatted;
        throw;
    }
}

void TPolyxCustomNotesFile::LoadNewNotes(QIODevice&)
{
    if (FScanned) {
        const std::shared_ptr<polyxnotesscan::Notes> scanned = std::move(FScanned);
        LoadScannedNotes(*scanned);
        polyxnotesscan::Release(*scanned);
        return;
    }
    if (!FXLIFF) return;
    for (Node file = FXLIFF.firstChild(); file; file = file.nextSibling()) {
        if (!file.isElement() || file.nodeName() != QLatin1String("file")) continue;
        const Node body = FindChildElement(file, QStringLiteral("body"));
        for (Node unit = body ? body.firstChild() : Node(); unit; unit = unit.nextSibling()) {
            if (!unit.isElement() || unit.nodeName() != QLatin1String("trans-unit")) continue;
            IPtr<IPolyxNotesItem> item = CreateNotesItem();
            FItems->Add(IPtr<IInterface>(item));
            item->SetID(unit.attribute(QStringLiteral("id")));
            const QString resName = unit.attribute(QStringLiteral("resname"));
            item->SetResName(resName.isEmpty() ? item->GetID() : resName);
            const Node source = FindChildElement(unit, QStringLiteral("source"));
            if (!source) throw Exception(SSourceTagError);
            item->SetOrigText(GetTextFromNode(source));
            const Node target = FindChildElement(unit, QStringLiteral("target"));
            item->SetXlatText(target ? GetTextFromNode(target) : item->GetOrigText());
            if (const Node note = FindChildElement(unit, QStringLiteral("note")))
                item->SetComment(GetTextFromNode(note));
            if (const Node group = findGroup(unit, FieldGroup)) {
                item->SetCreated(PolyxStrToFloat(ReadProp(group, QStringLiteral("Created"), QString())));
                item->SetStatus(StatusFromOrdinal(StrToInt(ReadProp(group, QStringLiteral("Status"), QString()))));
                ReadCustomProp(group, item);
            }
            // alt-trans from the last to the first: the first ends as entry 0.
            for (Node alt = unit.lastChild(); alt; alt = alt.previousSibling()) {
                if (!alt.isElement() || alt.nodeName() != QLatin1String("alt-trans")) continue;
                Node altSource = FindChildElement(alt, QStringLiteral("source"));
                if (!altSource) {
                    altSource = FDoc.createElement(QStringLiteral("source"));
                    alt.insertBefore(altSource, alt.firstChild());
                    SetTextToNode(altSource, item->GetPrevOrigText(0));
                }
                const bool onlyEmpty = item->GetPrevCount() == 1 && item->GetPrevOrigText(0).isEmpty()
                                       && item->GetPrevXlatText(0).isEmpty();
                if (!onlyEmpty) item->MoveCurrentToHistory(QString());
                item->SetPrevOrigText(0, GetTextFromNode(altSource));
                if (const Node altTarget = FindChildElement(alt, QStringLiteral("target")))
                    item->SetPrevXlatText(0, GetTextFromNode(altTarget));
                if (const Node g = findGroup(alt, FieldGroup)) {
                    item->SetPrevTagName(0, ReadProp(g, QStringLiteral("TagName"), QString()));
                    const QString modified = ReadProp(g, QStringLiteral("Modified"), QString());
                    if (!modified.isEmpty()) item->SetPrevModified(0, PolyxStrToFloat(modified));
                }
            }
        }
    }
}

void TPolyxCustomNotesFile::EnsureDocument()
{
    if (FSource.isNull()) return;
    Document doc = CreateNewDocument();
    if (!doc.load(FSource)) throw Exception(Format(SHeaderError, {FFileName}));
    FDoc = doc;
    FXLIFF = doc.documentElement();
    FSource = QByteArray();
    FLayout.reset();
    ApplyAltSources();
}

void TPolyxCustomNotesFile::ApplyAltSources()
{
    if (FAltSources.empty() || !FXLIFF) return;
    auto nth = [](const Node& parent, const char* name, int n) {
        for (Node c = parent ? parent.firstChild() : Node(); c; c = c.nextSibling())
            if (c.isElement() && c.nodeName() == QLatin1String(name) && n-- == 0) return c;
        return Node();
    };
    // Entries come unit by unit: each file and unit is looked for once.
    int fileNo = -1, unitNo = -1;
    Node file, unit;
    for (const TAltSource& a : FAltSources) {
        if (a.File != fileNo) {
            fileNo = a.File;
            file = nth(FXLIFF, "file", a.File);
            unitNo = -1;
        }
        if (a.Unit != unitNo) {
            unitNo = a.Unit;
            unit = nth(FindChildElement(file, QStringLiteral("body")), "trans-unit", a.Unit);
        }
        Node alt = nth(unit, "alt-trans", a.Alt);
        if (!alt) continue;
        Node source = FDoc.createElement(QStringLiteral("source"));
        alt.insertBefore(source, alt.firstChild());
        SetTextToNode(source, a.Text);
    }
    FAltSources.clear();
}

Document TPolyxCustomNotesFile::GetDocument() const
{
    const_cast<TPolyxCustomNotesFile*>(this)->EnsureDocument();
    return FDoc;
}

void TPolyxCustomNotesFile::Save() { SaveAs(FFileName); }

void TPolyxCustomNotesFile::SaveAs(const QString& fileName) { SaveAsNewVersion(fileName, FStats->GetVersion()); }

void TPolyxCustomNotesFile::SaveAsNewVersion(const QString& fileName, const QString& version)
{
    if (FBodyNotLoaded) LoadBody();
    FStats->SetVersion(version.contains(QLatin1Char('.')) ? version : QStringLiteral("9.0"));
    ReCalcStats();
    FStats->SetSelfDateTime(PolyxFileDateResolution(Now()));
    const QString v = FStats->GetVersion();
    if (StrToInt(v.left(v.indexOf(QLatin1Char('.')))) == 5) FStats->SetVersion(QStringLiteral("9.0"));
    // Written beside the file and renamed over it: a failed save leaves the
    // old file whole.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
    SaveNewNotes(out);
    if (!out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
    PolyxSetFileDate(fileName, FStats->GetSelfDateTime());
    FFileName = fileName;
}

void TPolyxCustomNotesFile::SaveNewNotes(QIODevice& stream)
{
    const std::uint32_t origLCID = FStats->GetOrigLCID();
    const std::uint32_t xlatLCID = FStats->GetXlatLCID();
    QString origTag, xlatTag;
    if (!IsValidLCID(origLCID) || !TryLCIDToLangTag(origLCID, origTag)) throw Exception(lcidError("Source", origLCID));
    if (!IsValidLCID(xlatLCID) || !TryLCIDToLangTag(xlatLCID, xlatTag)) throw Exception(lcidError("Target", xlatLCID));
    // A plain document that was read and never built is written without
    // its tree, and so is one that was never read nor built (from the
    // layout of a new file); what it then holds is what was written.
    std::shared_ptr<polyxnotesscan::Layout> next;
    QByteArray streamed;
    const bool fresh = PolyxNotesFormattedXML && FSource.isNull() && FDoc.isNull() && !FLayout;
    const bool doctype = FDoctype;
    if (fresh) {
        FLayout = NewNotesLayout(origTag, xlatTag);
        FDoctype = true;
    }
    if ((fresh || (!FSource.isNull() && PolyxNotesFormattedXML && !FFormatted))
        && SaveStreamed(stream, streamed, origTag, next)) {
        // It now holds what was written, as if it had been read.
        FSource = std::move(streamed);
        FLayout = std::move(next);
        FAltSources.clear();
        FFormatted = false;
        return;
    }
    if (fresh) {
        FLayout.reset();
        FDoctype = doctype;
    }
    EnsureDocument();
    if (FDoc.isNull()) CreateNewNotesDocument();
    UpdateDocument(origTag, xlatTag);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    if (!PolyxNotesFormattedXML || FFormatted) SaveToStream(FDoc, text);
    else SaveFormattedDocument(FDoc, text, XliffSkeleton);
    QByteArray bytes = text.data();
    CheckXmlCharacters(bytes);
    // The document model keeps no document type declaration: it goes back
    // in behind the XML declaration.
    if (FDoctype) {
        const qsizetype declEnd = bytes.startsWith("<?xml") ? bytes.indexOf("?>") : -1;
        const qsizetype at = declEnd < 0 ? 0 : declEnd + 2 + (bytes.mid(declEnd + 2, 2) == "\r\n" ? 2 : 0);
        bytes.insert(at, XliffDoctype + "\r\n");
    }
    if (stream.write(bytes) != bytes.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

void TPolyxCustomNotesFile::CreateNewNotesDocument()
{
    FDoc = CreateNewDocument();
    if (!LoadFromString(FDoc, XliffSkeleton)) throw Exception(ParseError());
    FXLIFF = FDoc.documentElement();
    FDoctype = true;
    FFormatted = PolyxNotesFormattedXML;
    if (FFormatted) FXLIFF.appendChild(FDoc.createTextNode(QStringLiteral("\r\n")));
}

std::shared_ptr<polyxnotesscan::Layout> TPolyxCustomNotesFile::NewNotesLayout(const QString& origTag,
                                                                              const QString& xlatTag)
{
    // The file element as UpdateDocument makes it; the header and the
    // units follow as it adds them.
    auto layout = std::make_shared<polyxnotesscan::Layout>();
    layout->FileAttributes = {{"original", FStats->GetOrigFileName().toUtf8()},
                              {"source-language", origTag.toUtf8()},
                              {"target-language", xlatTag.toUtf8()},
                              {"datatype", GetType().toUtf8()},
                              {"tool", QByteArrayLiteral("QDK v10.0")},
                              {"ts", FStats->GetOrigFileName().toUtf8()}};
    return layout;
}

void TPolyxCustomNotesFile::UpdateDocument(const QString& origTag, const QString& xlatTag)
{
    Node file = FindChildElement(FXLIFF, QStringLiteral("file"));
    if (!file) {
        file = CreateNewElement(FXLIFF, QStringLiteral("file"), FFormatted);
        file.setAttribute(QStringLiteral("original"), FStats->GetOrigFileName());
        file.setAttribute(QStringLiteral("source-language"), origTag);
        file.setAttribute(QStringLiteral("target-language"), xlatTag);
        file.setAttribute(QStringLiteral("datatype"), GetType());
        file.setAttribute(QStringLiteral("tool"), QStringLiteral("QDK v10.0")); // as NewNotesLayout
        file.setAttribute(QStringLiteral("ts"), FStats->GetOrigFileName());
    }
    const Node header = findOrCreate(file, QStringLiteral("header"), FFormatted);
    const Node group = findOrCreateGroup(header, HeaderGroup, FFormatted);
    setProp(group, QStringLiteral("Version"), FStats->GetVersion(), FFormatted);
    setProp(group, QStringLiteral("SelfDateTime"), PolyxFloatToStr(FStats->GetSelfDateTime()), FFormatted);
    setProp(group, QStringLiteral("OrigDateTime"), PolyxFloatToStr(FStats->GetOrigDateTime()), FFormatted);
    setProp(group, QStringLiteral("XlatDateTime"), PolyxFloatToStr(FStats->GetXlatDateTime()), FFormatted);
    setProp(group, QStringLiteral("Translated"), QString::number(FStats->GetTranslated()), FFormatted);
    setProp(group, QStringLiteral("UnTranslated"), QString::number(FStats->GetUnTranslated()), FFormatted);
    const Node body = findOrCreate(file, QStringLiteral("body"), FFormatted);

    // The first unit of each id, found through an index.
    QHash<QString, Node> units;
    for (Node u = body.firstChild(); u; u = u.nextSibling())
        if (u.isElement() && u.nodeName() == QLatin1String("trans-unit")) {
            const QString id = u.attribute(QStringLiteral("id"));
            if (!units.contains(id)) units.insert(id, u);
        }
    QSet<QString> written;
    const int count = FItems->GetCount();
    for (int i = 0; i < count; ++i) {
        const IPtr<IPolyxNotesItem> item = FItems->GetI(i);
        if (!item) continue;
        const QString id = item->GetID();
        Node unit = units.value(id);
        if (!unit) {
            unit = CreateNewElement(body, QStringLiteral("trans-unit"), FFormatted);
            units.insert(id, unit);
        }
        written.insert(id);
        WriteUnit(unit, item, origTag);
    }
    // Units that no item stands for any more (purged or deleted) go.
    std::vector<Node> stale;
    for (Node u = body.firstChild(); u; u = u.nextSibling())
        if (u.isElement() && u.nodeName() == QLatin1String("trans-unit")
            && (!written.contains(u.attribute(QStringLiteral("id")))
                || units.value(u.attribute(QStringLiteral("id"))) != u))
            stale.push_back(u);
    // Units of further file elements were read as items too and are now
    // written in the first one.
    for (Node other = file.nextSibling(); other; other = other.nextSibling()) {
        if (!other.isElement() || other.nodeName() != QLatin1String("file")) continue;
        const Node otherBody = FindChildElement(other, QStringLiteral("body"));
        for (Node u = otherBody ? otherBody.firstChild() : Node(); u; u = u.nextSibling())
            if (u.isElement() && u.nodeName() == QLatin1String("trans-unit")) stale.push_back(u);
    }
    for (const Node& u : stale) removeElement(u);
}

void TPolyxCustomNotesFile::WriteUnit(Node unit, const IPtr<IPolyxNotesItem>& item, const QString& origTag)
{
    unit.setAttribute(QStringLiteral("id"), item->GetID());
    unit.setAttribute(QStringLiteral("resname"), item->GetResName());
    SetTextToNode(findOrCreateText(unit, QStringLiteral("source"), FFormatted), item->GetOrigText());
    const QString xlat = item->GetXlatText();
    if (!xlat.isEmpty() && xlat != item->GetOrigText())
        SetTextToNode(findOrCreateText(unit, QStringLiteral("target"), FFormatted), xlat);
    else if (const Node t = FindChildElement(unit, QStringLiteral("target"))) removeElement(t);
    if (!item->GetComment().isEmpty()) {
        Node note = findOrCreateText(unit, QStringLiteral("note"), FFormatted);
        note.setAttribute(QStringLiteral("xml:lang"), origTag);
        SetTextToNode(note, item->GetComment());
    } else if (const Node n = FindChildElement(unit, QStringLiteral("note"))) {
        removeElement(n);
    }
    const Node group = findOrCreateGroup(unit, FieldGroup, FFormatted);
    WriteProp(group, QStringLiteral("Created"), PolyxFloatToStr(item->GetCreated()), FFormatted);
    WriteProp(group, QStringLiteral("Status"), QString::number(static_cast<int>(item->GetStatus())), FFormatted);
    WriteCustomProp(group, item);

    std::vector<Node> alts;
    for (Node c = unit.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == QLatin1String("alt-trans")) alts.push_back(c);
    for (const Node& a : alts) removeElement(a);
    Node previous;
    QString previousSource;
    for (int i = item->GetPrevCount() - 1; i >= 0; --i) {
        const QString prevOrig = item->GetPrevOrigText(i);
        const QString prevXlat = item->GetPrevXlatText(i);
        if (prevOrig.isEmpty() || prevXlat.isEmpty()) continue;
        Node alt = CreateNewElement(unit, QStringLiteral("alt-trans"), FFormatted);
        if (previous) unit.insertBefore(alt, previous);
        if (!previous || prevOrig != previousSource)
            SetTextToNode(CreateNewTextElement(alt, QStringLiteral("source"), FFormatted), prevOrig);
        SetTextToNode(CreateNewTextElement(alt, QStringLiteral("target"), FFormatted), prevXlat);
        Node g = CreateNewElement(alt, QStringLiteral("prop-group"), FFormatted);
        g.setAttribute(QStringLiteral("name"), FieldGroup);
        WriteProp(g, QStringLiteral("TagName"), item->GetPrevTagName(i), FFormatted);
        setProp(g, QStringLiteral("Modified"), PolyxFloatToStr(item->GetPrevModified(i)), FFormatted);
        previous = alt;
        previousSource = prevOrig;
    }
}

void TPolyxCustomNotesFile::ReCalcStats()
{
    int translated = 0, untranslated = 0;
    // The base's own items in the base's own list are read in place (they
    // have no localize flag); the list stays as it is meanwhile.
    struct ListLock {
        IPolyxNotesItems& List;
        explicit ListLock(IPolyxNotesItems& list) : List(list) { List.Lock(); }
        ~ListLock() { List.Unlock(); }
    } lock(*FItems);
    const auto* const list = dynamic_cast<const TPolyxNotesItems*>(FItems.get());
    const int count = FItems->GetCount();
    for (int i = 0; i < count; ++i) {
        // The items lie all over the heap: they are fetched a few ahead.
        if (list && i + 8 < count) __builtin_prefetch(list->list_[static_cast<std::size_t>(i + 8)].get());
        TResStatus status;
        if (const TPolyxNotesItem* const own =
                list ? ownItem(list->list_[static_cast<std::size_t>(i)].get()) : nullptr) {
            status = own->FStatus;
        } else {
            const IPtr<IPolyxNotesItem> item = FItems->GetI(i);
            if (!item) continue;
            if (const auto loc = Supports<IPolyxNotesItemWithLocalize>(item); loc && !loc->GetLocalize()) continue;
            status = item->GetStatus();
        }
        switch (status) {
        case rsTranslated:
        case rsAutoTranslated:
        case rsNewlyTranslated:
        case rsDoNotTranslate: ++translated; break;
        case rsUnTranslated:
        case rsHold: ++untranslated; break;
        default: break;
        }
    }
    FStats->SetTranslated(translated);
    FStats->SetUnTranslated(untranslated);
}

// ---- the old text form -----------------------------------------------------

QByteArray TPolyxCustomNotesFile::GetOldHeaderString()
{
    return GetCommentBegin() + FStats->GetText() + GetCommentEnd() + "\r\n" + GetCommentBegin()
           + "Polyx: Do not edit. This file is machine generated by the Resource DLL Wizard." + GetCommentEnd()
           + "\r\n";
}

void TPolyxCustomNotesFile::LoadOldNotesHeader(QIODevice& stream)
{
    FStats->SetText(stream.read(512));
    FBodyNotLoaded = true;
}

void TPolyxCustomNotesFile::LoadOldNotes(QIODevice& stream)
{
    TAnsiStringList lines;
    lines.LoadFromStream(stream);
    const QByteArray cb = GetCommentBegin();
    const QByteArray ce = GetCommentEnd();
    const QByteArray marker = cb + "Polyx:";
    if (lines.GetCount() > 0 && lines.Get(0).startsWith(marker)) {
        FStats->SetText(lines.Get(0));
        lines.Delete(0);
        if (lines.GetCount() > 0 && lines.Get(0).startsWith(marker)) lines.Delete(0);
    }
    const std::int32_t origCP = codePageOf(FStats->GetOrigLCID());
    const std::int32_t xlatCP = codePageOf(FStats->GetXlatLCID());
    QByteArray acc;
    for (int i = 0; i < lines.GetCount(); ++i) {
        acc += lines.Get(i);
        if (!acc.contains(cb) || !acc.contains(ce)) continue;
        if (acc.startsWith(cb)) acc.remove(0, cb.size());
        if (!ce.isEmpty() && acc.endsWith(ce)) acc.chop(ce.size());
        IPtr<IPolyxNotesItem> item = CreateNotesItem();
        FItems->Add(IPtr<IInterface>(item));
        item->SetText(origCP, xlatCP, acc);
        item->SetOrigText(ConvertFromRaw(item->GetOrigText()));
        item->SetXlatText(ConvertFromRaw(item->GetXlatText()));
        item->SetPrevOrigText(0, ConvertFromRaw(item->GetPrevOrigText(0)));
        item->SetPrevXlatText(0, ConvertFromRaw(item->GetPrevXlatText(0)));
        acc.clear();
    }
}

void TPolyxCustomNotesFile::SaveOldNotes(QIODevice& stream)
{
    QByteArray out = GetOldHeaderString();
    const std::int32_t origCP = codePageOf(FStats->GetOrigLCID());
    const std::int32_t xlatCP = codePageOf(FStats->GetXlatLCID());
    const QByteArray ce = GetCommentEnd();
    const int count = FItems->GetCount();
    for (int i = 0; i < count; ++i) {
        const IPtr<IPolyxNotesItem> item = FItems->GetI(i);
        if (!item) continue;
        out += GetCommentBegin() + ' ' + item->GetText(origCP, xlatCP, true) + (ce.isEmpty() ? QByteArray() : " " + ce)
               + "\r\n";
    }
    if (stream.write(out) != out.size()) throw EStreamError(QStringLiteral("Stream write error"));
}
