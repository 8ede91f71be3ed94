// The host's form creators, form items, form-framework helpers and project
// artwork.
#include "ornithhostcore/FormCreators.h"

#include "hostdesign/ModuleCreation.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

// Makes Pascal form units and the modules around them, and keeps the registry of form frameworks
// and their component creators. A form creator settles its unit name first and derives the form
// name from it; OwnedModuleCreator then wraps a creator so that its module gets an owner, a main
// form flag and a form file. Framework entries are found by a lower-case "framework|personality"
// key, which the deny set shares. The rest writes icon and artwork options into a project's base
// configuration and finds free file names.
TPascalFormCreator::TPascalFormCreator(const QString& UnitFileName, const QString& FormName,
                                       const QString& AncestorName)
    : TPascalCreator(QStringLiteral("Form"), UnitFileName, AncestorName, FormName)
{}

QString TPascalFormCreator::GetImplFileName()
{
    // The name is chosen once and kept. MakeUniqueModuleName looks at the disk and the open
    // modules each time, so asking again after the unit was created would give another name.
    if (fileName_.isEmpty()) fileName_ = MakeUniqueModuleName(QStringLiteral("Unit"), QStringLiteral(".pas"));
    return fileName_;
}

QString TPascalFormCreator::UnitName() { return ExtractModuleName(GetImplFileName()); }

// Gives the form the number of its unit: Unit7 yields the base name followed by 7, and a unit name
// without trailing digits yields 1. The result is kept, so source and form file agree. A form name
// that is already set is left alone, and the unit name is then not consulted.
QString TPascalFormCreator::FormIdent()
{
    if (form_.isEmpty()) {
        static const QRegularExpression trailing(QStringLiteral("(\\d+)$"));
        const auto m = trailing.match(UnitName());
        form_ = BaseName() + (m.hasMatch() ? m.captured(1) : QStringLiteral("1"));
    }
    return form_;
}

IPtr<IOTAFile> TPascalFormCreator::GetFormFile()
{
    const QString form = FormIdent();
    // Both markers take the same name: Form7 becomes "object Form7: TForm7". The form text must
    // name the class that the unit declares.
    return StringFileAge(QStringLiteral("object %1: T%1\nend\n").arg(form));
}

QString TPascalFormCreator::NewImplSource(const QString& ModuleIdent, const QString& FormIdent,
                                          const QString& AncestorIdent)
{
    // The identifiers passed in only fill gaps; names set by the constructor or an earlier call
    // win. All three are settled before GetSource builds the text from the creator's state.
    if (fileName_.isEmpty() && !ModuleIdent.isEmpty())
        fileName_ = MakeUniqueModuleName(ModuleIdent, QStringLiteral(".pas"));
    if (form_.isEmpty() && !FormIdent.isEmpty()) form_ = FormIdent;
    if (ancestor_.isEmpty() && !AncestorIdent.isEmpty()) ancestor_ = AncestorIdent;
    IPtr<IOTAFile> f = GetSource();
    return f ? f->GetSource() : QString();
}

namespace {
// A module creator whose module belongs to a project.  It hands on every
// file the creator makes: a creator's own files when it answers for them,
// else a form creator's unit and form file, else the creator's source.
class TOwnedModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    // Names both interfaces, so a query for either one reaches the wrapper and not the inner
    // creator.
    KX_INTERFACES(IOTAModuleCreator, IOTAModuleCreatorFiles)
    TOwnedModuleCreator(IPtr<IOTAModuleCreator> Inner, IPtr<IInterface> Owner, bool MainForm)
        : inner_(std::move(Inner)), files_(Supports<IOTAModuleCreatorFiles>(inner_)),
          form_(dynamic_cast<TPascalFormCreator*>(inner_.get())), owner_(std::move(Owner)), mainForm_(MainForm)
    {}
    QString GetCreatorType() override { return inner_->GetCreatorType(); }
    bool GetExisting() override { return inner_->GetExisting(); }
    QString GetFileSystem() override { return inner_->GetFileSystem(); }
    // The owner given to the wrapper comes first; the inner creator is asked only when there was
    // none.
    IPtr<IInterface> GetOwner() override { return owner_ ? owner_ : inner_->GetOwner(); }
    bool GetUnnamed() override { return inner_->GetUnnamed(); }
    QString GetAncestorName() override { return inner_->GetAncestorName(); }
    QString GetImplFileName() override { return inner_->GetImplFileName(); }
    QString GetIntfFileName() override { return inner_->GetIntfFileName(); }
    QString GetFormName() override { return inner_->GetFormName(); }
    QString NewImplSource(const QString& M, const QString& F, const QString& A) override
    {
        return inner_->NewImplSource(M, F, A);
    }

