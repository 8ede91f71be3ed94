// The host's ActiveX and COM+ gallery bases, their texts, and the pieces of
// the import-component wizard.
#include "hostcomsupport/AxWizards.h"

#include "hostdesign/EditorAPI.h"
#include "hosttypelib/TypeLibrary.h"

#include <QFile>
#include <QFileInfo>

// Extends the COM gallery steps with the ActiveX answers and serves the import side with unit
// generation and file opening. In an item run, ShowExpert clears AxData, CollectData copies the
// dialog's answers into it, and CreateUnit reads it to decide on a second unit, so the steps
// depend on that order. Project items replace the whole run with their own Execute. Unit
// generation and creator delivery go through replaceable function hooks, which may be empty.
HResult TAxWizardDialog::QueryInterface(const TGUID& iid, void** obj)
{
    // The class derives from ITypeLibComWizard whatever the flag says, so the refusal has to come
    // before the general lookup, which would otherwise grant it. The flag is read on each query; a
    // pointer obtained earlier is not withdrawn when it changes.
    if (!TypeLibrary && iid == ITypeLibComWizard::IID) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return ::kx::detail::queryChains<TAxWizardDialog, ITypeLibComWizard>(this, iid, obj);
}

void TAxGalleryItem::ShowExpert()
{
    // The item can be run again, and a cancelled dialog skips CollectData, so without this reset
    // the earlier answers would survive. Fields return to their initialisers, ToolboxBitmapId to 1
    // for instance, and a UseTypeLibrary set before this step is lost.
    AxData = {};
    LastAboutCreator = {};
    TComGalleryItem::ShowExpert();
}

void TAxGalleryItem::CollectData()
{
    TComGalleryItem::CollectData();
    // A dialog that offers only IComWizard, as TComWizardDialog does, yields null here; AxData
    // then keeps its defaults and only the base's Data is filled.
    auto ax = Supports<IAxWizard>(Wizard);
    if (!ax) return;
    AxData.Description = ax->Description();
    AxData.ImplementedInterfaces = ax->ImplementedInterfaces();
    AxData.MarkOleAutomation = ax->MarkOleAutomation();
    AxData.AutomationObject = ax->AutomationObject();
    AxData.Licensed = ax->Licensed();
    AxData.ToolboxBitmapId = ax->ToolboxBitmapId();
    AxData.LoomClassName = ax->LoomClassName();
    AxData.LoomUnit = ax->LoomUnit();
    AxData.CoClassName = ax->CoClassName();
    AxData.AboutBox = ax->AboutBox();
    AxData.ObjectContext = ax->ObjectContext();
    AxData.TestPage = ax->TestPage();
}

void TAxGalleryItem::CreateUnit()
{
    // The base goes first, so the main unit's creator is dealt with before the about box's.
    TComGalleryItem::CreateUnit();
    if (!AxData.AboutBox) return;
    LastAboutCreator = GetAboutUnitCreator();
    // Calling an empty std::function throws, hence the test of the sink. LastAboutCreator stays
    // set even when no sink takes it.
    if (LastAboutCreator && kx::comCreatorSink()) kx::comCreatorSink()(LastAboutCreator);
}

void TComProjectGalleryItem::Execute()
{
    // None of the dialog steps run here: ShowExpert, CollectData and CreateUnit are left out, so
    // Data and Wizard are not touched.
    BeginWizard();
    LastProjectCreator = GetProjectCreator();
    if (!LastProjectCreator) DefaultProject();
    EndWizard();
}

void TNewTypeLibrary::DefaultProject() { GetOrCreateTypeLibModule(ActiveProject()); }

QString TNewComObject::CreateUniqueFileName()
{
    // A FileName that is already set is returned as it stands, with no new check that it is
    // unique.
    return FileName.isEmpty() ? TComGalleryItem::CreateUniqueFileName() : FileName;
}

QString TNewComObject::CreateUniqueFileName(const QString& ClassName)
{
    // An empty class name falls back to the stem "Unit", so the name is never built from the
    // extension alone.
    return MakeUniqueModuleName(ClassName.isEmpty() ? QStringLiteral("Unit") : ClassName, QStringLiteral(".pas"));
}

