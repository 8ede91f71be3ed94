// Source modules and form editors (see SourceModules.h).
#include "hostdesign/SourceModules.h"

#include "hostdesign/ProjectStorage.h"

namespace kx {

// ---- form editors and source modules -------------------------------------------------------

TFormEditor::TFormEditor(QString FileName, IPtr<IDesigner> Designer)
    : FFileName(std::move(FileName)), FDesigner(std::move(Designer))
{}

int TFormEditor::AddNotifier(const IPtr<IOTAFormNotifier>& Notifier)
{
    // A null notifier gets -1 and uses up no index.
    if (!Notifier) return -1;
    FNotifiers.append({FNext, Notifier});
    return FNext++;
}

void TFormEditor::RemoveNotifier(int Index)
{
    // Removal goes by the index handed out, not by the position in the list, so the other
    // notifiers' indexes stay valid. An unknown index changes nothing.
    FNotifiers.removeIf([&](const auto& n) { return n.first == Index; });
}

int TFormEditor::NotifierCount() const { return int(FNotifiers.size()); }

void TFormEditor::FormActivated()
{
    // The loop runs over a copy, so a notifier may add or remove notifiers from inside its call.
    // One removed during the pass is still called in it.
    const auto now = FNotifiers;
    for (const auto& n : now) n.second->FormActivated();
}

void TFormEditor::ComponentRenamed(TComponent* Component, const QString& OldName, const QString& NewName)
{
    const auto now = FNotifiers;
    for (const auto& n : now) n.second->ComponentRenamed(Component, OldName, NewName);
}

TSourceModule::TSourceModule(QString FileName, QString FormFileName, IPtr<IDesigner> Designer)
    : FFileName(std::move(FileName)), FFormFileName(std::move(FormFileName))
{
    // Without a form file name there is no form editor, and the designer passed in is not kept.
    if (!FFormFileName.isEmpty()) FFormEditor = IPtr<TFormEditor>(new TFormEditor(FFormFileName, std::move(Designer)));
}

TSourceModule::~TSourceModule() = default;

int TSourceModule::AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier)
{
    if (!Notifier) return -1;
    FNotifiers.append({FNext, Notifier});
    return FNext++;
}

void TSourceModule::RemoveNotifier(int Index)
{
    FNotifiers.removeIf([&](const auto& n) { return n.first == Index; });
}

QList<IPtr<IInterface>> TSourceModule::ModuleFileEditors() const
{
    QList<IPtr<IInterface>> r;
    if (FFormEditor) r << IPtr<IInterface>(static_cast<IOTAFormEditor*>(FFormEditor.get()));
    return r;
}

void TSourceModule::Saved()
{
    const auto now = FNotifiers;
    // Two passes, so each notifier has heard BeforeSave before the first AfterSave goes out.
    for (const auto& n : now) n.second->BeforeSave();
    for (const auto& n : now) n.second->AfterSave();
}

void TSourceModule::Renamed(const QString& NewName)
{
    const auto now = FNotifiers;
    for (const auto& n : now) {
        // FFileName still holds the old name here, because it changes only after the loop.
        // Notifiers without the 90 interface hear just the new name.
        if (const auto n90 = Supports<IOTAModuleNotifier90>(n.second)) n90->BeforeRename(FFileName, NewName);
        n.second->ModuleRenamed(NewName);
    }
    FFileName = NewName;
}

namespace {
IPtr<TSourceModule>& current()
{
    // Allocated once and never freed, so static destruction at exit releases no module through
    // this holder.
    static auto* module = new IPtr<TSourceModule>;
    return *module;
}
} // namespace

IPtr<TSourceModule> currentSourceModule() { return current(); }
void setCurrentSourceModule(const IPtr<TSourceModule>& Module) { current() = Module; }

void TSourceModule::Close()
{
    if (current().get() == this) current() = nullptr;
    // The list is emptied before the calls, so a RemoveNotifier from inside Destroyed finds
    // nothing to remove.
    const auto now = std::exchange(FNotifiers, {});
    for (const auto& n : now) n.second->Destroyed();
}

IPtr<TSourceModule> openSourceModule(const QString& FileName, const QString& FormFileName,
                                     const IPtr<IDesigner>& Designer)
{
    IPtr<TSourceModule> module(new TSourceModule(FileName, FormFileName, Designer));
    // The handlers get the module before the caller does. This function does not itself make it
    // the current one.
    runModuleHandlerGauntlet(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
    return module;
}

} // namespace kx
