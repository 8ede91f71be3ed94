// The host's source modules with their form editors, and an empty design
// notification (the design notifications are ComponentRoot.h's).
//
// A host source module (kx::TSourceModule) stands for a unit the host has
// open: its file, its form file, its IOTAModule (module notifiers) and the
// editors of its files, of which a form editor (IOTAFormEditor, with the
// native INTAFormEditor that hands out the designer) when the unit has a
// form.  kx::openSourceModule hands a new module to the module-handler
// gauntlet, as the host does for every module it opens.
#pragma once

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/ToolsAPI.h"

#include <QList>
#include <QString>

#include <functional>

// An IDesignNotification whose operations do nothing.
class HOSTDESIGN_EXPORT TEmptyDesignNotification : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>&) override {}
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>&, bool) override {}
};

// ---- form editors ----------------------------------------------------------------------------

struct IOTAFormNotifier : IOTANotifier {
    KX_INTERFACE(IOTAFormNotifier, IOTANotifier, "{0E7A1C43-5B2D-4F69-8A31-C6D9E2F4B107}");
    virtual void FormActivated() = 0;
    virtual void FormSaving() = 0;
    // ComponentHandle: the component renamed.
    virtual void ComponentRenamed(TComponent* ComponentHandle, const QString& OldName, const QString& NewName) = 0;
};

// The editor of a module's form file.
struct IOTAFormEditor : IInterface {
    KX_INTERFACE(IOTAFormEditor, IInterface, "{F2E6B0C8-49A3-4D1E-9B57-2C8F0A6D3E91}");
    virtual QString GetFileName() = 0;
    virtual int AddNotifier(const IPtr<IOTAFormNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
};

// The form editor's native interface: its designer.
struct INTAFormEditor : IInterface {
    KX_INTERFACE(INTAFormEditor, IInterface, "{56931EB9-329A-D411-87C6-9B2730412200}");
    virtual IPtr<IDesigner> GetFormDesigner() = 0;
};

namespace kx {

class HOSTDESIGN_EXPORT TFormEditor : public TInterfacedObject, public IOTAFormEditor, public INTAFormEditor {
public:
    KX_INTERFACES(IOTAFormEditor, INTAFormEditor)
    TFormEditor(QString FileName, IPtr<IDesigner> Designer);
    QString GetFileName() override { return FFileName; }
    int AddNotifier(const IPtr<IOTAFormNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;
    IPtr<IDesigner> GetFormDesigner() override { return FDesignerLookup ? FDesignerLookup() : FDesigner; }
    // The designer looked up when asked, for a designer the editor must
    // not keep alive.
    void SetDesignerLookup(std::function<IPtr<IDesigner>()> Lookup) { FDesignerLookup = std::move(Lookup); }
    // What the host tells the form's notifiers.
    void FormActivated();
    void ComponentRenamed(TComponent* Component, const QString& OldName, const QString& NewName);
    int NotifierCount() const;

private:
    QString FFileName;
    IPtr<IDesigner> FDesigner;
    std::function<IPtr<IDesigner>()> FDesignerLookup;
    QList<QPair<int, IPtr<IOTAFormNotifier>>> FNotifiers;
    int FNext = 0;
};

// A unit the host has open (see the top of this file).
class HOSTDESIGN_EXPORT TSourceModule : public TInterfacedObject, public IOTAModule {
public:
    KX_INTERFACES(IOTAModule)
    // Without a form file the unit has no designer.
    TSourceModule(QString FileName, QString FormFileName = QString(), IPtr<IDesigner> Designer = nullptr);
    ~TSourceModule() override;
    int AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;

    QString FileName() const { return FFileName; }
    QString FormFileName() const { return FFormFileName; }
    bool HasDesigner() const { return bool(FFormEditor); }
    // The editors of its files: the form editor, when there is one.
    QList<IPtr<IInterface>> ModuleFileEditors() const;
    TFormEditor* FormEditor() const { return FFormEditor.get(); }
    // The ToolsAPI module (IOTAModule): the module itself.
    IPtr<IInterface> ToolsModule() { return IPtr<IInterface>(static_cast<IOTAModule*>(this)); }
    // What the host tells the module's notifiers.
    void Saved();
    void Renamed(const QString& NewName);
    // The module closes: its notifiers hear Destroyed and are let go.
    void Close();
    int NotifierCount() const { return int(FNotifiers.size()); }

private:
    QString FFileName, FFormFileName;
    IPtr<TFormEditor> FFormEditor;
    QList<QPair<int, IPtr<IOTAModuleNotifier>>> FNotifiers;
    int FNext = 0;
};

// The module services' current module: the source module whose editor the
// host shows in front (its file editors are ModuleFileEditors); null when
// none.  The host sets it when a module's editor comes to the front; a
// module that closes stops being current.
HOSTDESIGN_EXPORT IPtr<TSourceModule> currentSourceModule();
HOSTDESIGN_EXPORT void setCurrentSourceModule(const IPtr<TSourceModule>& Module);

// Makes the module and hands it to the module-handler gauntlet.
HOSTDESIGN_EXPORT IPtr<TSourceModule> openSourceModule(const QString& FileName, const QString& FormFileName,
                                                       const IPtr<IDesigner>& Designer);

} // namespace kx