QString GetMiscFlags(const QString& LoomClassName, const QString& Op)
{
    // Controls that act as a button or a label tell their containers so.
    QStringList flags;
    // Lower-casing makes the match ignore case, so the literals below must be lower case too. Only
    // exact names match: a descendant of TButton under another name gets "0".
    const QString c = LoomClassName.toLower();
    if (c == QLatin1String("tbutton") || c == QLatin1String("tbitbtn"))
        flags << QStringLiteral("OLEMISC_ACTSLIKEBUTTON");
    if (c == QLatin1String("tlabel") || c == QLatin1String("tstatictext"))
        flags << QStringLiteral("OLEMISC_ACTSLIKELABEL");
    if (c == QLatin1String("tpanel") || c == QLatin1String("tgroupbox")) flags << QStringLiteral("OLEMISC_SIMPLEFRAME");
    const QString op = Op.trimmed().isEmpty() ? QStringLiteral("or") : Op.trimmed();
    // The operator is set between flags with a space on each side, so flags A and B with an empty
    // Op would give "A or B". The name lists above do not overlap, so TLabel gives just
    // "OLEMISC_ACTSLIKELABEL".
    return flags.isEmpty() ? QStringLiteral("0") : flags.join(QLatin1Char(' ') + op + QLatin1Char(' '));
}

namespace ComConst {
// A const at namespace scope is local to its source file by default; the extern declarations in
// the included header are what make these visible to other files.
const QString STypeLibraryWizardName = QStringLiteral("Type Library");
const QString STypeLibraryWizardDescription = QStringLiteral("Creates a new type library");
const QString SActiveXLibraryWizardName = QStringLiteral("ActiveX Library");
const QString SActiveXLibraryWizardDescription = QStringLiteral("Creates a new ActiveX library project");
const QString SComObjectWizardName = QStringLiteral("COM Object");
const QString SComObjectWizardDescription = QStringLiteral("Creates a new COM object");
const QString SAutoObjectWizardName = QStringLiteral("Automation Object");
const QString SAutoObjectWizardDescription = QStringLiteral("Creates a new Automation object");
const QString SActiveFormWizardName = QStringLiteral("Active Form");
const QString SActiveFormWizardDescription = QStringLiteral("Creates a new ActiveForm");
const QString SPropertyPageWizardName = QStringLiteral("Property Page");
const QString SPropertyPageWizardDescription = QStringLiteral("Creates a new property page");
const QString SActiveServerObjectWizardName = QStringLiteral("Active Server Object");
const QString SActiveServerObjectWizardDescription = QStringLiteral("Creates a new Active Server Object");
const QString SComPlusEventObjectWizardName = QStringLiteral("COM+ Event Object");
const QString SComPlusEventObjectWizardDescription = QStringLiteral("Creates a new COM+ event object");
const QString SComPlusSubscriptionObjectWizardName = QStringLiteral("COM+ Subscription Object");
const QString SComPlusSubscriptionObjectWizardDescription = QStringLiteral("Creates a new COM+ subscription object");
const QString SActiveXControlWizardName = QStringLiteral("ActiveX Control");
const QString SActiveXControlWizardDescription = QStringLiteral("Creates a new ActiveX control");
const QString sNoChangeUntilNewProject =
    QStringLiteral("This change does not affect existing projects; it applies to projects created from now on.");
const QString SNoIDEServices = QStringLiteral("The IDE services are not available");
} // namespace ComConst

const TDTLWriterClass TPasDTLWriter{QStringLiteral("TPasDTLWriter")};

namespace kx {
std::function<QString(const TOcxGenRequest&)>& ocxGenerator()
{
    // Being local, the hook is constructed on first use, so it can be set from another file's
    // static initialiser. It is returned by reference so that assigning to the result installs a
    // generator.
    static std::function<QString(const TOcxGenRequest&)> g;
    return g;
}
} // namespace kx

QString CreateUnit(const TOcxGenRequest& Request)
{
    // With no generator installed the answer is empty, the same as when a generator wrote no file.
    return kx::ocxGenerator() ? kx::ocxGenerator()(Request) : QString();
}

IPtr<IInterface> OpenFile(const QString& FileName, bool Show)
{
    // Open buffers are searched first, so text edited but not yet saved is returned instead of the
    // disk copy. QFileInfo compares the files meant, so a relative and an absolute path to one
    // file match.
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (QFileInfo(b->GetFileName()) == QFileInfo(FileName)) {
            if (Show) kx::bringEditorToFront(b);
            return IPtr<IInterface>(static_cast<IOTAEditBuffer*>(b.get()));
        }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The bytes are decoded as UTF-8; invalid sequences become replacement characters, so a file
    // in another encoding may not keep its text exactly.
    IPtr<TEditBuffer> b = kx::openEditor(FileName, QString::fromUtf8(f.readAll()));
    return IPtr<IInterface>(static_cast<IOTAEditBuffer*>(b.get()));
}
