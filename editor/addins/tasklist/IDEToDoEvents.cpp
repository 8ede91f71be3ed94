// What the host tells the to-do list: the active project changed, a file of
// a project was added, removed or renamed, a project was renamed, an editor
// opened or closed a file or changed it, another module came to the front.
// Each goes to the list's handler on the main thread.
#include "tasklist/IDEToDoList.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/ToolsAPI.h"

#include <QHash>

#include <memory>

namespace {

QString tdeFileOf(const IPtr<IOTAEditView>& View)
{
    const IPtr<IOTAEditBuffer> buffer = View ? View->GetBuffer() : IPtr<IOTAEditBuffer>();
    return buffer ? buffer->GetFileName() : QString();
}

// The IDE's file notifications (the active project) and the editor's view
// changes (a file's text).
class TToDoHostNotifier : public TInterfacedObject, public IOTAIDENotifier, public INTAEditServicesNotifier {
public:
    KX_INTERFACES(IOTAIDENotifier, INTAEditServicesNotifier)
    explicit TToDoHostNotifier(TToDoList* List) : FList(List) {}
    void Forget() { FList = nullptr; }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification Code, const QString&, bool&) override
    {
        if (Code == ofnActiveProjectChanged && FList) FList->ActiveProjectChanged();
    }
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}

    void WindowShow(const IPtr<INTAEditWindow>&, bool, bool) override {}
    void WindowNotification(const IPtr<INTAEditWindow>&, int) override {}
    void WindowActivated(const IPtr<INTAEditWindow>&) override {}
    void WindowCommand(const IPtr<INTAEditWindow>&, int, int, bool&) override {}
    void EditorViewActivated(const IPtr<INTAEditWindow>&, const IPtr<IOTAEditView>&) override {}
    void EditorViewModified(const IPtr<INTAEditWindow>&, const IPtr<IOTAEditView>& View) override
    {
        if (FList) FList->ProjectModuleModified(tdeFileOf(View));
    }
    void DockFormVisibleChanged(const IPtr<INTAEditWindow>&, TDockableForm*) override {}
    void DockFormUpdated(const IPtr<INTAEditWindow>&, TDockableForm*) override {}
    void DockFormRefresh(const IPtr<INTAEditWindow>&, TDockableForm*) override {}

private:
    TToDoList* FList;
};

} // namespace

void TToDoList::SubscribeHostEvents()
{
    const IPtr<TToDoHostNotifier> notifier(new TToDoHostNotifier(this));
    FHostEvents << kx::addNotifier(Supports<IOTAServices>(KestrixIDEServices()), IPtr<IOTAIDENotifier>(notifier))
                << kx::addEditServicesNotifier(IPtr<INTAEditServicesNotifier>(notifier))
                << kx::RegistrationHandle([notifier] { notifier->Forget(); });
    FHostEvents << kx::addHandler(kx::ProjectModuleAdded(), [this](const QString&, const QString& File) {
        ProjectModuleAdded(File);
    }) << kx::addHandler(kx::ProjectModuleRemoved(), [this](const QString&, const QString& File) {
        ProjectModuleRemoved(File);
    }) << kx::addHandler(kx::ProjectModuleRenamed(), [this](const QString&, const QString& Old, const QString& New) {
        ProjectModuleRenamed(Old, New);
    }) << kx::addHandler(kx::ProjectRenamed(), [this](const QString&, const QString&) {
        UpdateDisplayCaption();
    }) << kx::addHandler(kx::moduleActivatedEvent(), [this] { UpdateDisplay(-1); });
    // An editor opening or closing a file is the view inserted or removed;
    // while it is open, a change of its text is the module modified.
    auto watched = std::make_shared<QHash<TEditBuffer*, int>>();
    auto watch = [this, watched](TEditBuffer* Buffer) {
        if (!Buffer || watched->contains(Buffer)) return;
        const QString file = Buffer->GetFileName();
        watched->insert(Buffer, Buffer->Changed.Add([this, file](int) { ProjectModuleModified(file); }));
    };
    for (const IPtr<TEditBuffer>& b : kx::openEditors()) watch(b.get());
    const int opened = kx::EditorOpened().Add([this, watch](TEditBuffer* Buffer) {
        if (!Buffer) return;
        watch(Buffer);
        ViewInserted(Buffer->GetFileName());
    });
    const int closing = kx::EditorClosing().Add([this, watched](TEditBuffer* Buffer) {
        if (!Buffer) return;
        if (watched->contains(Buffer)) Buffer->Changed.Remove(watched->take(Buffer));
        ViewRemoved(Buffer->GetFileName());
    });
    FHostEvents << kx::RegistrationHandle([opened, closing, watched] {
        kx::EditorOpened().Remove(opened);
        kx::EditorClosing().Remove(closing);
        for (const IPtr<TEditBuffer>& b : kx::openEditors())
            if (watched->contains(b.get())) b->Changed.Remove(watched->take(b.get()));
        watched->clear();
    });
}

void TToDoList::UnsubscribeHostEvents() { FHostEvents.reset(); }
