// The editor-form fixture of the widget tests: a small format whose source
// file is any file and whose notes sit beside it as "<file>.xlf", its
// manager (recording saves and bulk operations), translator, file type and
// editor form, and a temporary folder with notes files made from rows.
#pragma once

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxTranslatorForm.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "tests/KernelTestSupport.h"

namespace edtest {

constexpr std::uint32_t LCID_EN = 0x409;
constexpr std::uint32_t LCID_FR = 0x40C;

class TEdNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".xlf"); }
    QString GetType() override { return QStringLiteral("ed"); }
};

inline TPolyxBaseNotesFileClass edNotesClass()
{
    static const TPolyxBaseNotesFileClassInfo info{[]() -> TPolyxBaseNotesFile* { return new TEdNotesFile; },
                                                   []() { return QStringLiteral(".xlf"); }};
    return &info;
}

// What the managers of the process did.
struct MgrLog {
    int created = 0;
    std::vector<bool> saves; // createXlat of each Save
    QStringList ops;         // "purge", "egg", ... with the file name
};
inline MgrLog& mgrLog()
{
    static MgrLog log;
    return log;
}

class TEdMgr : public TPolyxTranslatorMgr {
public:
    TEdMgr(const QString& fileName, bool) : TPolyxTranslatorMgr(PolyxMgrClassOf<TEdMgr>())
    {
        FFileName = fileName;
        const QString notes = FileNameToNoteName(fileName);
        if (QFileInfo::exists(notes)) FNotesFile->Open(notes);
        ++mgrLog().created;
    }
    static QString FileNameToNoteName(const QString& fileName) { return fileName + QStringLiteral(".xlf"); }
    static TPolyxBaseNotesFileClass GetNotesClass() { return edNotesClass(); }
    TColInfo GetColInfo(TPolyxAllColId) override { return {}; }
    void CheckStats() override {}
    void EggBuild() override { mgrLog().ops << QStringLiteral("egg ") + FFileName; }
    void MakeDictionary(TStringList& list) override
    {
        for (int i = 0; i < GetCount(); ++i) list.Add(Items()->GetI(i)->GetOrigText());
    }
    void Purge() override { mgrLog().ops << QStringLiteral("purge ") + FFileName; }
    void RecreateXlat() override { mgrLog().ops << QStringLiteral("recreate ") + FFileName; }
    void Save(bool createXlat, std::uint32_t, std::uint32_t, bool) override
    {
        mgrLog().saves.push_back(createXlat);
        FNotesFile->SaveAs(FileNameToNoteName(FFileName));
    }
    // Texts in double quotes are strings.
    bool IsStringType(int index) override { return Items()->GetI(index)->GetOrigText().startsWith(QLatin1Char('"')); }
};

inline TColInfo edColumn(TPolyxAllColId id)
{
    static const char* const captions[] = {"Index",   "Id",       "Original",      "Status",           "Translation",
                                           "Created", "Modified", "Previous orig", "Previous transl.", "Comment"};
    static const TSyncIndex syncs[] = {SyncNull,    SyncId,       SyncOrigText,     SyncStatus,       SyncCurrText,
                                       SyncCreated, SyncModified, SyncPrevOrigText, SyncPrevCurrText, SyncComment};
    TColInfo ci;
    if (id > idColComment) return ci;
    ci.DisplayIt = true;
    ci.Caption = QString::fromLatin1(captions[id]);
    ci.Search = QStringLiteral("col%1").arg(int(id));
    ci.Sync = syncs[id];
    return ci;
}

class TEdTranslator;

class TEdFileType : public TPolyxBaseFileType {
public:
    using TPolyxBaseFileType::TPolyxBaseFileType;
    int GetColumnCount() override { return 10; }
    TColInfo GetColumnInfo(TPolyxAllColId column) override { return edColumn(column); }
    TFileStats GetStats(const QString&, bool) override { return {}; }
    void LoadFile(const QString& fileName, int column, int row) override
    {
        ++loads;
        TPolyxBaseFileType::LoadFile(fileName, column, row);
    }
    int loads = 0;
};

