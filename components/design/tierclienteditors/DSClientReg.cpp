// The multi-tier client components' editors and design-time proxy
// generation (DSClientReg.h).
#include "tierclienteditors/DSClientReg.h"
#include "TierClientEditorsLog.h"
#include "rtl/Exceptions.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModelIntf.h"
#include "loom/Dialogs.h"
#include "rtl/Format.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace DSClientReg {

// Adds menu commands, property value lists and unit requirements for proxy generators and REST
// connections to the form designer, and generates client proxy source. A generation command goes
// through generateFor, which picks a path by component type and hands a source callback to a
// module manager; that callback runs a TDesignTimeProxyGenerator, which keeps the writer's output
// in memory. While an added command runs, its designer sits on a shared stack, so generation code
// can mark the form modified without being passed a designer. Register puts the editors into a
// shared registration list, and finalization resets that list and the provider hook.
TGetMetaDataProviderProc GGetMetaDataProviderProc;

namespace {

kx::RegistrationList gRegistrations;

// The designers of the editors whose commands are running: generation tells
// the one of a connection's root that its form changed.
QList<IPtr<IDesigner>> gRunningDesigners;

// Pushes on entry and pops the last entry on exit, also when an exception unwinds. Scopes must
// nest strictly, as plain locals do; one that ends out of order would pop another command's
// designer.
struct DesignerScope {
    explicit DesignerScope(const IPtr<IDesigner>& d) { gRunningDesigners.append(d); }
    ~DesignerScope() { gRunningDesigners.removeLast(); }
};

// Climbs the owner chain to the component without an owner, then tells the matching designer. If
// no running command has such a designer, for example when generation is started from elsewhere,
// nothing is notified.
void formModified(TComponent* component)
{
    TComponent* root = component;
    while (root && root->Owner()) root = root->Owner();
    // Searches from the newest entry back, so a nested command's designer is found before an outer
    // one, and stops at the first match, so one change is reported once. A scope accepts a null
    // designer, hence the check.
    for (qsizetype i = gRunningDesigners.size() - 1; i >= 0; --i) {
        const IPtr<IDesigner>& d = gRunningDesigners[i];
        if (d && (d->GetRoot() == root || d->GetRoot() == component)) {
            d->Modified();
            return;
        }
    }
}

// Pairs an editor's name with a factory for it. The lambda captures nothing, since the template
// argument fixes the type, so each Class constant needs just its type and name.
template <class E>
TPropertyEditorClassInfo propertyEditor(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new E(d, n); }};
}
template <class E>
TComponentEditorClassInfo componentEditor(const char* name)
{
    return {QString::fromLatin1(name),
            [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new E(c, d); }};
}
template <class E>
TSelectionEditorClassInfo selectionEditor(const char* name)
{
    return {QString::fromLatin1(name), [](const IPtr<IDesigner>& d) -> TBaseSelectionEditor* { return new E(d); }};
}

void showError(const Exception& e) { MessageDlg(e.Message(), mtError, mbOK); }

// Runs a command: EAbort is silent, another failure is shown.
template <class F>
void command(F&& f)
{
    // Exceptions outside the Exception family, such as std::bad_alloc, pass on to the caller. The
    // EAbort handler must stay first: EAbort is itself an Exception and would otherwise open a
    // dialog.
    try {
        f();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        showError(e);
    }
}

// Algorithm A: generation for the edited component.
void generateFor(TComponent* component)
{
    const IPtr<IOTAProject> project = TDesignTimeProxyModuleManager::GetCurrentModuleProject();
    if (auto* generator = dynamic_cast<TDSCustomProxyGenerator*>(component)) {
        // Generation overwrites the directory and unit name of the generator it is given, so it
        // works on a clone and the edited component keeps its own settings.
        std::unique_ptr<TDSCustomProxyGenerator> copy = CloneProxyGenerator(*generator);
        QString unitName;
        QStringList classNames;
        TDSDesigntimeProxyGenerator::GenerateProxyWithTargetPath(
            project, generator->TargetDirectory, generator->TargetUnitName, copy.get(), unitName, classNames);
        // Takes over the name used for the clone only when the component had none. An empty
        // TargetUnitName becomes Unit2 if the clone ended with Unit2, while a preset Proxy1 stays.
        if (generator->TargetUnitName.isEmpty()) {
            generator->TargetUnitName = copy->TargetUnitName;
            formModified(generator);
        }
    } else if (auto* connection = dynamic_cast<TDSCustomRestConnection*>(component)) {
        QString unitName;
        QStringList classNames;
        // The pointer's static type selects the overload: as a TDSCustomRestConnection it reaches
        // the REST version, while the same object passed as a TComponent would reach the RUD
        // version and its provider hook.
        GenerateProxy(project, connection, unitName, classNames);
    }
}

} // namespace