    // A creator that answers for its own files also decides about the main form; the flag given to
    // the wrapper counts only for the others.
    bool GetMainForm() override { return files_ ? files_->GetMainForm() : mainForm_; }
    bool GetShowForm() override { return files_ ? files_->GetShowForm() : true; }
    bool GetShowSource() override { return files_ ? files_->GetShowSource() : true; }
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString& AncestorIdent) override
    {
        if (files_) return files_->NewFormFile(FormIdent, AncestorIdent);
        // Only Pascal form creators have a form file to offer here. For other creators null means
        // a module without a form.
        return form_ ? form_->GetFormFile() : IPtr<IOTAFile>();
    }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override
    {
        if (files_) return files_->NewImplFile(ModuleIdent, FormIdent, AncestorIdent);
        // A plain creator supplies text only, so it is wrapped as a file here.
        return StringToIOTAFile(inner_->NewImplSource(ModuleIdent, FormIdent, AncestorIdent));
    }
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                 const QString& AncestorIdent) override
    {
        return files_ ? files_->NewIntfSource(ModuleIdent, FormIdent, AncestorIdent) : IPtr<IOTAFile>();
    }
    void FormCreated(const IPtr<IInterface>& FormEditor) override
    {
        if (files_) files_->FormCreated(FormEditor);
    }

private:
    // Must stay the first field: members are initialised in the order of their declaration, and
    // files_ and form_ are both derived from inner_.
    IPtr<IOTAModuleCreator> inner_;
    // Null when the inner creator has no files interface; the methods above then use their
    // defaults.
    IPtr<IOTAModuleCreatorFiles> files_;
    TPascalFormCreator* form_; // inner_ keeps it alive
    IPtr<IInterface> owner_;
    bool mainForm_;
};
} // namespace

IPtr<IOTAModuleCreator> OwnedModuleCreator(const IPtr<IOTAModuleCreator>& Creator, const IPtr<IInterface>& Owner,
                                           bool MainForm)
{
    // Null in, null out, so the wrapper can count on having an inner creator in all its forwarding
    // methods.
    if (!Creator) return {};
    return IPtr<IOTAModuleCreator>(
        static_cast<IOTAModuleCreatorFiles*>(new TOwnedModuleCreator(Creator, Owner, MainForm)));
}

// Creates the collected modules in the order of their entries, all owned by the given project. The
// flag of an entry becomes the main form flag. Entries without a module or a creator are skipped,
// and without a creation service nothing happens.
void CreateProjectModules(const TNewProjectModules& Modules, const IPtr<IInterface>& Project)
{
    const auto creation = kx::hostModuleCreation();
    if (!creation) return;
    for (const TNewProjectModules::Entry& e : Modules.Entries)
        if (const IPtr<IOTAModuleCreator> c = e.Module ? e.Module->GetCreator() : IPtr<IOTAModuleCreator>())
            creation->CreateModule(IPtr<IOTACreator>(OwnedModuleCreator(c, Project, e.Flag)));
}

// Only collects the form; CreateProjectModules makes the module later, when the project exists to
// own it.
void TNewPascalFormItem::CreateForm(bool Flag, TNewProjectModules& Module)
{
    IPtr<ISourceCreator> m = CreateFormModule(DefaultAncestor());
    if (m) Module.Entries.append({m, Flag});
}

IPtr<IOTAModuleCreator> TNewPascalFormItem::GetModuleCreator()
{
    IPtr<ISourceCreator> m = CreateFormModule(DefaultAncestor());
    return m ? m->GetCreator() : IPtr<IOTAModuleCreator>();
}

// ---- form frameworks --------------------------------------------------------------

namespace {
// The one place that builds the key. "Loom" and "Ornith" give "loom|ornith";
// PersonalityComponentCreators relies on the bar and on the lower case.
QString ohcFwKey(const QString& Framework, const QString& Personality)
{
    return (Framework + u'|' + Personality).toLower();
}
// Holds exceptions only: a framework counts as available until denyFramework names it, even if
// nobody registered it.
QSet<QString>& deniedFrameworks()
{
    static QSet<QString> s;
    return s;
}
struct FwCreator {
    QString key;
    IPtr<IFrameworkComponentCreator> creator;
    // The host's id for this entry, needed to forget the registration when the entry is removed
    // from this side.
    kx::RegistrationId reg = 0;
    // Identifies the entry for its undo step. The id above cannot do that, because it is known
    // only after the step has been handed over.
    quint64 tag = 0;
};
QList<FwCreator>& fwCreators()
{
    static QList<FwCreator> l;
    return l;
}
int& designerRegistrations()
{
    static int n = 0;
    return n;
}
} // namespace

