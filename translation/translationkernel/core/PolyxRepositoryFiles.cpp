// The repository's files: loading TMX and the older binary "FBMD" form with
// the previous content kept on failure, building the language indexes in
// one pass, and writing TMX through a temporary file and a rename.
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "PolyxLargeBuffers.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <map>

namespace polyxrepositoryfiles_detail {

// Loads a translation repository from TMX or from a binary layout into a document, records and
// per-language indexes, and writes it back as TMX. Load sets the old content aside, chooses a
// reader by the first bytes and restores everything if reading throws. The readers collect the
// records and one column of texts per language, then hand both to buildIndexes. Save reads a named
// but unread file first and turns a binary name into a .tmx one before writeFile replaces the
// target in one step.
const QString SLoadError = QStringLiteral("Unable to load repository \"%s\"");
const QString SFormatError = QStringLiteral("Invalid repository file format.");
const QString SVersionError = QStringLiteral("Invalid repository file version.");
const QString SNoFileName = QStringLiteral("Filename is not specified.");
const QString SOldFormat =
    QStringLiteral("The repository file appears to be in an older format. It will be saved to .TMX format.");
const QString SSaveUpgraded =
    QStringLiteral("Save the current repository as \"%s\". The original file (%s) will not be changed.");
const QString SOverwrite = QStringLiteral("File \"%s\" already exists. Overwrite it?");
const QString SDontAskValue = QStringLiteral("Dont Ask Repository Upgrade");

const QByteArray TmxDoctype =
    QByteArrayLiteral("<!DOCTYPE tmx SYSTEM \"http://www.gala-global.org/oscarStandards/tmx/tmx14.dtd\">");
// Built from TmxDoctype while the program starts. Constants of one source file are initialized in
// the order they stand, so this one has to stay below it.
const QString TmxSkeleton = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n")
                            + QString::fromLatin1(TmxDoctype) + QStringLiteral("\r\n<tmx version=\"1.4\"/>\r\n");

std::int32_t le32(const QByteArray& d, qint64 at)
{
    std::uint32_t v = 0;
    // Goes from the highest byte down, so the result does not depend on the host's byte order: 01
    // 02 00 00 gives 513. The cast keeps bytes from 80 up from being sign-extended into the higher
    // bits. The caller has to make sure that four bytes exist at the position.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[static_cast<qsizetype>(at + i)]);
    return static_cast<std::int32_t>(v);
}

double leDouble(const QByteArray& d, qint64 at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[static_cast<qsizetype>(at + i)]);
    double r;
    // Copies the bit pattern, not the number: the eight bytes already are a double, and converting
    // v would give a different value.
    std::memcpy(&r, &v, sizeof r);
    return r;
}

// The text of a tuv's first seg (its direct text nodes; the line breaks
// are left to the key).
QString segText(const Node& tuv)
{
    for (Node c = tuv.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == QLatin1String("seg")) {
            QString text;
            for (Node t = c.firstChild(); t; t = t.nextSibling())
                if (t.isText()) text += t.nodeValue();
            // Returns at the first seg even when it is empty; later ones are not looked at. Text
            // inside nested elements does not count: "a<ph>x</ph>b" gives "ab".
            return text;
        }
    return QString();
}

struct CaseLess {
    // Makes tags that differ only in letter case one key of the language map, where the spelling
    // met first is kept.
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

} // namespace polyxrepositoryfiles_detail

using namespace polyxrepositoryfiles_detail;

void TPolyxRepository::storeDontAskUpgrade()
{
    try {
        TRegistry reg;
        if (reg.OpenKey(PolyxBaseRegKey(), true)) reg.WriteBool(SDontAskValue, FDontAskUpgrade);
    } catch (const Exception&) {
        // The setting is a convenience; the repository works without it.
    }
}