const TPropertyEditorClassInfo TDSProxyGeneratorWriterProperty::Class =
    propertyEditor<TDSProxyGeneratorWriterProperty>("TDSProxyGeneratorWriterProperty");
const TPropertyEditorClassInfo TDSRestProtocolProperty::Class =
    propertyEditor<TDSRestProtocolProperty>("TDSRestProtocolProperty");
const TSelectionEditorClassInfo TDSProxyGeneratorSelectionEditor::Class =
    selectionEditor<TDSProxyGeneratorSelectionEditor>("TDSProxyGeneratorSelectionEditor");
const TSelectionEditorClassInfo TDSRestConnectionSelectionEditor::Class =
    selectionEditor<TDSRestConnectionSelectionEditor>("TDSRestConnectionSelectionEditor");
const TComponentEditorClassInfo TDSProxyGeneratorEditor::Class =
    componentEditor<TDSProxyGeneratorEditor>("TDSProxyGeneratorEditor");
const TComponentEditorClassInfo TDSRestConnectionEditor::Class =
    componentEditor<TDSRestConnectionEditor>("TDSRestConnectionEditor");

// ---- property editors --------------------------------------------------------------------------------

TPropertyAttributes TDSProxyGeneratorWriterProperty::GetAttributes()
{
    TPropertyAttributes a = TStringProperty::GetAttributes();
    return a << paValueList << paSortList << paValueEditable;
}

void TDSProxyGeneratorWriterProperty::GetValues(const TGetStrProc& proc)
{
    // Holds two registered names back from the drop-down only. The comparison is exact, case
    // included, and the field stays editable.
    for (const QString& name : TDSProxyWriterFactory::RegisteredWritersList()) {
        if (name != QLatin1String("Ornith RUD") && name != QLatin1String("Ornith REST")) proc(name);
    }
}

TPropertyAttributes TDSRestProtocolProperty::GetAttributes()
{
    TPropertyAttributes a = TStringProperty::GetAttributes();
    return a << paValueList << paSortList << paValueEditable;
}

void TDSRestProtocolProperty::GetValues(const TGetStrProc& proc)
{
    for (const QString& p : TDSHTTP::RegisteredProtocolList()) proc(p);
}

void TDSRestProtocolProperty::SetValue(const QString& value)
{
    if (value.isEmpty()) return TStringProperty::SetValue(value);
    for (const QString& p : TDSHTTP::RegisteredProtocolList()) {
        // Matches without regard to case but stores the registered spelling: if http is
        // registered, typing HTTP stores http.
        if (p.compare(value, Qt::CaseInsensitive) == 0) return TStringProperty::SetValue(p);
    }
    // Throwing before the base setter is called leaves the property's old value in place.
    throw EPropertyError(Format(sInvalidProtocol, {TVarRec(value)}));
}

// ---- selection editors --------------------------------------------------------------------------------

void TDSProxyGeneratorSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    // Scans the components owned by the designer's root, selected or not. Without a designer or a
    // root no unit is reported.
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        auto* g = dynamic_cast<TDSCustomProxyGenerator*>(root->Components(i));
        if (!g) continue;
        if (g->Writer == QLatin1String("Object Pascal RUD")) proc(QStringLiteral("Rezaveza.DSProxyOrnithNative"));
        if (!g->OnCreateStream.isEmpty()) proc(QStringLiteral("Rezaveza.DSProxyWriter"));
        TDSProxyWriterProperties properties;
        // A generator whose writer properties can't be read loses only its UsedUnits; the units
        // reported above stand, and the loop goes on with the next component.
        try {
            properties = g->GetWriterProperties();
        } catch (...) {
            continue;
        }
        // Commas and semicolons both separate, and blank parts are dropped: "A, B;;C" reports A, B
        // and C.
        for (const QString& unit : properties.UsedUnits.split(QRegularExpression(QStringLiteral("[,;]")))) {
            if (!unit.trimmed().isEmpty()) proc(unit.trimmed());
        }
    }
}

void TDSRestConnectionSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        if (auto* c = dynamic_cast<TDSCustomRestConnection*>(root->Components(i))) {
            const QString unit = c->GetRequiredUnitName();
            if (!unit.isEmpty()) proc(unit);
        }
    }
}