bool IsFrameworkAvailable(const QString& Framework, const QString& Personality)
{
    return !deniedFrameworks().contains(ohcFwKey(Framework, Personality));
}

void AddLoomFramework(const QString& Personality)
{
    kx::registerFramework(QStringLiteral("Loom"), Personality, QStringLiteral("Loom"),
                          {QStringLiteral("Win32"), QStringLiteral("Win64")});
}

// Appends without looking for duplicates, so a creator can be registered under several frameworks
// or personalities, each time with its own tag and registration id.
void RegisterFrameworkComponentCreator(const QString& Framework, const QString& Personality,
                                       const IPtr<IFrameworkComponentCreator>& Creator)
{
    static quint64 lastTag = 0;
    const quint64 tag = ++lastTag;
    FwCreator e{ohcFwKey(Framework, Personality), Creator, 0, tag};
    // The lambda captures the tag by value and searches the list when it runs. A reference or an
    // index would go stale as soon as the list changes.
    e.reg = kx::recordRegistration(QStringLiteral("component creator"), Framework + u' ' + Personality, [tag] {
        fwCreators().removeIf([tag](const FwCreator& c) { return c.tag == tag; });
    });
    fwCreators().append(e);
}

// Removes the creator under every key it was registered for, comparing object identity.
void UnregisterFrameworkComponentCreator(const IPtr<IFrameworkComponentCreator>& Creator)
{
    QList<kx::RegistrationId> gone;
    fwCreators().removeIf([&](const FwCreator& c) {
        if (c.creator.get() != Creator.get()) return false;
        gone.append(c.reg);
        return true;
    });
    // Done after removeIf has finished, so no undo step can touch the list while it is being
    // filtered.
    for (kx::RegistrationId id : gone) kx::forgetRegistration(id);
}

// Returns the creators in order of registration. Denied frameworks are not left out here;
// PersonalityComponentCreators does that.
QList<IPtr<IFrameworkComponentCreator>> FrameworkComponentCreators(const QString& Framework, const QString& Personality)
{
    QList<IPtr<IFrameworkComponentCreator>> list;
    const QString key = ohcFwKey(Framework, Personality);
    for (const FwCreator& c : fwCreators())
        if (c.key == key) list.append(c.creator);
    return list;
}

QList<IPtr<IFrameworkComponentCreator>> PersonalityComponentCreators(const QString& Personality)
{
    QList<IPtr<IFrameworkComponentCreator>> list;
    // The leading bar makes the whole personality name match. With "|ornith", 7 characters, the
    // key "loom|ornith" of 11 leaves the first 4, "loom", as the framework to check.
    const QString suffix = (u'|' + Personality).toLower();
    for (const FwCreator& c : fwCreators())
        if (c.key.endsWith(suffix) && IsFrameworkAvailable(c.key.left(c.key.size() - suffix.size()), Personality))
            list.append(c.creator);
    return list;
}

// Only counts the calls, for loomFormDesignerRegistrations to report.
void LoomFormDesignerIDERegister() { ++designerRegistrations(); }

TWin32LoomComponentCreator::TWin32LoomComponentCreator(const QString& Ancestor, const QString& ClassName,
                                                       const QString& PalettePage, const QString& UnitFileName)
    : TPascalCreator(QStringLiteral("Unit"), UnitFileName, Ancestor), classAncestor_(Ancestor), className_(ClassName),
      page_(PalettePage)
{}