void TPolyxRepository::Load(const QString& fileName)
{
    if (fileName.isEmpty()) return;
    FLoaded = true;
    TPolyxRepositoryUpdate bracket(this);
    // The content before, restored when the file cannot be read.
    std::unique_ptr<TPolyxRepositoryIndexList> prevIndex = std::move(FSIndex);
    // Readers fill this fresh list, so the old indexes stay whole in prevIndex until the outcome
    // is known. On success they are released when the method returns.
    FSIndex = std::make_unique<TPolyxRepositoryIndexList>();
    const Document prevDoc = FDoc;
    const Node prevRoot = FTMX;
    const QByteArray prevSource = FSource;
    std::vector<TPolyxRepositoryRecord*> prevScanned;
    prevScanned.swap(FScanned);
    FSource = QByteArray();
    const QString prevAuthor = FAuthor;
    const int prevVersion = FVersion;
    const TDateTime prevCreated = FDateCreated, prevChanged = FDateModified;
    const bool prevFormatted = FFormatted, prevModified = FModified;
    try {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(f.errorString());
        const QByteArray data = polyxlargebuffers::ReadAll(f);
        if (f.error() != QFileDevice::NoError) throw EFOpenError(f.errorString());
        f.close();
        // The signature decides, not the file's extension. Other data goes to scanTMX first, and
        // only when that returns false does readTMX parse the whole document.
        if (data.startsWith("FBMD")) {
            if (!FDontAskUpgrade) AskQuestion(SOldFormat, mtInformation, mbOK, FDontAskUpgrade);
            storeDontAskUpgrade();
            readBinary(data);
        } else if (!scanTMX(data)) {
            readTMX(data);
        }
        FFileName = fileName;
        // readTMX and readBinary both end by marking the repository as modified, so this has to
        // come after them.
        FModified = false;
    } catch (const std::exception& e) {
        // The reason follows the message on a line of its own.
        const auto* ours = dynamic_cast<const Exception*>(&e);
        QString reason = ours ? ours->Message() : QString::fromUtf8(e.what());
        FSIndex = std::move(prevIndex);
        FDoc = prevDoc;
        FTMX = prevRoot;
        FSource = prevSource;
        FScanned.swap(prevScanned);
        FAuthor = prevAuthor;
        FVersion = prevVersion;
        FDateCreated = prevCreated;
        FDateModified = prevChanged;
        FFormatted = prevFormatted;
        FModified = prevModified;
        // The old content is back, but not its name: a following Save throws for the missing file
        // name, while SaveAs can still write the content to a new file.
        FFileName.clear();
        FLoaded = false;
        throw EPolyxRepositoryError(Format(SLoadError, {fileName})
                                    + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    }
}

void TPolyxRepository::readTMX(const QByteArray& data)
{
    Document doc = CreateNewDocument();
    QString error;
    // Parsing and the test of the root happen on a local document; the members are assigned only
    // once both have passed.
    if (!doc.load(data, &error)) throw EPolyxRepositoryError(error);
    const Node root = doc.documentElement();
    if (!root || root.nodeName() != QLatin1String("tmx")) throw EPolyxRepositoryError(SFormatError);
    FDoc = doc;
    FTMX = root;
    FVersion = PolyxTMXRepositoryVersion;
    FAuthor = header().attribute(QStringLiteral("creationtool"));
    const Node b = body();

    std::vector<Node> tus;
    for (Node c = b.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == QLatin1String("tu")) tus.push_back(c);
    // The languages in the order record by record insertion meets them: the
    // first unit's own, then the rest of the file's, sorted.
    std::map<QString, QString, CaseLess> fileLangs;
    for (const Node& tu : tus)
        for (Node v = tu.firstChild(); v; v = v.nextSibling())
            if (v.isElement() && v.nodeName() == QLatin1String("tuv")) {
                const QString tag = v.attribute(QStringLiteral("xml:lang"));
                if (!tag.isEmpty()) fileLangs.emplace(tag, tag);
            }
    QStringList langs;
    auto addLang = [&langs](const QString& tag) {
        for (const QString& l : langs)
            if (l.compare(tag, Qt::CaseInsensitive) == 0) return;
        langs << tag;
    };
    // With the first unit holding "de" and "en" and the file also holding "cs" and "fr", the order
    // is de, en, cs, fr. It matters because buildIndexes lets the first language order the
    // records.
    if (!tus.empty())
        for (Node v = tus.front().firstChild(); v; v = v.nextSibling())
            if (v.isElement() && v.nodeName() == QLatin1String("tuv")) {
                const QString tag = v.attribute(QStringLiteral("xml:lang"));
                if (!tag.isEmpty()) addLang(tag);
            }
    for (const auto& [key, tag] : fileLangs) addLang(tag);

    QHash<QString, int> exact;
    for (int i = 0; i < langs.size(); ++i) exact.insert(langs[i], i);
    std::vector<TPolyxRepositoryRecord*> records;
    records.reserve(tus.size());
    // One column per language and one row per record, all empty at first. A unit that lacks a
    // language keeps an empty text there, so the row number means the same record in every column.
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(langs.size()), std::vector<QString>(tus.size()));
    std::vector<char> seen(static_cast<std::size_t>(langs.size()));
    for (std::size_t r = 0; r < tus.size(); ++r) {
        auto* rec = TPolyxRepositoryRecord::Create(this);
        rec->FTU = tus[r];
        records.push_back(rec);
        std::fill(seen.begin(), seen.end(), 0);
        for (Node v = tus[r].firstChild(); v; v = v.nextSibling()) {
            if (!v.isElement() || v.nodeName() != QLatin1String("tuv")) continue;
            const auto it = exact.constFind(v.attribute(QStringLiteral("xml:lang")));
            // When a unit has several tuv elements with the same tag, the first one supplies the
            // text and the others are passed over.
            if (it == exact.constEnd() || seen[static_cast<std::size_t>(*it)]) continue;
            seen[static_cast<std::size_t>(*it)] = 1;
            texts[static_cast<std::size_t>(*it)][r] = segText(v);
        }
    }
    buildIndexes(records, langs, texts);
    FModified = true;
    FFormatted = false;
}

