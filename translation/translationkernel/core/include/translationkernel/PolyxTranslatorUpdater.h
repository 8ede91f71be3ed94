// Translator updaters: bring notes files up to date with their source files
// and (re)write the translated files.  TPolyxTranslatorUpdater is the base
// behind IPolyxTranslatorUpdater; TPolyxCustomUpdater runs the whole update
// for any file type whose manager class it is given: new, changed,
// unchanged and unused strings with their history, translations read back
// from an edited translated file, and the creator's translated file.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTranslatorMgr.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/StringList.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

enum TResAction { raNew, raUpdate, raUnchanged, raUnused };

class TRANSLATIONKERNEL_EXPORT TPolyxTranslatorUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    TPolyxTranslatorUpdater();
    ~TPolyxTranslatorUpdater() override;
    KX_INTERFACES(IPolyxTranslatorUpdater)

    virtual QString _ConvertFromRawString(const QString& text) = 0;
    virtual QString _ConvertToRawString(const QString& text) = 0;
    virtual void AddString(const IPtr<IPolyxNotesItem>& item);
    virtual void AddUnusedString(const IPtr<IPolyxNotesItem>& item);
    // Fills the current strings from a source or translated file; false
    // when it cannot.
    virtual bool LoadStrings(const QString& fileName) = 0;
    virtual QString GetNotesFileName(const QString& xlatFileName) = 0;
    virtual void NewString(const IPtr<IPolyxNotesItem>& item);
    // The merge of one file.
    virtual bool UpdateFile(TStats& stats) = 0;
    QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                            void* object) override;
    void AfterSave(const QString& fileName) override;

    std::int32_t GetTranslatorCount(std::int32_t& count) override;
    // Whether the source (true) or the translated file changed since the
    // notes recorded its date.
    bool DataHasChanged(bool fromOrig);

    const IPtr<IPolyxNotesFile>& NewNotesFile() const { return FNewNotesFile; }
    bool UpdateFromOrig() const { return FUpdateFromOrig; }
    bool InExecute() const { return FInExecute; }

protected:
    // A string whose text changed: from the source, the item takes the new
    // text untranslated (its old translation goes to the history) or the
    // repository's translation when the options ask for one; from the
    // translated file, the new text is the item's translation.
    void TakeChangedString(const IPtr<IPolyxNotesItem>& item);
    // A string the file no longer has.
    void TakeUnusedString(const IPtr<IPolyxNotesItem>& item);

    QString FCurrName;
    QString FCurrNotesName;
    QString FCurrXlatName;
    IPtr<IPolyxNotesFile> FNewNotesFile;
    bool FNotesChanged = false;
    TStringList FFiles;
    QString FNewText;
    std::uint32_t FOrigLCID = 0;
    std::uint32_t FXlatLCID = 0;
    bool FUpdateFromOrig = true;
    bool FInExecute = false;
    std::int32_t FTranslatorCount = 0;
};

class TRANSLATIONKERNEL_EXPORT TPolyxCustomUpdater : public TPolyxTranslatorUpdater {
public:
    explicit TPolyxCustomUpdater(TPolyxTranslatorMgrClass mgrClass);
    ~TPolyxCustomUpdater() override;

    QString _ConvertFromRawString(const QString& text) override { return FMgrClass->ConvertFromRawString(text); }
    QString _ConvertToRawString(const QString& text) override { return FMgrClass->ConvertToRawString(text); }
    QString GetNotesFileName(const QString& xlatFileName) override
    {
        return FMgrClass->FileNameToNoteName(xlatFileName);
    }
    void NewString(const IPtr<IPolyxNotesItem>& item) override;
    bool UpdateFile(TStats& stats) override;
    void Execute(TStringList& sourceFiles, const QString& singleFileName, const QString& projectName,
                 const QString& baseDir, const QString& xlatPath, TStats& stats, bool overwrite, std::uint32_t origLCID,
                 std::uint32_t xlatLCID, void* data, const TCallBackFunc& callBack) override;

    virtual TResAction ActionForString();
    virtual bool CanUpdateFromXlat() { return true; }
    virtual IPtr<IPolyxTranslatorCreator> GetCreator() = 0;
    virtual bool GetProjectFiles(const QString& projectName) = 0;
    virtual QString GetString(int index);
    virtual bool IsSeparatedNotes(bool notesExist, bool xlatExists);
    virtual bool MarkDeletedItemAsUnused() { return true; }
    // Whether the updater creates missing translated files.
    virtual bool GenerateXlat() { return true; }
    virtual QString GetDefaultNotesVersion();
    virtual void UpdateString(const IPtr<IPolyxNotesItem>& item);
    virtual void UnusedString(const IPtr<IPolyxNotesItem>& item);
    // Whether the project is open in the IDE and belongs to the C++
    // personality (its ".ORC" scripts are then re-encoded before reading).
    virtual bool IsCppPersonalityProject(const QString& projectName);

    // The header statistics of a file's notes (an open manager's, or a
    // manager made for the file and freed).
    TFileStats GetStats(const QString& fileName, bool performCheck);

    TPolyxStringPairList& CurrStrings() { return FCurrStrings; }
    TPolyxTranslatorMgrClass MgrClass() const { return FMgrClass; }

protected:
    TPolyxStringPairList FCurrStrings;
    IPtr<IPolyxNotesItem> FCurrItem;
    std::int32_t FNotesCount = 0;
    TPolyxTranslatorMgrClass FMgrClass;

private:
    struct RunArgs;
    void processFile(const QString& fileName, const RunArgs& run);
    void readBackXlat(const RunArgs& run);
    void sourceStep(const QString& fileName, const RunArgs& run, TPolyxTranslatorMgr* mgr);
    // The old items not matched yet, in their old order, with an index of
    // their ids: each id's positions, earliest first.
    std::vector<IPtr<IPolyxNotesItem>> FOldItems;
    std::vector<bool> FOldUsed;
    QHash<QString, std::vector<int>> FOldById;
    QHash<QString, std::size_t> FOldCursor;
    std::int32_t FCurrStringIndex = 0;
    IPtr<IPolyxTranslatorCreator> FCreator;
};
