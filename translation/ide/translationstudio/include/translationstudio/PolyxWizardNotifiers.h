// How the localized-project wizard meets the IDE: the base of its gallery
// wizard, the module notifier that keeps the per-project translation
// options in step with the modules the IDE opens, renames, saves and
// closes, the IDE notifier that switches the compiler's ORC output on
// around every compile of a project with resource modules, and the record
// of the module notifiers attached.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxResDLLRegistry.h"

#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/ToolsIntf.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TfrmLocalizedProjectWizard;

// Whether the active project has resource modules (Force: also while the
// update expert is checking); set by the update expert, false without one.
TRANSLATIONSTUDIO_EXPORT extern std::function<bool(bool Force)> PolyxHasLocalizedProjects;

struct TNotifierInfo {
    TNotifierInfo(int AIndex, const QString& AFileName, IOTAModule* AModule = nullptr)
        : Index(AIndex), FileName(AFileName), Module(AModule)
    {}
    int Index;
    QString FileName;
    // The module the notifier is attached to.  A module tells its notifiers
    // when it is destroyed, which removes the record, so the pointer is
    // valid while the record lives; it reaches a module that was closed
    // but is still held somewhere, which a look-up by name cannot.
    IOTAModule* Module;
};

// The module notifiers attached, by their index at the module and the
// module's file name.
class TRANSLATIONSTUDIO_EXPORT TNotifierInfoList {
public:
    TNotifierInfoList() = default;
    // Detaches every notifier still recorded from its module.
    ~TNotifierInfoList();
    TNotifierInfoList(const TNotifierInfoList&) = delete;
    TNotifierInfoList& operator=(const TNotifierInfoList&) = delete;
    void Add(int AIndex, const QString& AFileName, IOTAModule* AModule = nullptr);
    TNotifierInfo* GetNotifierInfo(int Index) const { return FItems.at(size_t(Index)).get(); }
    int Count() const { return int(FItems.size()); }
    int IndexOf(int Index) const;
    // By file name (compared as file names); -1 when none.
    int IndexOf(const QString& AFileName) const;
    void Delete(int Index);
    void ModuleRenamed(const QString& OldName, const QString& NewName);

private:
    std::vector<std::unique_ptr<TNotifierInfo>> FItems;
};

// The one list (from the package's start to its end).
TRANSLATIONSTUDIO_EXPORT TNotifierInfoList* PolyxNotifierInfoList();
// Detaches notifier Index (when 0 or more) from the module (when given),
// else from the open module of that file name; any failure is swallowed.
TRANSLATIONSTUDIO_EXPORT void RemoveModuleNotifier(int Index, const QString& FileName, IOTAModule* Module = nullptr);

class TRANSLATIONSTUDIO_EXPORT TIOTAModuleNotifier : public TInterfacedObject, public IOTAModuleNotifier {
public:
    KX_INTERFACES(IOTAModuleNotifier)
    explicit TIOTAModuleNotifier(const QString& AFileName) : FileName(AFileName) {}
    // Every registered file type's updater hears of the save.
    void AfterSave() override;
    void BeforeSave() override {}
    // The options entry goes, and the notifier's record with it.
    void Destroyed() override;
    void Modified() override {}
    bool CheckOverwrite() override { return true; }
    // The options entry and the record follow the new name.
    void ModuleRenamed(const QString& NewName) override;

    QString FileName;
    int FIndex = -1;
};

class TRANSLATIONSTUDIO_EXPORT TIOTAIDENotifier50 : public TInterfacedObject, public IOTAIDENotifier50 {
public:
    KX_INTERFACES(IOTAIDENotifier50)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool& Cancel) override;
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
    void BeforeCompile(const IPtr<IInterface>& Project, bool IsCodeInsight, bool& Cancel) override;
    void AfterCompile(bool Succeeded, bool IsCodeInsight) override;

    QString FKpxProjectFileName;
    IPtr<IOTAProject> FProject;
    IPtr<IPolyxResDLLProjectHandler> FProjectHandler;
};

// Attaches a module notifier for the file to the module and records it;
// nothing when one is recorded for that file already.  False when the file
// has no open module that takes notifiers.
TRANSLATIONSTUDIO_EXPORT bool AttachModuleNotifier(const QString& FileName);

// The base of the gallery wizard that starts the localized-project wizard;
// a platform package derives its wizard from it.
class TRANSLATIONSTUDIO_EXPORT TPolyxLocalizedProjectWizard : public TInterfacedObject,
                                                              public IOTAProjectWizard,
                                                              public IOTARepositoryWizard80 {
public:
    // Attaches the module notifiers of the open projects and the IDE notifier.
    TPolyxLocalizedProjectWizard();
    ~TPolyxLocalizedProjectWizard() override;
    // The gallery is refused IOTARepositoryWizard while no open project is
    // one the wizard serves.
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    TWizardState GetState() override { return wsEnabled; }
    QString GetAuthor() override { return QStringLiteral("Vantrel"); }
    QString GetPage() override { return QStringLiteral("New"); }
    QString GetGlyph() override { return QStringLiteral("RESDLL"); }
    QString GetDesigner() override { return QStringLiteral("Any"); }

    virtual TProjectType ProjectType(const QString& FileName) { return GetProjectType(FileName); }
    // Which project types the wizard serves: none here.
    virtual bool IsValidProject(TProjectType) { return false; }
    // Whether an open project of the main group is one the wizard serves.
    virtual bool ProjectExists();
    // The finish page's choices: ProcessRequest with "Show statistics when
    // done" and "Skip ORC files that are not found".
    virtual void DoAction(TfrmLocalizedProjectWizard* Sender);
    // Removes the IDE notifier from the host.
    void RemoveNotifier();
    int IDENotifierIndex() const { return FIOTAIDENotifier50Index; }

private:
    int FIOTAIDENotifier50Index = -1;
};

namespace PolyxWizardNotifiers {
TRANSLATIONSTUDIO_EXPORT void initialization();
// Detaches every module notifier still recorded.
TRANSLATIONSTUDIO_EXPORT void finalization();
} // namespace PolyxWizardNotifiers
