// The host's COM wizard bases, wizard lists, start-up callbacks and the
// transactional command module.
#include "hostcomsupport/ComWizards.h"

#include "hostcore/Registrations.h"
#include "hosttypelib/TypeLibrary.h"

#include <QMap>

namespace {
// Keeps the registered COM wizards and drives one from its dialog to a new source unit. Execute
// shows the dialog, copies its answers into Data, adds the coclass to the project's type library
// and passes the unit creator to the sink. The dialog factory, the sink, the start-up callbacks
// and the wizard lists share one ComState. The dialog and sink have to be installed first: without
// a dialog a wizard stops early, and without a sink the creator is just kept in LastCreator.
struct ComState {
    std::function<IPtr<IComWizard>(int, const QString&)> dialog;
    std::function<void(const IPtr<IOTAModuleCreator>&)> sink;
    bool mts = false;
    QMap<int, std::function<void()>> callbacks;
    int lastCookie = 0;
    QList<kx::TCoClassFileInfo> infos;
    QList<TWizardList*> lists;
};
// Made when the library loads, before the packages that use it, so it
// outlives their handles; it goes when the library is unloaded after them.
ComState gComState;
ComState& comState() { return gComState; }
} // namespace

IPtr<IComWizard> CreateExpert(int Kind, const QString& Personality)
{
    return comState().dialog ? comState().dialog(Kind, Personality) : IPtr<IComWizard>();
}

TComGalleryItem::TComGalleryItem() = default;
TComGalleryItem::~TComGalleryItem() = default;

void TComGalleryItem::ShowExpert()
{
    Wizard = CreateExpert(Kind, Personality);
    // A result other than 1 counts as cancelled, and clearing Wizard is how Execute learns to
    // stop.
    if (Wizard && Wizard->ShowModal() != 1) Wizard = {};
}

void TComGalleryItem::CollectData()
{
    if (!Wizard) return;
    Data.ClassName = Wizard->ClassName();
    Data.Instancing = Wizard->Instancing();
    Data.ThreadingModel = Wizard->ThreadingModel();
    Data.GenerateEvents = Wizard->GenerateEvents();
}

QString TComGalleryItem::CreateUniqueFileName()
{
    return MakeUniqueModuleName(QStringLiteral("Unit"), QStringLiteral(".pas"));
}

void TComGalleryItem::CustomizeCoClass()
{
    TTypeLibModule* module = GetOrCreateTypeLibModule(ActiveProject());
    if (!module || Data.ClassName.isEmpty()) return;
    TTypeLibrary* lib = module->Library();
    // For a class named Foo this gives the interface IFoo.
    const QString intf = QStringLiteral("I") + Data.ClassName;
    // Types already present are kept, so a second run with the same name adds nothing. The
    // interface comes first because the coclass lists it as its default.
    if (!lib->FindTypeInfo(intf)) lib->AddInterface(intf, GetParentInterface());
    if (!lib->FindTypeInfo(Data.ClassName)) lib->AddCoClass(Data.ClassName)->AddImplemented(intf, ifDefault);
    module->MarkModified();
}

void TComGalleryItem::CreateUnit()
{
    FileName = CreateUniqueFileName();
    CustomizeCoClass();
    LastCreator = GetUnitCreator();
    if (LastCreator && comState().sink) comState().sink(LastCreator);
}

void TComGalleryItem::Execute()
{
    BeginWizard();
    StartWizard();
    ShowExpert();
    // A cancelled dialog ends here, so EndWizard runs just for a completed wizard.
    if (!Wizard) return;
    CollectData();
    CreateUnit();
    EndWizard();
}

void TNewAutoObjectBase::CollectAutoObjectData() { TComGalleryItem::CollectData(); }

void TNewMTSAutoObject::CollectMTSData()
{
    CollectAutoObjectData();
    if (Wizard) Data.TransactionModel = Wizard->TransactionModel();
}

void UpdateFileCoClassInfo(const IPtr<IOTAProject>& Project, const QString& FileName, const QString& ClassName)
{
    // Entries are appended without a check for duplicates, and a null project is stored as an
    // empty file name.
    comState().infos.append({Project ? Project->GetFileName() : QString(), FileName, ClassName});
}

struct TWizardList::Impl {
    std::vector<std::unique_ptr<TComGalleryItem>> wizards;
    QList<kx::RegistrationId> regs;
};

TWizardList::TWizardList() : d(std::make_unique<Impl>()) { comState().lists.append(this); }

TWizardList::~TWizardList()
{
    // Leaving the shared list first keeps RegisteredComWizards from reaching a list that is being
    // torn down.
    comState().lists.removeAll(this);
    for (kx::RegistrationId id : d->regs) kx::forgetRegistration(id);
}

void TWizardList::Add(std::unique_ptr<TComGalleryItem> Wizard)
{
    // IDString has to be read before the move below empties Wizard, which must not be null.
    d->regs.append(kx::recordRegistration(QStringLiteral("wizard"), Wizard->IDString));
    d->wizards.push_back(std::move(Wizard));
}

int TWizardList::Count() const { return int(d->wizards.size()); }
TComGalleryItem* TWizardList::Items(int Index) const
{
    return Index >= 0 && Index < Count() ? d->wizards[size_t(Index)].get() : nullptr;
}

QList<TComGalleryItem*> RegisteredComWizards()
{
    // The pointers are borrowed and dangle once the TWizardList that owns them is destroyed.
    QList<TComGalleryItem*> all;
    for (TWizardList* l : comState().lists)
        for (int i = 0; i < l->Count(); ++i) all.append(l->Items(i));
    return all;
}

int RegisterStartupCallback(std::function<void()> Callback)
{
    // Counting up before use makes the first cookie 1, and a removed cookie is not handed out
    // again.
    const int cookie = ++comState().lastCookie;
    comState().callbacks.insert(cookie, std::move(Callback));
    return cookie;
}

void UnregisterStartupCallback(int Cookie) { comState().callbacks.remove(Cookie); }

namespace kx {
RegistrationHandle addStartupCallback(std::function<void()> Callback)
{
    const int cookie = RegisterStartupCallback(std::move(Callback));
    return RegistrationHandle([cookie] { UnregisterStartupCallback(cookie); });
}
} // namespace kx

bool IsMTSPlatform() { return comState().mts; }

TMtsCommands::TMtsCommands(TComponent* Owner) : TComponent(Owner), install_(new TAction(this))
{
    SetName(QStringLiteral("MtsCommands"));
    install_->SetName(QStringLiteral("InstallMTSObjectsAction"));
    install_->SetCaption(QStringLiteral("Install COM+ Objects..."));
}

TMtsCommands::~TMtsCommands() = default;

namespace kx {
std::function<IPtr<IComWizard>(int, const QString&)>& comWizardDialog() { return comState().dialog; }
std::function<void(const IPtr<IOTAModuleCreator>&)>& comCreatorSink() { return comState().sink; }
void setMTSPlatform(bool Value) { comState().mts = Value; }
void runTypeLibStartup()
{
    // Looping over a copy lets a callback register or unregister others without disturbing the
    // loop; such changes count from the next run. QMap sorts by cookie, so callbacks run in the
    // order they were registered.
    const auto callbacks = comState().callbacks;
    for (const auto& c : callbacks) c();
}
QList<TCoClassFileInfo> coClassFileInfos() { return comState().infos; }
void resetComSupport()
{
    // The callbacks, the cookie counter and the wizard lists stay, because their owners still hold
    // cookies and list objects.
    comState().dialog = {};
    comState().sink = {};
    comState().mts = false;
    comState().infos.clear();
}
} // namespace kx
