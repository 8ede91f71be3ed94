// The translator manager: the common base of every file type's manager.  It
// owns one notes file while it is edited, searched or processed in bulk,
// keeps the process-wide list of open managers, and implements counts and
// statistics, the three status-driven transfers to and from the
// translation repository, and the search over items and columns.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>

class TPolyxTranslatorMgr;

class TRANSLATIONKERNEL_EXPORT TPolyxSearchSettings {
public:
    TPolyxSearchSettings();
    QString Name;
    QString Pattern;
    std::uint32_t PatternLCID = 0;
    TPolyxAllColId CurrCol = idColIndex;
    std::int32_t CurrLine = 0;
    std::unique_ptr<TPolyxIntegerList> Lines;
    TPolyxAllColIds Columns;
    bool CaseSensitive = false;
    bool IgnorePickLetters = false;
    bool WholeWordsOnly = false;
    std::uint32_t OrigLCID = 0;
    std::uint32_t XlatLCID = 0;
};

// The class reference of a manager: what is asked of the class without an
// instance.  Managers name their own with PolyxMgrClassOf<T>().
struct TPolyxTranslatorMgrClassInfo {
    // The file-name constructor (file name, perform check).
    TPolyxTranslatorMgr* (*Create)(const QString& fileName, bool performCheck);
    QString (*ConvertFromRawString)(const QString& text);
    QString (*ConvertToRawString)(const QString& text);
    QString (*FileNameToNoteName)(const QString& fileName);
    TPolyxBaseNotesFileClass (*GetNotesClass)();
};
using TPolyxTranslatorMgrClass = const TPolyxTranslatorMgrClassInfo*;

// The class reference of a manager class M, which provides the static
// functions ConvertFromRawString, ConvertToRawString, FileNameToNoteName
// (the base's serve when M does not hide them), GetNotesClass and the
// constructor M(fileName, performCheck).
template <class M>
TPolyxTranslatorMgrClass PolyxMgrClassOf()
{
    static const TPolyxTranslatorMgrClassInfo info{
        [](const QString& fileName, bool check) -> TPolyxTranslatorMgr* { return new M(fileName, check); },
        &M::ConvertFromRawString, &M::ConvertToRawString, &M::FileNameToNoteName, &M::GetNotesClass};
    return &info;
}

class TRANSLATIONKERNEL_EXPORT TPolyxTranslatorMgr {
public:
    // Creates the notes object of the class's notes class and joins the
    // list of open managers.
    explicit TPolyxTranslatorMgr(TPolyxTranslatorMgrClass cls);
    virtual ~TPolyxTranslatorMgr();
    TPolyxTranslatorMgr(const TPolyxTranslatorMgr&) = delete;
    TPolyxTranslatorMgr& operator=(const TPolyxTranslatorMgr&) = delete;

    TPolyxTranslatorMgrClass ClassType() const { return FClass; }

    // Slots.
    virtual TColInfo GetColInfo(TPolyxAllColId col) = 0;
    virtual int GetItemCount(TResStatuses statuses);
    virtual void AddItemToRepository(int index);
    virtual void CheckStats() = 0;
    virtual void EggBuild() = 0;
    virtual QString GetItemFromRepository(int index);
    virtual bool IsLineVisible(int index);
    virtual bool IsStorable(int index);
    virtual bool IsStringType(int index);
    virtual void MakeDictionary(TStringList& list) = 0;
    virtual void Purge() = 0;
    virtual void RecreateXlat();
    virtual void Save(bool createXlat, std::uint32_t origLCID, std::uint32_t xlatLCID, bool ignoreOrigDate) = 0;
    // Class functions of the base: texts and names unchanged.
    static QString ConvertFromRawString(const QString& text) { return text; }
    static QString ConvertToRawString(const QString& text) { return text; }
    static QString FileNameToNoteName(const QString& fileName) { return fileName; }

    int GetCount();
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    IPtr<IPolyxNotesItems> Items();
    IPtr<IPolyxNotesStats> Stats();
    const IPtr<IPolyxNotesFile>& NotesFile() const { return FNotesFile; }
    void SetNotesFile(const IPtr<IPolyxNotesFile>& value) { FNotesFile = value; }
    TPolyxSearchSettings& SearchSettings() { return *FSearchSettings; }
    QString OrigFileName() const { return FOrigFileName; }
    void SetOrigFileName(const QString& value) { FOrigFileName = value; }

    void CalcStats(int& translated, int& untranslated);
    void ReCalcStats(int& translated, int& untranslated);
    void AddToRepository(const TPolyxAddToRepositoryData& data);
    void GetFromRepository(const TPolyxGetFromRepositoryData& data);
    void ChangeStatus(const TPolyxChangeStatusData& data);
    void InitSearchLocale();
    void Search();

    TSearchEndEvent OnSearchEnd;
    TSearchFoundEvent OnSearchFound;
    TSearchStartEvent OnSearchStart;

protected:
    IPtr<IPolyxNotesFile> FNotesFile;
    std::int32_t FSearchCount = 0;
    std::unique_ptr<TPolyxSearchSettings> FSearchSettings;
    QString FFileName;
    QString FOrigFileName;

private:
    // Converts through the class reference.
    QString toRaw(const QString& text) const { return FClass->ConvertToRawString(text); }
    QString fromRaw(const QString& text) const { return FClass->ConvertFromRawString(text); }
    bool searchItem(int index, int displayIndex);
    QString itemContext(int index);
    TPolyxTranslatorMgrClass FClass;
};

// The first open manager of the file whose notes file exists; null when none.
TRANSLATIONKERNEL_EXPORT TPolyxTranslatorMgr* FindMgr(const QString& fileName);
// The status whose display name equals `name` ignoring case; -1 when none.
TRANSLATIONKERNEL_EXPORT int StrToStatusOrd(const QString& name);
// The open managers, oldest first.
TRANSLATIONKERNEL_EXPORT int OpenMgrCount();