void TPolyxRepository::buildIndexes(const std::vector<TPolyxRepositoryRecord*>& records, const QStringList& langs,
                                    std::vector<std::vector<QString>>& texts)
{
    if (langs.isEmpty()) {
        // Without a language there is no index to hold the records, so they go to the loose list,
        // last one first: r0, r1, r2 become r2, r1, r0.
        for (auto it = records.rbegin(); it != records.rend(); ++it) FSIndex->FLoose.push_back(*it);
        return;
    }
    // The first language's index orders the records and is made now; the
    // others are made when first used (or before anything changes).
    std::vector<IPtr<TPolyxRepositoryIndex>> indexes;
    for (int li = 0; li < langs.size(); ++li) indexes.emplace_back(new TPolyxRepositoryIndex(this, langs[li]));
    indexes.front()->Build(records, texts.front());
    if (indexes.size() > 1) {
        const auto shared = std::make_shared<const std::vector<TPolyxRepositoryRecord*>>(records);
        // The other indexes share a single copy of the record list, and each takes its column by
        // move. The caller's texts are used up afterwards and must not be read again.
        for (std::size_t li = 1; li < indexes.size(); ++li) indexes[li]->BuildLater(shared, std::move(texts[li]));
    }
    for (auto& index : indexes) FSIndex->FIndexes.push_back(index);
}

