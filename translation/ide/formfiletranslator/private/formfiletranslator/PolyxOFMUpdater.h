// The updater of form files: brings a language's form notes up to date with
// a form (every property value an item named by its path), merging by
// object so that moved components keep their items, reading back changes
// made in the translated form, deciding which items are localizable and
// writing a missing translated form through the creator.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxFormUtils.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxTranslatorUpdater.h"

#include "rtl/StringList.h"

#include <memory>
#include <vector>

class TPolyxTranslatorMgr;

class FORMFILETRANSLATOR_EXPORT TOFMUpdater : public TPolyxTranslatorUpdater {
public:
    TOFMUpdater();
    ~TOFMUpdater() override;

    QString _ConvertFromRawString(const QString& text) override;
    QString _ConvertToRawString(const QString& text) override;
    void AddUnusedString(const IPtr<IPolyxNotesItem>& item) override;
    bool LoadStrings(const QString& fileName) override;
    QString GetNotesFileName(const QString& xlatFileName) override;
    bool UpdateFile(TStats& stats) override;
    QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                            void* object) override;
    void AfterSave(const QString& fileName) override;
    void Execute(TStringList& sourceFiles, const QString& singleFileName, const QString& projectName,
                 const QString& baseDir, const QString& xlatPath, TStats& stats, bool overwrite, std::uint32_t origLCID,
                 std::uint32_t xlatLCID, void* data, const TCallBackFunc& callBack) override;

    // What the form file and its unit (".pas", or ".h" outside the Pascal
    // personality) tell about the form's class; errors leave info as far as
    // it was filled.
    static void ReadClassFacts(const QString& formFile, TFormInfo& info);
    // The class library's forms are looked for here.
    void SetLoomPath(const QString& path) { FLoomPath = path; }
    TStringList& FormResList() { return FFormResList; }

private:
    struct RunArgs;
    struct Merge;
    void processFile(const QString& fileName, const RunArgs& run);
    void sourceStep(const QString& fileName, const RunArgs& run, TPolyxTranslatorMgr* mgr);
    void readBackXlat(const RunArgs& run);
    // Inside the IDE: the form resources of the project's program and the
    // folder of the class library's forms; problems are shown.
    void readProgramFacts(const QString& projectName);
    // The forms of the active project, then those of the class library
    // named in FFormResList; false when that failed.
    bool collectProjectForms();
    bool isLocalizable(const QString& id, const QString& cls, const QString& orig);

    TStringList FFormResList;
    std::int32_t FCurrOrder = 0;
    QString FCurrClassType;
    QString FCurrOpen;
    QString FCurrClose;
    TFormInfo* FCurrFormInfo = nullptr;
    IPtr<IPolyxNotesItems> FXlatStrings;
    TPolyxFormDataList FCurrStrings;
    QString FLoomPath;
    // The facts of the files of a run without an owner yet.
    std::vector<std::unique_ptr<TFormInfo>> FFacts;
};

namespace PolyxOFMUpdater {
// Creates the updater and keeps it in Updater.
void initialization();
} // namespace PolyxOFMUpdater