void TDSRestConnectionSelectionEditor::FilterProperties(const IPtr<IDesignerSelections>& selection,
                                                        TPropertyList& properties)
{
    // Filters only for a single selected connection, so one connection's protocol does not decide
    // what is shown for a group.
    if (!selection || selection->GetCount() != 1) return;
    auto* connection = dynamic_cast<TDSCustomRestConnection*>(selection->Get(0));
    if (!connection) return;
    bool offers = false;
    try {
        offers = TDSHTTP::HasPeerCertificate(connection->DefaultProtocol());
    } catch (...) {
        offers = false;
    }
    if (offers) return;
    // Runs backwards so that an erase shifts only entries already visited; going forwards would
    // skip the one after each erased entry.
    for (qsizetype i = qsizetype(properties.size()) - 1; i >= 0; --i) {
        if (properties[size_t(i)] && properties[size_t(i)]->GetName() == QLatin1String("OnValidatePeerCertificate"))
            properties.erase(properties.begin() + i);
    }
}

// ---- component editors --------------------------------------------------------------------------------

int TDSProxyGeneratorEditor::GetVerbCount() { return TComponentEditor::GetVerbCount() + 1; }

// Inherited verbs keep the lowest indices and the added one follows. With 2 inherited verbs, 0 and
// 1 go to the base class, 2 is generation and 3 gives an empty string. ExecuteVerb relies on the
// same layout.
QString TDSProxyGeneratorEditor::GetVerb(int index)
{
    const int base = TComponentEditor::GetVerbCount();
    if (index < base) return TComponentEditor::GetVerb(index);
    return index == base ? sGenerateClientClasses : QString();
}

void TDSProxyGeneratorEditor::ExecuteVerb(int index)
{
    const int base = TComponentEditor::GetVerbCount();
    if (index < base) return TComponentEditor::ExecuteVerb(index);
    if (index != base || !GetComponent()) return;
    // Must be in place before generation, because formModified finds the form only through this
    // stack. Inherited verbs have already returned and run without it.
    DesignerScope scope(GetDesigner());
    command([&] { generateFor(GetComponent()); });
}

int TDSRestConnectionEditor::GetVerbCount() { return TComponentEditor::GetVerbCount() + 2; }

QString TDSRestConnectionEditor::GetVerb(int index)
{
    const int base = TComponentEditor::GetVerbCount();
    if (index < base) return TComponentEditor::GetVerb(index);
    if (index == base) return sTestConnection;
    return index == base + 1 ? sGenerateClientClasses : QString();
}

void TDSRestConnectionEditor::ExecuteVerb(int index)
{
    const int base = TComponentEditor::GetVerbCount();
    if (index < base) return TComponentEditor::ExecuteVerb(index);
    if (!GetComponent()) return;
    DesignerScope scope(GetDesigner());
    if (index == base) {
        auto* connection = dynamic_cast<TDSCustomRestConnection*>(GetComponent());
        if (!connection) return;
        command([&] {
            // Copies the component's own LoginPrompt back into LoginProperties however the test
            // ends. On failure this happens during unwinding, before the error dialog; on success,
            // after the message box returns.
            struct Restore {
                TDSCustomRestConnection* c;
                ~Restore() { c->LoginProperties.LoginPrompt = c->LoginPrompt; }
            } restore{connection};
            // Drops any earlier session id, so the test does not start from an old session.
            connection->SessionId.clear();
            connection->TestConnection();
            MessageDlg(sTestConnectionSucceeded, mtInformation, mbOK);
        });
    } else if (index == base + 1) command([&] { generateFor(GetComponent()); });
}

// ---- generation ---------------------------------------------------------------------------------------

TDesignTimeProxyGenerator::TDesignTimeProxyGenerator(TDSCustomProxyGenerator* proxyGenerator,
                                                     const QString& projectDirectory)
    : FProxyGenerator(proxyGenerator), FProjectDirectory(projectDirectory)
{}

