// The COM source creators: constructors, the code strings of automation
// objects, and the sources they format from the package's templates.
#include "ornithcomwizards/PasProCrtrs.h"
#include "PasProCrtrsRes.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "hosttypelib/TypeLibrary.h"
#include "rtl/Paths.h"

#include <QFileInfo>

namespace PasProCrtrs {

namespace {
// Produces the Pascal units, forms and project source for new COM classes from text templates.
// initialization() loads the templates into this list before any source is formatted, and
// finalization() empties it. A creator keeps the wizard's answers from its constructor; GetSource
// adds what it needs from the active project's type library, and FormatSource fills a template by
// argument position and wraps the text in a file object. The constructors for plain COM objects
// and Active Server Pages may also change the type library, so merely building one can have a
// lasting effect.
QStringList& sources()
{
    static QStringList s;
    return s;
}

// Separators a template leaves when one of its lists is empty.
QString tidyEmptyLists(QString Text)
{
    // An empty list turns uses A, B, ; into uses A, B; and (X, ) into (X). The whole text is
    // searched, so neither a template nor an argument can keep these character pairs for another
    // purpose.
    Text.replace(QLatin1String(", ;"), QLatin1String(";"));
    Text.replace(QLatin1String(", )"), QLatin1String(")"));
    return Text;
}

TTypeLibrary* activeLibrary()
{
    // Looks the module up without creating one, so null means that the active project has no type
    // library yet.
    auto* m = GetTypeLibModule(ActiveProject());
    return m ? m->Library() : nullptr;
}
} // namespace

// Position in the list is what SourceTemplate looks up, so the resource must keep its texts in the
// order of TSourceIndex.
void initialization() { sources() = InitModuleSources(TextResources(), QStringLiteral("PasProCrtrs"), SourceCount); }
void finalization() { sources().clear(); }

// value() gives an empty string for an index outside the list, which is also the result before
// initialization() and after finalization().
QString SourceTemplate(TSourceIndex Index) { return sources().value(int(Index)); }

// Each call draws a new GUID. A caller that needs the same one again has to keep it, as
// FLicenseString does.
QString CreateClassID() { return TGUID::create().toString(); }

// ---- TProPascalCreator ------------------------------------------------------------

TProPascalCreator::TProPascalCreator(const QString& AFileName) : TPascalCreator(QStringLiteral("Unit"), AFileName) {}

QString TProPascalCreator::ModuleName() const { return ExtractModuleName(fileName_); }

// Args are matched to the template by position, so a new argument belongs at the end unless the
// template is renumbered with it.
IPtr<IOTAFile> TProPascalCreator::FormatSource(TSourceIndex Index, std::span<const TVarRec> Args)
{
    return FormatText(SourceTemplate(Index), Args);
}

IPtr<IOTAFile> TProPascalCreator::FormatText(const QString& Template, std::span<const TVarRec> Args)
{
    // Tidying has to follow Format, since the stray separators appear only once an empty argument
    // has been put in.
    return IPtr<IOTAFile>(new TStringFile(tidyEmptyLists(Format(Template, Args)), fileName_));
}

IPtr<IExpertFilter> TProPascalCreator::ExpertFilter()
{
    // Created on first use and kept, so later calls get the same filter.
    if (!FExpertFilter) FExpertFilter = CoExpertFilter::Create();
    return FExpertFilter;
}

// The three arguments are ignored: the text comes from what the creator already holds. If
// GetSource returns no file, the result is an empty string.
QString TProPascalCreator::NewImplSource(const QString&, const QString&, const QString&)
{
    IPtr<IOTAFile> f = GetSource();
    return f ? f->GetSource() : QString();
}

// ---- co-class creators ----------------------------------------------------------------

TPascalCoClassCreator::TPascalCoClassCreator(const QString& AFileName, const QString& AClassName,
                                             const QString& ThreadingModel)
    : TProPascalCreator(AFileName)
{
    // The name is pasted into the source as an identifier, so it is checked before it is stored.
    ValidateIdent(AClassName);
    FCoClassName = AClassName;
    FThreadingModel = ThreadingModel;
}

TPascalCoClassLicCreator::TPascalCoClassLicCreator(const QString& AFileName, const QString& AClassName,
                                                   const QString& AThreadingModel, bool ALicensed)
    : TPascalCoClassCreator(AFileName, AClassName, AThreadingModel)
{
    // Drawn here and not in GetSource, so that repeated requests carry the same license string.
    // Without a license it stays empty.
    if (ALicensed) FLicenseString = CreateClassID();
}

TPascalAutomationCreator::TPascalAutomationCreator(const QString& AFileName, const QString& AClassName,
                                                   const QString& Instancing, const QString& ThreadingModel,
                                                   bool GenerateEvents)
    : TPascalCoClassCreator(AFileName, AClassName, ThreadingModel), FGenEvents(GenerateEvents), FInstancing(Instancing)
{}

void TPascalAutomationCreator::CreateCodeGenStrings()
{
    // Made afresh from what the wizard gave, so that asking twice gives one text.
    FUsesClause.clear();
    // FGivenInterfaces itself is never changed here, so the prefix added below for events cannot
    // pile up over several calls.
    FInterfaces = FGivenInterfaces;
    FIntfPart.clear();
    FImplPart.clear();
    // For the class Clock the events interface is named IClockEvents.
    const QString eventsIntf = FGenEvents ? QStringLiteral("I%1Events").arg(FCoClassName) : QString();
    if (ActiveProject()) {
        TTypeLibModule* module = GetTypeLibModule(ActiveProject());
        if (module) FUsesClause = module->UnitName();
        // The library is searched only if the wizard gave no interfaces; a given list is taken as
        // it is.
        if (FInterfaces.isEmpty() && module) {
            TTypeLibrary* lib = module->Library();
            TTypeLibCoClass* co = lib->FindCoClassByOldLangName(FCoClassName);
            // The first search goes by the language-side name, this one by the library's own type
            // name. The cast discards a type of that name that is not a coclass.
            if (!co) co = dynamic_cast<TTypeLibCoClass*>(lib->FindTypeInfo(FCoClassName));
            if (co) {
                TTypeLibInterface* intf = lib->DefaultInterfaceOf(*co);
                // The interface's Name comes first, then GetName(); without an interface object,
                // the name recorded in the coclass is used.
                FInterfaces = intf ? (intf->Name.isEmpty() ? intf->GetName() : intf->Name) : co->DefaultInterfaceName();
            }
        }
    }
    if (!FGenEvents) {
        // Without events the class still gets its protected heading, while FImplPart stays empty
        // and the uses clause and interface list keep no event additions.
        FIntfPart = QStringLiteral("protected\n");
        return;
    }
    // Joined without a separator, so the template text has to end with its own.
    FUsesClause = SourceTemplate(stEventsUses) + FUsesClause;
    // IClock becomes IConnectionPointContainer, IClock. If no interface was found, the comma left
    // hanging before a closing bracket is removed by tidyEmptyLists.
    FInterfaces = QStringLiteral("IConnectionPointContainer, ") + FInterfaces;
    FIntfPart = Format(SourceTemplate(stEventsIntf), {eventsIntf});
    FImplPart = Format(SourceTemplate(stEventsImpl), {eventsIntf, FCoClassName});
}

// ---- the creators ---------------------------------------------------------------------

TPascalActiveControlCreator::TPascalActiveControlCreator(const QString& AFilename, const QString& AComponentUnit,
                                                         const QString& AComponentClassName,
                                                         const QString& AOrnithClassName, int AToolBoxBitmapID,
                                                         bool ALicensed, const QString& AMiscFlags,
                                                         const QString& AThreadingModel)
    : TPascalCoClassLicCreator(AFilename, AOrnithClassName, AThreadingModel, ALicensed), FDTLUnit(GetLibraryUnitName()),
      FComponentUnit(AComponentUnit), FComponentClassName(AComponentClassName), FMiscFlags(AMiscFlags),
      FToolBoxBitmapID(AToolBoxBitmapID)
{
    // The base constructor has checked the coclass name; the component's class name goes into the
    // source as well and needs its own check. FDTLUnit has been read by now, so it reflects the
    // project active at construction.
    ValidateIdent(AComponentClassName);
}

IPtr<IOTAFile> TPascalActiveControlCreator::GetSource()
{
    return FormatSource(stActiveXControlSource, {ModuleName(), FCoClassName, FComponentClassName, FDTLUnit,
                                                 FToolBoxBitmapID, FLicenseString, FMiscFlags, FThreadingModel});
}

TPascalAutoObjectCreator::TPascalAutoObjectCreator(const QString& AFileName, const QString& AClassName,
                                                   const QString& AInstancing, const QString& AThreadingModel,
                                                   bool GenerateEvents, const QString&, const QString& ImplIntfs)
    : TPascalAutomationCreator(AFileName, AClassName, AInstancing, AThreadingModel, GenerateEvents)
{
    // An empty list leaves FGivenInterfaces alone, and CreateCodeGenStrings then turns to the type
    // library.
    if (!ImplIntfs.isEmpty()) FGivenInterfaces = ImplIntfs;
}

IPtr<IOTAFile> TPascalAutoObjectCreator::GetSource()
{
    // Must run first: it fills FUsesClause, FInterfaces, FIntfPart and FImplPart, which are read
    // in the next statement.
    CreateCodeGenStrings();
    return FormatSource(stAutoObjectSource, {ModuleName(), FCoClassName, FInstancing, FUsesClause, FThreadingModel,
                                             FInterfaces, FIntfPart, FImplPart});
}

TPascalPropertyPageCreator::TPascalPropertyPageCreator(const QString& AFileName, const QString& AFormClassName)
    : TProPascalCreator(AFileName), FFormClassName(AFormClassName)
{
    ValidateIdent(AFormClassName);
    // Set in the body because the base constructor has already started the creator off as a Unit.
    type_ = QStringLiteral("Form");
}

IPtr<IOTAFile> TPascalPropertyPageCreator::GetSource()
{
    // The class ID is drawn during the call, so two calls give texts that differ in it.
    return FormatSource(stProperyPageSource, {ModuleName(), FFormClassName, CreateClassID()});
}

TPascalActiveFormCreator::TPascalActiveFormCreator(const QString& AFileName, const QString& AClassName,
                                                   const QString& AThreadingModel, int AToolboxBitmapID, bool ALicensed)
    : TPascalCoClassLicCreator(AFileName, AClassName, AThreadingModel, ALicensed), FToolboxBitmapID(AToolboxBitmapID)
{
    type_ = QStringLiteral("Form");
}

IPtr<IOTAFile> TPascalActiveFormCreator::GetSource()
{
    const IPtr<IOTAProject> project = ActiveProject();
    TTypeLibModule* module = GetTypeLibModule(project);
    // The source has to name the type library's unit, so without a project or module no file is
    // made, and NewImplSource then returns empty text.
    if (!project || !module) return {};
    return FormatSource(stActiveFormSource, {ModuleName(), FCoClassName, module->UnitName(), FToolboxBitmapID,
                                             FLicenseString, FThreadingModel});
}

QString AboutBoxPrefixName() { return QStringLiteral("About"); }
// Both the unit's source and the form file take the name from here. They have to agree, because
// the form text names the class that the unit declares.
QString AboutBoxFormName(const QString& ClassName) { return ClassName + QStringLiteral("AboutBox"); }

IPtr<IOTAFile> CreateAboutBoxFormFile(const QString& FileName, const QString& ComponentName, const QString& ClassName)
{
    const QString form = AboutBoxFormName(ClassName);
    // The name lands inside single-quoted strings of the form text, hence the conversion to Pascal
    // string content.
    const QString name = PascalStringContent(ComponentName);
    // With class Gauge the first line reads object GaugeAboutBox: TGaugeAboutBox. The two-argument
    // arg() fills both placeholders in one pass, so a %1 inside the component name is not replaced
    // in turn.
    const QString text =
        QStringLiteral(
            "object %1: T%1\n  Left = 200\n  Top = 108\n  BorderStyle = bsDialog\n  Caption = 'About %2'\n"
            "  ClientHeight = 158\n  ClientWidth = 298\n  Position = poScreenCenter\n"
            "  object CtlImage: TSpeedButton\n    Left = 8\n    Top = 8\n    Width = 24\n    Height = 24\n  end\n"
            "  object NameLbl: TLabel\n    Left = 48\n    Top = 8\n    Caption = '%2'\n  end\n"
            "  object DescLbl: TLabel\n    Left = 48\n    Top = 32\n    Caption = ''\n  end\n"
            "  object CopyrightLbl: TLabel\n    Left = 48\n    Top = 56\n    Caption = ''\n  end\n"
            "  object OkBtn: TButton\n    Left = 111\n    Top = 120\n    Width = 75\n    Height = 25\n    Caption = "
            "'OK'\n"
            "    Default = True\n    ModalResult = 1\n  end\nend\n")
            .arg(form, name);
    // The form takes the unit's file name with the extension .ofm, which keeps the pair under one
    // base name.
    return IPtr<IOTAFile>(
        new TStringFile(text, ChangeFileExt(FileName, QStringLiteral(".ofm")), QDateTime::currentDateTime()));
}

// Takes no file name: a unique one starting with About is requested, so several about boxes can
// live in one project.
TPascalAboutBoxCreator::TPascalAboutBoxCreator(const QString& AComponentName, const QString& AClassName)
    : TProPascalCreator(MakeUniqueModuleName(AboutBoxPrefixName(), QStringLiteral(".pas"))),
      FComponentName(AComponentName), FClassName(AClassName)
{
    ValidateIdent(AClassName);
    type_ = QStringLiteral("Form");
}

IPtr<IOTAFile> TPascalAboutBoxCreator::GetSource()
{
    return FormatSource(stAboutUnit, {ModuleName(), AboutBoxFormName(FClassName)});
}

IPtr<IOTAFile> TPascalAboutBoxCreator::GetForm()
{
    return CreateAboutBoxFormFile(fileName_, FComponentName, FClassName);
}

TPascalComObjectCreator::TPascalComObjectCreator(const QString& AFileName, const QString& AClassName,
                                                 const QString& ImplementedInterfaces, const QString& AInstancing,
                                                 const QString& ADescription, const QString& AThreadingModel,
                                                 bool HasTypeLib, bool MarkIntfOleAutomation)
    : TProPascalCreator(AFileName), FComClassName(AClassName), FImplIntfs(ImplementedInterfaces), FInst(AInstancing),
      FDesc(ADescription), FThreadModel(AThreadingModel), FHasTypeLib(HasTypeLib),
      FMarkIntfOleAutomation(MarkIntfOleAutomation)
{
    ValidateIdent(AClassName);
    // The mark is set on an interface in the type library, so it has no meaning without one.
    if (!(FMarkIntfOleAutomation && FHasTypeLib)) return;
    TTypeLibrary* lib = activeLibrary();
    TTypeLibCoClass* co = lib ? lib->FindCoClassByOldLangName(FComClassName) : nullptr;
    // The coclass must be in the library before this creator is built. If it is not found, the
    // library is neither changed nor marked.
    if (!co) return;
    if (TTypeLibInterface* intf = lib->DefaultInterfaceOf(*co)) intf->TypeFlags |= tfOleAutomation;
    GetOrCreateTypeLibModule(ActiveProject())->MarkModified();
}

IPtr<IOTAFile> TPascalComObjectCreator::GetSource()
{
    // The comma travels with the value: IFoo becomes a comma, a space and IFoo, while an empty or
    // blank list leaves nothing behind.
    const QString intfs = FImplIntfs.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + FImplIntfs;
    QString usesTlb, constBlock, descArg, nameArg;
    // With a type library the unit names the library's unit, and the constant, name and
    // description arguments stay empty. Without one it carries these itself: class Clock gets the
    // constant Class_Clock with a freshly drawn ID, and its name as a quoted argument.
    if (FHasTypeLib) {
        if (TTypeLibModule* m = GetOrCreateTypeLibModule(ActiveProject()))
            usesTlb = QStringLiteral(", ") + m->UnitName();
    } else {
        constBlock = Format(QStringLiteral("\nconst\n  Class_%s: TGUID = '%s';\n"), {FComClassName, CreateClassID()});
        nameArg = QStringLiteral("'%1', ").arg(FComClassName);
        descArg = QStringLiteral("'%1', ").arg(PascalStringContent(FDesc));
    }
    const QString typed = FHasTypeLib ? QStringLiteral("Typed") : QString();
    return FormatSource(stComObjectSource, {ModuleName(), usesTlb, FComClassName, intfs, QString(), constBlock, descArg,
                                            FInst, FThreadModel, typed, nameArg});
}

// The class is reported only if it has a type library behind it.
QStringList TPascalComObjectCreator::GetClasses() { return FHasTypeLib ? QStringList{FComClassName} : QStringList(); }

TPascalActiveServerPageCreator::TPascalActiveServerPageCreator(const QString& AFileName, const QString& AClassName,
                                                               const QString& AInstancing,
                                                               const QString& AThreadingModel, bool GenerateEvents)
    : TPascalAutoObjectCreator(AFileName, AClassName, AInstancing, AThreadingModel, GenerateEvents, QString(),
                               QString())
{
    const IPtr<IOTAProject> project = ActiveProject();
    if (!project) return;
    TTypeLibrary* lib = activeLibrary();
    TTypeLibCoClass* co = lib ? lib->FindCoClassByOldLangName(FCoClassName) : nullptr;
    // The coclass must already be in the library at this point. The page methods are added to its
    // default interface during construction, so building a second creator for the same class calls
    // AddMethod again.
    if (TTypeLibInterface* intf = co ? lib->DefaultInterfaceOf(*co) : nullptr) {
        TTypeLibParameter context;
        context.Name = QStringLiteral("AScriptingContext");
        // With no TypeName set, VarTypeName gives this parameter the Pascal type IUnknown.
        context.VarType = vtcUnknown;
        context.Flags = pfIn;
        intf->AddMethod(QStringLiteral("OnStartPage"), {context});
        intf->AddMethod(QStringLiteral("OnEndPage"));
    }
    GetOrCreateTypeLibModule(project)->MarkModified();
}

IPtr<IOTAFile> TPascalActiveServerPageCreator::GetSource()
{
    // Does not go through CreateCodeGenStrings: the interface name follows from the class name
    // alone, so Cart gives ICart. Both fields are set afresh on each call.
    FInterfaces = QStringLiteral("I") + FCoClassName;
    FUsesClause = GetTypeLibModuleUnitName(ActiveProject());
    return FormatSource(stASPSource, {ModuleName(), FCoClassName, FInstancing, FUsesClause, FThreadingModel,
                                      FInterfaces, AspAncestor()});
}

TPascalRemoteDataModuleCreator::TPascalRemoteDataModuleCreator(const QString& AFileName, const QString& AClassName,
                                                               const QString& Instancing, const QString& ThreadingModel)
    : TPascalCoClassCreator(AFileName, AClassName, ThreadingModel), FInstancing(Instancing)
{
    type_ = QStringLiteral("Form");
}

IPtr<IOTAFile> TPascalRemoteDataModuleCreator::GetSource()
{
    TTypeLibModule* module = GetTypeLibModule(ActiveProject());
    if (!module) return {};
    QString defaultIntf;
    // The cast yields null both for a missing type and for one that is not a coclass, so either
    // case reaches the fallback below.
    if (auto* co = dynamic_cast<TTypeLibCoClass*>(module->Library()->FindTypeInfo(FCoClassName)))
        defaultIntf = co->DefaultInterfaceName();
    // A unit that names no interface after the ancestor would not compile:
    // the interface the wizard makes for the coclass stands in.
    if (defaultIntf.isEmpty()) defaultIntf = QStringLiteral("I") + FCoClassName;
    return FormatSource(stRemoteDataModuleSource,
                        {ModuleName(), FCoClassName, FInstancing, module->UnitName(), FThreadingModel, defaultIntf});
}

TPascalActiveLibraryCreator::TPascalActiveLibraryCreator(const QString& AFileName)
    : TPascalProjectCreator(QStringLiteral("Library"), AFileName)
{}

QString TPascalActiveLibraryCreator::NewProjectSource(const QString& ProjectName)
{
    // The host's project name takes precedence; if it is empty, the module name of the creator's
    // own file is used.
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    return ::FormatSource(SourceTemplate(stAXLibProjectSource), {name});
}

} // namespace PasProCrtrs
