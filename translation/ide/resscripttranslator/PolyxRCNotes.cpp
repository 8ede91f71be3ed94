// TPolyxRCNotesFile and the loader of notes embedded in an older translated
// script.
#include "resscripttranslator/PolyxRCNotes.h"

#include "RCStringTables.h"

#include "translationkernel/PolyxAnsiStrings.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxZazaRaze.h"

#include <QBuffer>

#include <vector>

namespace {

// The note lines of the script, each in the form the old-format loader reads.
QByteArray noteLines(const QByteArray& script)
{
    TAnsiStringList lines;
    QBuffer in;
    in.setData(script);
    in.open(QIODevice::ReadOnly);
    lines.LoadFromStream(in);
    QByteArray kept;
    for (int i = 0; i < lines.GetCount(); ++i) {
        QByteArray line = lines.Get(i);
        while (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) line.remove(0, 1);
        if (line.startsWith("/* ID:") || line.startsWith("/*Polyx:")) {
            kept += line.trimmed() + "\r\n";
        } else if (line.startsWith("///* ID:")) {
            kept += line.mid(2) + "\r\n";
        } else if (line.startsWith("// ID:")) {
            kept += "/* " + line.mid(line.indexOf("ID:")) + " */\r\n";
        }
    }
    return kept;
}

// Turns the block of commented-out unused entries into a string table, byte
// for byte in place.
void openUnusedBlock(QByteArray& text)
{
    static const QByteArray begin = "/* Unused Begin */";
    static const QByteArray end = "/* Unused End */";
    // Only a comment counts: the marker must not stand in a literal or
    // inside another comment, which the tokenizer's search makes sure of.
    TZazaRazeer parser;
    if (!parser.InitParser(QString(), false, text.constData())) return;
    parser.SetIsCPP(true);
    parser.SetCaseSens(false);
    qsizetype at = -1;
    for (char* p = parser.FindSingleToken("/*", nullptr, false, false, false); p;
         p = parser.FindSingleToken("/*", p + 2, false, false, false)) {
        const qsizetype off = p - parser.MemStart();
        if (text.mid(off, begin.size()) == begin) {
            at = off;
            break;
        }
    }
    if (at < 0) return;
    text.replace(at, begin.size(), "STRINGTABLE BEGIN ");
    // Each following comment up to the end marker loses its opener, unless
    // it is a note line (" ID:").
    qsizetype i = at + begin.size();
    while (i < text.size()) {
        const qsizetype open = text.indexOf("/*", i);
        if (open < 0) return;
        if (text.mid(open, end.size()) == end) {
            text.replace(open, end.size(), QByteArray("END") + QByteArray(13, ' '));
            return;
        }
        const qsizetype close = text.indexOf("*/", open + 2);
        if (text.mid(open + 2, 4) != " ID:") text[open] = ' ', text[open + 1] = ' ';
        if (close < 0) return;
        // A comment that keeps its opener is skipped whole.
        i = text[open] == '/' ? close + 2 : open + 2;
    }
}

} // namespace

void TPolyxRCNotesFile::LoadOldNotes(QIODevice& stream)
{
    const QByteArray script = stream.readAll();
    QBuffer notes;
    notes.setData(noteLines(script));
    notes.open(QIODevice::ReadOnly);
    TPolyxCustomNotesFile::LoadOldNotes(notes);

    QByteArray text = script;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    openUnusedBlock(text);
    TZazaRazeer parser;
    if (!parser.InitParser(QString(), false, text.constData())) return;
    const int codePage = static_cast<int>(LCIDToCodePage(FStats->GetXlatLCID()));
    parser.SetIsCPP(true);
    parser.SetCodePage(codePage);
    const rcscan::Result tables = rcscan::scan(text, parser.LeadBytes(), codePage, true);
    const auto items = FItems;
    std::vector<bool> used(static_cast<std::size_t>(items->GetCount()), false);
    for (const auto& e : tables.entries) {
        const QString id = QString::fromLatin1(e.id);
        for (int i = 0; i < items->GetCount(); ++i) {
            if (used[static_cast<std::size_t>(i)]) continue;
            const auto item = items->GetI(i);
            if (item->GetID().compare(id, Qt::CaseInsensitive) != 0) continue;
            item->SetXlatText(ConvertToRaw(rcscan::literalText(e.literal, codePage)));
            used[static_cast<std::size_t>(i)] = true;
            break;
        }
    }
}

TPolyxBaseNotesFileClass PolyxRCNotesClass()
{
    static const TPolyxBaseNotesFileClassInfo info{[]() -> TPolyxBaseNotesFile* { return new TPolyxRCNotesFile; },
                                                   []() { return QStringLiteral(".rc;.orc"); }};
    return &info;
}