void TPolyxRepository::readBinary(const QByteArray& data)
{
    const qint64 size = data.size();
    // The fixed header takes 256 bytes, with the language codes after it. This test covers the
    // header reads below, which check no bounds themselves.
    if (size < 256) throw EPolyxRepositoryError(SFormatError);
    const std::int32_t version = le32(data, 4);
    if (version > PolyxBinaryRepositoryVersion) throw EPolyxRepositoryError(SVersionError);
    const std::int32_t langCount = le32(data, 24);
    const std::int32_t recCount = le32(data, 28);
    if (langCount < 0 || recCount < 0 || (langCount == 0 && recCount >= 1)) throw EPolyxRepositoryError(SFormatError);
    // Every count and length is checked against the file before anything
    // is allocated for it: a text takes at least eight bytes.
    qint64 pos = 256 + 4 * qint64(langCount);
    if (pos > size) throw EPolyxRepositoryError(SFormatError);
    // Dividing the remaining bytes avoids a product of two counts from the file, which could
    // overflow even 64 bits. For 1000 bytes and two languages pos is 264, and 736 / 16 allows at
    // most 46 records.
    if (langCount > 0 && qint64(recCount) > (size - pos) / (8 * qint64(langCount)))
        throw EPolyxRepositoryError(SFormatError);
    FVersion = version;
    FDateCreated = leDouble(data, 8);
    FDateModified = leDouble(data, 16);

    QStringList langs;
    std::vector<int> column;
    std::vector<std::uint32_t> codePages;
    for (int i = 0; i < langCount; ++i) {
        const auto lcid = static_cast<std::uint32_t>(le32(data, 256 + 4 * qint64(i)));
        const QString tag = LCIDToLangTag(lcid);
        if (tag.isEmpty()) throw EPolyxRepositoryError(SFormatError);
        int at = -1;
        // Different language codes can lead to the same tag and then share a column. Codes with
        // the tags A, B, A give the columns 0, 1, 0, while the code pages stay one per code
        // because each text is decoded with its own.
        for (int k = 0; k < langs.size(); ++k)
            if (langs[k].compare(tag, Qt::CaseInsensitive) == 0) at = k;
        if (at < 0) {
            at = static_cast<int>(langs.size());
            langs << tag;
        }
        column.push_back(at);
        codePages.push_back(LCIDToCodePage(lcid));
    }
    // The records go into a new document.
    FDoc = Document();
    FTMX = Node();
    const Node b = body();
    std::vector<TPolyxRepositoryRecord*> records;
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(langs.size()));
    try {
        // With the room reserved, adding a record to the list cannot fail for lack of memory, so
        // each one created is there for the handler below to retire.
        records.reserve(static_cast<std::size_t>(recCount));
        for (auto& t : texts) t.reserve(static_cast<std::size_t>(recCount));
        std::vector<QString> values(static_cast<std::size_t>(langs.size()));
        for (std::int32_t r = 0; r < recCount; ++r) {
            std::fill(values.begin(), values.end(), QString());
            for (int i = 0; i < langCount; ++i) {
                if (pos + 4 > size) throw EPolyxRepositoryError(SFormatError);
                const std::int32_t len = le32(data, pos);
                // Rounds up to a multiple of four with at least one byte to spare: lengths 0 and 3
                // take 4 bytes, lengths 4 and 5 take 8. The sum is formed in 64 bits so that a
                // huge length cannot wrap around before the check.
                const qint64 block = (qint64(len) + 4) & ~qint64(3);
                if (len < 0 || block > size - pos - 4) throw EPolyxRepositoryError(SFormatError);
                QString text =
                    PolyxToStr(StringToWideStringCP(codePages[static_cast<std::size_t>(i)], data.mid(pos + 4, len)));
                // Texts stored as quoted source literals are turned into plain text. The C++ form
                // is tried first and so wins for a text that is valid in both.
                if (IsValidCPPString(text)) text = CPPStringToRaw(text);
                else if (IsValidPasString(text)) text = PasStringToRaw(text);
                values[static_cast<std::size_t>(column[static_cast<std::size_t>(i)])] = text;
                pos += 4 + block;
            }
            auto* rec = TPolyxRepositoryRecord::Create(this);
            records.push_back(rec);
            rec->FTU = CreateNewElement(b, QStringLiteral("tu"), FFormatted);
            for (int k = 0; k < langs.size(); ++k) {
                const QString& value = values[static_cast<std::size_t>(k)];
                texts[static_cast<std::size_t>(k)].push_back(value);
                // An empty text keeps its row in the column, which must stay in step with the
                // records, but gets no tuv in the document.
                if (value.isEmpty()) continue;
                SetTextToNode(CreateNewTextElement(rec->findTuv(langs[k], true), QStringLiteral("seg"), FFormatted),
                              value);
            }
        }
    } catch (...) {
        // The records are in no index yet, so nothing else would let go of them. The rethrow then
        // leads to Load, which restores the old content.
        for (TPolyxRepositoryRecord* rec : records) rec->Retire();
        throw;
    }
    buildIndexes(records, langs, texts);
    FModified = true;
}