// Writes a complete unit with the component class and a Register procedure that puts it on the
// palette page. The form and ancestor arguments are ignored, since the ancestor was fixed in the
// constructor.
QString TWin32LoomComponentCreator::NewImplSource(const QString& ModuleIdent, const QString&, const QString&)
{
    const QString unit = ModuleIdent.isEmpty() ? ExtractModuleName(fileName_) : ModuleIdent;
    // The four values go in with one arg call, which replaces the markers in a single pass; a
    // percent sign inside a name is therefore not taken for a marker. The page stands between
    // Pascal quotes and so goes through PascalStringContent.
    return QStringLiteral(
               "unit %1;\n\ninterface\n\nuses\n  System.SysUtils, System.Classes, Loom.Controls;\n\ntype\n"
               "  %2 = class(%3)\n  private\n    { Private declarations }\n  protected\n    { Protected declarations "
               "}\n"
               "  public\n    { Public declarations }\n  published\n    { Published declarations }\n  end;\n\n"
               "procedure Register;\n\nimplementation\n\nprocedure Register;\nbegin\n  RegisterComponents('%4', "
               "[%2]);\nend;\n\nend.\n")
        .arg(unit, className_, classAncestor_, PascalStringContent(page_));
}

// Does nothing if the project has no build configurations or no base one, so the callers need not
// check for that.
static void ohcSetBaseOption(const IPtr<IOTAProject>& Project, const QString& Name, const QString& Value)
{
    auto configs = Supports<IProjectBuildConfigurations>(Project);
    if (configs && configs->BaseConfiguration()) configs->BaseConfiguration()->SetValue(Name, Value);
}

void AddInitialOrnithIcon(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    // completeBaseName cuts only the last extension: "My.App.oproj" gives "My.App_Icon.ico". Only
    // the option is set; no icon file is written.
    ohcSetBaseOption(Project, QStringLiteral("Icon_MainIcon"),
                     QFileInfo(Project->GetFileName()).completeBaseName() + QStringLiteral("_Icon.ico"));
}

void AddInitialOrnithIcns(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    ohcSetBaseOption(Project, QStringLiteral("Icns_MainIcns"),
                     QFileInfo(Project->GetFileName()).completeBaseName() + QStringLiteral("_Icns.icns"));
}

void AddOrnithUWPArtwork(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    ohcSetBaseOption(Project, QStringLiteral("UWP_Artwork"), QStringLiteral("$(KPX)/bin/Artwork/Windows/UWP"));
}

namespace hoststr {
const QString sPathArtworkiPhone = QStringLiteral("$(KPX)\\bin\\Artwork\\iOS\\iPhone");
const QString sPathArtworkiPad = QStringLiteral("$(KPX)\\bin\\Artwork\\iOS\\iPad");
const QString sPathAndroidArtwork = QStringLiteral("$(KPX)\\bin\\Artwork\\Android");
const QString sPathUWPArtwork = QStringLiteral("$(KPX)\\bin\\Artwork\\Windows\\UWP");
} // namespace hoststr

// Counts up from 1 until neither the unit nor the form name is open as a module or present on
// disk: with Unit1.pas taken, the result is Unit2.pas in the startup directory, as a full path.
// The name is not reserved, so two calls with nothing created in between return the same one.
QString MakeUniqueModuleName(const QString& Base, const QString& UnitExtension, const QString& FormExtension)
{
    const QDir dir(StartupDirectory());
    for (int i = 1;; ++i) {
        const QString stem = dir.filePath(Base + QString::number(i));
        const QString unit = stem + UnitExtension, form = stem + FormExtension;
        if (!FindDocModule(unit) && !QFileInfo::exists(unit) && !FindDocModule(form) && !QFileInfo::exists(form))
            return unit;
    }
}

QString CommonDocumentsFolder()
{
    const QString pub = ExpandRootMacro(QStringLiteral("$(PUBLIC)"));
    // A result that still starts with "$(" means the macro was not expanded. The caller then gets
    // an empty string rather than a path with a macro in it.
    return pub.isEmpty() || pub.startsWith(QLatin1String("$(")) ? QString()
                                                                : QDir::cleanPath(pub + QStringLiteral("/Documents"));
}

namespace kx {
// Returns the slot itself, so callers can set it. It starts empty, and calling an empty
// std::function throws, so test it first.
std::function<bool(int, int, int&)>& tilvoWizard()
{
    static std::function<bool(int, int, int&)> w;
    return w;
}

void denyFramework(const QString& Framework, const QString& Personality)
{
    deniedFrameworks().insert(ohcFwKey(Framework, Personality));
}
int loomFormDesignerRegistrations() { return designerRegistrations(); }
void resetFormFrameworks()
{
    deniedFrameworks().clear();
    // The ids live in the entries, so they must be forgotten before the list is cleared.
    for (const FwCreator& c : fwCreators()) kx::forgetRegistration(c.reg);
    fwCreators().clear();
    designerRegistrations() = 0;
    tilvoWizard() = {};
}
} // namespace kx