class TEdForm : public TPolyxTranslatorForm {
public:
    explicit TEdForm(TPolyxTranslator* translator) : translator_(translator)
    {
        FColIds = {idColIndex,   idColId,       idColOrig,     idColStatus,   idColCurr,
                   idColCreated, idColModified, idColPrevOrig, idColPrevCurr, idColComment};
        FormCreate();
    }
    TPolyxTranslator* GetTranslator() override { return translator_; }
    bool ValidateText(TPolyxGridModel*, int, int row) override
    {
        ++validations;
        if (refuse) return false;
        ProcessStatus(row);
        return true;
    }
    int validations = 0;
    bool refuse = false;

private:
    TPolyxTranslator* translator_;
};

class TEdTranslator : public TPolyxTranslator {
public:
    explicit TEdTranslator(const QString& name = QStringLiteral("EdFileType"),
                           const QString& desc = QStringLiteral("Ed files"),
                           const IPtr<IPolyxTranslatorUpdater>& updater = {})
    {
        FTranslatorSubKey = QStringLiteral("\\") + name;
        type = new TEdFileType(name, QStringLiteral(".ed;.edx"), desc, this, QString(), updater);
        FPolyxFileType = IPtr<IPolyxFileType>(type);
        RegisterPolyxFileType(FPolyxFileType);
    }
    ~TEdTranslator() override
    {
        form.reset();
        UnRegisterPolyxFileType(FPolyxFileType);
    }
    TPolyxTranslatorMgrClass GetMgrClass() override { return PolyxMgrClassOf<TEdMgr>(); }
    TPolyxTranslatorForm* GetForm() override
    {
        if (!form) form = std::make_unique<TEdForm>(this);
        return form.get();
    }
    TEdForm* Form() { return static_cast<TEdForm*>(GetForm()); }
    TEdFileType* type;
    std::unique_ptr<TPolyxTranslatorForm> form;
};

struct Row {
    const char* id;
    const char* orig;
    const char* xlat;
    TResStatus status;
    const char* prevXlat = "";
};

// A temporary folder with source files and their notes.
class EdFiles {
public:
    EdFiles() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Writes `name` and its notes with the rows; answers the file's path.
    QString make(const QString& name, std::initializer_list<Row> rows, std::uint32_t orig = LCID_EN,
                 std::uint32_t xlat = LCID_FR)
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("source\n");
        f.close();
        IPtr<IPolyxNotesFile> notes(new TEdNotesFile);
        notes->GetStats()->SetOrigLCID(orig);
        notes->GetStats()->SetXlatLCID(xlat);
        for (const Row& r : rows) {
            auto item = notes->CreateNotesItem();
            item->SetID(QString::fromUtf8(r.id));
            item->SetOrigText(QString::fromUtf8(r.orig));
            item->SetXlatText(QString::fromUtf8(r.xlat));
            item->SetStatus(r.status);
            if (*r.prevXlat) item->AddPrev(QString::fromUtf8(r.orig), QString::fromUtf8(r.prevXlat), QString());
            notes->GetItems()->Add(IPtr<IInterface>(item));
        }
        notes->SaveAs(TEdMgr::FileNameToNoteName(file));
        return file;
    }

private:
    QTemporaryDir dir_;
};

inline QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The editor of a fresh translator, shown offscreen.
class EdFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        mgrLog() = MgrLog();
        ShowErrorFunc = [this](const QString& m) { errors << m; };
        translator = std::make_unique<TEdTranslator>();
        form = translator->Form();
        form->resize(800, 500);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        translator.reset();
        ShowErrorFunc = nullptr;
        kx::DialogScript::clear();
    }
    TPolyxGrid* grid() const { return form->PolyxGrid(); }
    int col(TPolyxAllColId id) const { return form->EnumToCol(id); }
    IPtr<IPolyxNotesItem> item(int row) const
    {
        IPtr<IPolyxNotesItem> i;
        form->GetItem(row, i);
        return i;
    }
    // Types `text` into the cell as a person would, then leaves it.
    bool type(int c, int row, const QString& text)
    {
        grid()->SetCurrentCell(c, row);
        grid()->OldValue = grid()->GetCells(c, row);
        grid()->SetCells(c, row, text);
        return grid()->IsCurrCellOk();
    }

    EdFiles files;
    std::unique_ptr<TEdTranslator> translator;
    TEdForm* form = nullptr;
    QStringList errors;
};

} // namespace edtest