bool TPolyxRepository::upgradeName()
{
    const QString newName = ChangeFileExt(FFileName, QStringLiteral(".tmx"));
    if (!FDontAskUpgrade) {
        AskQuestion(Format(SSaveUpgraded, {ExtractFileName(newName), FFileName}), mtInformation, mbOK, FDontAskUpgrade);
        storeDontAskUpgrade();
    }
    // Cancelling leaves name and version as they were. Save then returns without writing, and the
    // repository still counts as modified.
    if (QFileInfo::exists(newName) && AskQuestion(Format(SOverwrite, {newName}), mtConfirmation, mbOKCancel) != mrOk)
        return false;
    FFileName = newName;
    // With the TMX version set, the next Save goes straight to writing and does not ask again.
    FVersion = PolyxTMXRepositoryVersion;
    return true;
}

void TPolyxRepository::Save()
{
    if (FFileName.isEmpty()) throw EPolyxRepositoryError(SNoFileName);
    // A named repository that was never read holds nothing of its file:
    // reading it first keeps the file's records.
    if (!FLoaded && QFileInfo::exists(FFileName)) Load(FFileName);
    if (FVersion == PolyxBinaryRepositoryVersion && !upgradeName()) return;
    writeFile(FFileName);
    FLoaded = true;
    FModified = false;
}

void TPolyxRepository::SaveAs(const QString& fileName)
{
    // The records are fetched under the old name before it is replaced; afterwards nothing would
    // lead back to that file.
    if (!FLoaded && !FFileName.isEmpty() && QFileInfo::exists(FFileName)) Load(FFileName);
    FFileName = fileName;
    // What is in memory is what goes into the new file.
    FLoaded = true;
    Save();
}

void TPolyxRepository::writeFile(const QString& fileName)
{
    Node h = header();
    body(); // a TMX document has one, even when empty
    const QString first = FSIndex->Count() > 0 ? FSIndex->Index(0)->Lang() : QString();
    h.setAttribute(QStringLiteral("adminlang"), first);
    h.setAttribute(QStringLiteral("srclang"), first);
    h.setAttribute(QStringLiteral("changedate"), PolyxTMXTimeStamp(QDateTime::currentDateTimeUtc()));
    // The document is serialized in memory first, so an error in that or in the character check
    // comes before the target file is opened.
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    if (!PolyxRepositoryFormattedXML || FFormatted) {
        // Line-oriented TMX readers look for the units on the lines after
        // the one holding the body's start tag: a line break follows it
        // (white space in element content, dropped again on loading).
        Node b = body();
        Node lineBreak;
        // Added only where no text precedes the first unit, and removed again after writing, so
        // the document in memory keeps its shape.
        if (!FFormatted && b.hasChildNodes() && !b.firstChild().isText())
            lineBreak = b.insertBefore(FDoc.createTextNode(QStringLiteral("\r\n")), b.firstChild());
        SaveToStream(FDoc, text);
        if (lineBreak) b.removeChild(lineBreak);
    } else SaveFormattedDocument(FDoc, text, TmxSkeleton);
    QByteArray bytes = text.data();
    CheckXmlCharacters(bytes);
    // The document model keeps no document type declaration: it goes in
    // behind the XML declaration.
    const qsizetype declEnd = bytes.startsWith("<?xml") ? bytes.indexOf("?>") : -1;
    // The position is just behind the declaration and its line break. For <?xml version="1.0"?>
    // the "?>" is at 19, so the type declaration goes in at 21, or at 23 when CR LF follows;
    // without a declaration it goes to the very start.
    const qsizetype at = declEnd < 0 ? 0 : declEnd + 2 + (bytes.mid(declEnd + 2, 2) == "\r\n" ? 2 : 0);
    bytes.insert(at, TmxDoctype + "\r\n");
    QSaveFile out(fileName);
    // QSaveFile replaces the target only on commit. A failed open or a short write skips that
    // call, so the previous file stays as it was, and the exception keeps Save from clearing the
    // modified flag.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}
