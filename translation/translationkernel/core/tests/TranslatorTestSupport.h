// A small file type for the manager and updater tests: "id=text" lines as
// the source form, texts kept in double quotes as their literal form, a
// manager, an updater whose strings come from such files, and a creator that
// writes the translations back in the same form.
#pragma once

#include "KernelTestSupport.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxTranslatorMgr.h"
#include "translationkernel/PolyxTranslatorUpdater.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace trtest {

constexpr std::uint32_t LCID_EN = 0x409;
constexpr std::uint32_t LCID_FR = 0x40C;

class TLineNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".lines"); }
    QString GetType() override { return QStringLiteral("lines"); }
};

// The class reference is the address of a static object, so each call returns the same pointer and
// it stays valid after the return.
inline TPolyxBaseNotesFileClass lineNotesClass()
{
    static const TPolyxBaseNotesFileClassInfo info{[]() -> TPolyxBaseNotesFile* { return new TLineNotesFile; },
                                                   []() { return QStringLiteral(".lines"); }};
    return &info;
}

// Counts the calls to Save and CheckStats, and lets a test hide lines by index, so that tests can
// see what an updater did with its manager.
class TLineMgr : public TPolyxTranslatorMgr {
public:
    TLineMgr(const QString& fileName, bool) : TPolyxTranslatorMgr(PolyxMgrClassOf<TLineMgr>())
    {
        FFileName = fileName;
        const QString notes = FileNameToNoteName(fileName);
        // Without a notes file beside the source the manager starts with no notes loaded; that is
        // not an error.
        if (QFileInfo::exists(notes)) FNotesFile->Open(notes);
    }
    static QString FileNameToNoteName(const QString& fileName) { return fileName + QStringLiteral(".xlf"); }
    // Literal form: the raw text in double quotes.
    static QString ConvertToRawString(const QString& text)
    {
        // The size check matters for a text that is a single quote mark: it would pass as both the
        // opening and the closing one. Such a text is returned unchanged, as is any text not in
        // quotes.
        return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))
                   ? text.mid(1, text.size() - 2)
                   : text;
    }
    // Quotes inside the text are not escaped. The way back strips just the outer pair, so a"b
    // survives the round trip.
    static QString ConvertFromRawString(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
    static TPolyxBaseNotesFileClass GetNotesClass() { return lineNotesClass(); }
    TColInfo GetColInfo(TPolyxAllColId) override { return {}; }
    void CheckStats() override { ++checks; }
    void EggBuild() override {}
    void MakeDictionary(TStringList&) override {}
    void Purge() override {}
    void Save(bool, std::uint32_t, std::uint32_t, bool) override
    {
        ++saves;
        // The arguments of Save are ignored. For a source a.lines the notes go to a.lines.xlf, the
        // name the constructor looks for.
        FNotesFile->SaveAs(FileNameToNoteName(FFileName));
    }
    bool IsLineVisible(int index) override { return !hidden.contains(index); }
    int saves = 0;
    int checks = 0;
    QList<int> hidden;
};

// "id=text" lines; the text is stored in its literal form ("text").
inline bool readLines(const QString& fileName, TPolyxStringPairList& list)
{
    // Pairs are added to the list without clearing it first, so a caller that wants this file
    // alone must empty the list beforehand.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // A line "!bad" lets a test simulate a file that fails to load. Pairs read before that
        // line stay in the list.
        if (line == QLatin1String("!bad")) return false;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        // The split is at the first equals sign, so "a=b=c" gives the id a and the literal "b=c"
        // in quotes. The id fills both leading arguments.
        list.AddPair(line.left(eq), line.left(eq), TLineMgr::ConvertFromRawString(line.mid(eq + 1)));
    }
    return true;
}

inline void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    // A file that cannot be opened throws, so a test does not go on with old contents.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write ") + fileName);
    f.write(bytes);
}

// Gives an empty array for a file that cannot be opened, the same as for an empty file.
inline QByteArray readFile(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns notes back into "id=text" lines, the reverse of readLines. The overload that takes a file
// name loads the notes and passes them on to the other, so a run is counted once whichever is
// called.
class TLineCreator : public TInterfacedObject, public IPolyxTranslatorCreator {
public:
    KX_INTERFACES(IPolyxTranslatorCreator)
    bool Execute(const QString& notesFileName, const QString& xlatFileName, std::uint32_t lcid, void* data) override
    {
        IPtr<IPolyxNotesFile> notes(new TLineNotesFile);
        // A missing notes file leaves the list empty, so the target is still written, without any
        // lines.
        if (QFileInfo::exists(notesFileName)) notes->Open(notesFileName);
        return Execute(notes, xlatFileName, lcid, data);
    }
    bool Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatFileName, std::uint32_t, void*) override
    {
        ++runs;
        QByteArray out;
        const auto items = notes->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto item = items->GetI(i);
            // Unused items no longer belong to the source and are left out of the target.
            if (item->GetStatus() == rsUnused) continue;
            out += (item->GetID() + QLatin1Char('=') + TLineMgr::ConvertToRawString(item->GetXlatText())
                    + QLatin1Char('\n'))
                       .toUtf8();
        }
        writeFile(xlatFileName, out);
        return true;
    }
    int runs = 0;
};

// Takes its strings from "id=text" files and its project lists from a table that the test fills
// in.
class TLineUpdater : public TPolyxCustomUpdater {
public:
    TLineUpdater() : TPolyxCustomUpdater(PolyxMgrClassOf<TLineMgr>()), creator(new TLineCreator) {}
    bool LoadStrings(const QString& fileName) override
    {
        FCurrStrings.Clear();
        // The name is noted before reading, so files that fail to load are listed as well.
        loaded << fileName;
        return readLines(fileName, FCurrStrings);
    }
    // Hands out the creator held in the field below, so a test can read its run count after an
    // update.
    IPtr<IPolyxTranslatorCreator> GetCreator() override { return IPtr<IPolyxTranslatorCreator>(creator.get()); }
    bool GetProjectFiles(const QString& projectName) override
    {
        for (const QString& f : projectFiles.value(projectName)) FFiles.Add(f);
        // An unknown project adds nothing, but the result depends on the whole list: files already
        // in FFiles make it true.
        return FFiles.Count() > 0;
    }
    QStringList loaded;
    QHash<QString, QStringList> projectFiles;
    IPtr<TLineCreator> creator;
};

} // namespace trtest