// Runs the writer on a clone, because the hooks set below capture this object and must not stay on
// the caller's generator. The header, code, file name and class name results are filled during
// Write.
void TDesignTimeProxyGenerator::Run()
{
    std::unique_ptr<TDSCustomProxyGenerator> copy = CloneProxyGenerator(*FProxyGenerator);
    copy->CreateStream = [this](const QString& id, const QString& fileName) -> QIODevice* {
        auto stream = std::make_unique<QBuffer>();
        stream->open(QIODevice::ReadWrite);
        QIODevice* s = stream.get();
        // The order is recorded once per id, while a repeated id replaces its buffer and file
        // name. The map owns the buffers, so a repeat also destroys the stream handed out before
        // under that id.
        if (!FStreamsByID.count(id)) FStreamOrder << id;
        FStreamsByID[id] = std::move(stream);
        FFileNamesByID[id] = fileName;
        return s;
    };
    copy->OnGetFileNames = [this](QStringList& names) {
        for (QString& n : names) {
            // Joins by plain concatenation, so a non-empty project directory must end in a
            // separator: C:/app/ and Unit1.pas give C:/app/Unit1.pas. A leading backslash also
            // counts as project-relative; empty names stay empty.
            const bool relative = !n.isEmpty() && QFileInfo(n).isRelative();
            if (relative || n.startsWith(QLatin1Char('\\'))) n = QFileInfo(FProjectDirectory + n).absoluteFilePath();
        }
    };
    copy->OnWriterCreated = [this](TDSCustomProxyWriter& writer) {
        auto* extended = dynamic_cast<TDSCustomExtendedProxyWriter*>(&writer);
        FClassNames = extended ? extended->GeneratedClassNames() : QStringList();
    };
    copy->OnAfterWrite = [this] {
        // With a single stream, an id other than interface is taken as the code whatever it is
        // called. With two or more, an unknown id raises, since there is no field for its text.
        const bool single = FStreamsByID.size() == 1;
        for (const QString& id : std::as_const(FStreamOrder)) {
            QBuffer& stream = *FStreamsByID[id];
            const QString text = QString::fromUtf8(stream.data());
            if (id == QLatin1String("interface")) {
                FHeaderAsString = text;
                FIntfFileName = FFileNamesByID[id];
            } else if (id == QLatin1String("implementation") || single) {
                FCodeAsString = text;
                FImplFileName = FFileNamesByID[id];
            } else throw EDSProxyException(sUnknownProxyWriterStream);
        }
    };
    copy->Write();
}

namespace {

// Builds the callback through which the module manager obtains the source. It holds references to
// unitName and classNames and a bare generator pointer, so all three must outlive the manager;
// both callers keep them alive for the whole call.
TDesignTimeProxyGetSource sourceCallback(TDSCustomProxyGenerator* generator, QString& unitName, QStringList& classNames)
{
    return [generator, &unitName, &classNames](const QString& directory, const QString& unit,
                                               TDesignTimeProxyGeneratedSource& source) {
        generator->TargetDirectory = directory;
        generator->TargetUnitName = unit;
        TDesignTimeProxyGenerator run(generator, QString());
        run.Run();
        source.ImplementationSource = run.CodeAsString();
        source.InterfaceSource = run.HeaderAsString();
        source.ImplementationFileName = run.ImplFileName();
        source.InterfaceFileName = run.IntfFileName();
        classNames = run.ClassNames();
        // Cuts only the last suffix, so a dotted unit name survives: My.Proxy.pas gives My.Proxy.
        unitName = QFileInfo(run.ImplFileName()).completeBaseName();
    };
}

} // namespace

void TDSDesigntimeProxyGenerator::GenerateProxyWithTargetPath(const IPtr<IOTAProject>& project,
                                                              const QString& targetDirectory,
                                                              const QString& targetUnitName,
                                                              TDSCustomProxyGenerator* generator, QString& unitName,
                                                              QStringList& classNames)
{
    // Collects the name in a local, so unitName changes only once GenerateProxy has returned.
    // After an exception the caller's value is untouched, though classNames may already be filled.
    QString made;
    TDesignTimeProxyModuleManager manager(project, targetDirectory, targetUnitName,
                                          sourceCallback(generator, made, classNames));
    manager.GenerateProxy();
    unitName = made;
}

void TDSDesigntimeProxyGenerator::GenerateProxyWithUniqueID(const IPtr<IOTAProject>& project, const QString& uniqueId,
                                                            TDSCustomProxyGenerator* generator,
                                                            const QString& proposedUnitName, QString& unitName,
                                                            QStringList& classNames)
{
    QString made;
    TDesignTimeProxyModuleManager manager(project, uniqueId, sourceCallback(generator, made, classNames),
                                          proposedUnitName);
    manager.GenerateProxy();
    unitName = made;
}

QString ProjectPersonality(const IPtr<IOTAProject>& project)
{
    if (auto custom = Supports<ICustomProject>(project)) {
        const QString p = custom->GetPersonality();
        if (!p.isEmpty()) return p;
    }
    return sOrnithPersonality;
}

QString NewClientClassesUnitName()
{
    // An empty prefix means no proposal, and the caller passes the empty name on to the manager.
    if (sClientClassesUnitPrefix.isEmpty()) return {};
    QString ident, className, fileName;
    kx::hostModuleCreation()->GetNewModuleAndClassName(sClientClassesUnitPrefix, ident, className, fileName);
    return ident;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

void GenerateProxy(const IPtr<IOTAProject>& project, TDSCustomRestConnection* connection, QString& unitName,
                   QStringList& classNames)
{
    const QString proposed = NewClientClassesUnitName();
    TDSProxyGenerator generator;
    generator.Writer = ProjectPersonality(project) == sCorvanePersonality ? QStringLiteral("Corvane REST")
                                                                          : QStringLiteral("Object Pascal REST");
    auto* provider = new TDSRestMetaDataProvider(&generator);
    provider->Connection = connection;
    generator.MetaDataProvider = provider;
    // Declared after the generator, so the connection is closed before the generator is destroyed,
    // on failure too. The catch is required: an exception leaving a destructor would end the
    // program.
    struct Disconnect {
        TDSCustomRestConnection* c;
        ~Disconnect()
        {
            try {
                c->HTTP().Disconnect();
            } catch (...) {
                qCWarning(lcTierClientEditors) << "disconnecting from the server failed:" << currentExceptionText();
            }
        }
    } disconnect{connection};
    connection->SessionId.clear();
    // The id is made once and stays on the connection, so later generations pass the same one.
    // Marking the form modified lets the new id be saved with it. The id remains even if
    // generation fails below.
    if (connection->UniqueId.isEmpty()) {
        connection->UniqueId = NewGuidText();
        formModified(connection);
    }
    TDSDesigntimeProxyGenerator::GenerateProxyWithUniqueID(project, connection->UniqueId, &generator, proposed,
                                                           unitName, classNames);
}

void GenerateProxy(const IPtr<IOTAProject>& project, TComponent* connection, QString& unitName, QStringList& classNames)
{
    TDSProxyGenerator generator;
    generator.Writer = ProjectPersonality(project) == sCorvanePersonality ? QStringLiteral("Corvane RUD")
                                                                          : QStringLiteral("Object Pascal RUD");
    std::unique_ptr<TDSCustomMetaDataProvider> provider;
    // The hook supplies the provider and ownership is taken here; with no hook set, the generator
    // works with a null provider.
    if (GGetMetaDataProviderProc) provider.reset(GGetMetaDataProviderProc(connection));
    generator.MetaDataProvider = provider.get();
    TDSDesigntimeProxyGenerator::GenerateProxyWithUniqueID(project, NewGuidText(), &generator, QString(), unitName,
                                                           classNames);
}

void Register()
{
    const QString string = QStringLiteral("string");
    gRegistrations << kx::addComponents(sPalettePage,
                                        {{TDSProxyGenerator::Class(), &typeid(TDSProxyGenerator)},
                                         {TDSServerMetaDataProvider::Class(), &typeid(TDSServerMetaDataProvider)},
                                         {TDSRestConnection::Class(), &typeid(TDSRestConnection)},
                                         {TDSRestMetaDataProvider::Class(), &typeid(TDSRestMetaDataProvider)}})
                   << kx::addPropertyEditor(string, TDSProxyGenerator::Class(), QStringLiteral("Writer"),
                                            &TDSProxyGeneratorWriterProperty::Class)
                   << kx::addSelectionEditor(TDSCustomProxyGenerator::Class(), &TDSProxyGeneratorSelectionEditor::Class)
                   << kx::addSelectionEditor(TDSCustomRestConnection::Class(), &TDSRestConnectionSelectionEditor::Class)
                   << kx::addComponentEditor(TDSCustomProxyGenerator::Class(), &TDSProxyGeneratorEditor::Class)
                   << kx::addComponentEditor(TDSCustomRestConnection::Class(), &TDSRestConnectionEditor::Class)
                   << kx::addPropertyEditor(string, TDSCustomRestConnection::Class(), QStringLiteral("Protocol"),
                                            &TDSRestProtocolProperty::Class);
}

// Also clears the hook, so a later GenerateProxy for a plain component would get a null provider.
void finalization()
{
    gRegistrations.reset();
    GGetMetaDataProviderProc = nullptr;
}

} // namespace DSClientReg
