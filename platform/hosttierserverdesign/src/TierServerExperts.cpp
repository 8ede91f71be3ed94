// The host's multi-tier server design (TierServerExperts.h).
#include "hosttierserverdesign/TierServerExperts.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/RegistrationHandles.h"
#include "rtl/Format.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <mutex>

namespace {

// Supplies the source templates, wizard page, recording project component and gallery registration
// behind the server project wizards. A run goes from RunServerProjectWizard into the UI module,
// whose server page edits the answers in place, then to a callback that passes them to a new
// TDSServerProject before CreateProject is called. The project's setters log their calls in Calls
// and publish a copy through lastCalls(), which lastServerProjectCalls hands out. gLock guards
// that copy and the list of wizard types. It is not recursive, so code that holds it must not call
// a function here that takes it.
std::mutex gLock;
// Use the reference only while holding gLock. The list keeps duplicates, so a type registered
// twice stays supported until both registrations are gone.
QList<int>& members()
{
    static QList<int> l;
    return l;
}
// Holds the log of whichever project published last, since each publication replaces the whole
// list. Use it under gLock.
QStringList& lastCalls()
{
    static QStringList l;
    return l;
}

// Templates of the host's, with the module, form and ancestor identifiers
// as %0:s, %1:s and %2:s.  The code blocks are written where the module's
// methods go.
const char* const kPascalUnit = "unit %0:s;\n"
                                "\n"
                                "interface\n"
                                "\n"
                                "uses\n"
                                "  Classes, Rezaveza.DSServer;\n"
                                "\n"
                                "type\n"
                                "  T%1:s = class(T%2:s)\n"
                                "  private\n"
                                "  public\n"
                                "%3:s"
                                "  end;\n"
                                "\n"
                                "implementation\n"
                                "\n"
                                "{$R *.ofm}\n"
                                "\n"
                                "end.\n";
// There is no %3:s slot here, so code blocks leave this text unchanged; for C++ they appear in the
// header.
const char* const kCppSource = "#include \"%0:s.h\"\n"
                               "\n"
                               "T%1:s *%1:s;\n"
                               "\n"
                               "T%1:s::T%1:s(TComponent* Owner)\n"
                               "    : T%2:s(Owner)\n"
                               "{\n"
                               "}\n";
// The class, constructor and variable declared here must stay in step with their definitions in
// kCppSource. For a module named Unit1 the include guard becomes Unit1H.
const char* const kCppHeader = "#ifndef %0:sH\n"
                               "#define %0:sH\n"
                               "\n"
                               "#include \"Rezaveza.DSServer.h\"\n"
                               "\n"
                               "class T%1:s : public T%2:s\n"
                               "{\n"
                               "public:\n"
                               "    explicit T%1:s(TComponent* Owner);\n"
                               "%3:s"
                               "};\n"
                               "\n"
                               "extern T%1:s *%1:s;\n"
                               "#endif\n";

} // namespace

// Collapses duplicates: members 3, 7, 7 give the set {3, 7}. The set is built before the guard is
// released, so the caller gets its own snapshot.
QSet<int> SupportedWizardTypes()
{
    std::lock_guard g(gLock);
    return QSet<int>(members().begin(), members().end());
}

namespace kx {

RegistrationHandle addSupportedWizardType(int member)
{
    // Shared between the copies of the remove function, so that a run through the handle is also
    // seen by the copy given to the registration record, and the other way round.
    struct State {
        RegistrationId id = 0;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    {
        std::lock_guard g(gLock);
        members().append(member);
    }
    // Taken away once, by the handle or by the loader, whichever comes first.
    auto remove = [member, state] {
        {
            // The test and the setting of done happen under one lock, so two racing removals
            // cannot both take an entry out of the list.
            std::lock_guard g(gLock);
            if (state->done) return;
            state->done = true;
            // Takes out a single occurrence. With 7 registered twice, releasing one handle leaves
            // the other 7 in place.
            members().removeOne(member);
        }
        // Called after gLock is released, so the registration code never runs with this file's
        // lock held. A second removal has already returned above and does not get here.
        forgetRegistration(state->id);
    };
    // The id is known only after the record is made, which is why remove reads it through the
    // shared state instead of capturing its value.
    state->id = recordRegistration(QStringLiteral("server wizard type"), QString::number(member), remove);
    return RegistrationHandle(remove);
}

QStringList lastServerProjectCalls()
{
    std::lock_guard g(gLock);
    return lastCalls();
}

} // namespace kx

// Fills just the %3:s slot. The slots %0:s to %2:s stay in the result for a later format call with
// the module, form and ancestor names.
QString GetSourceTemplate(int index, const QStringList& codeBlocks, const TSourceFlags& flags,
                          const QString& personality)
{
    QString blocks;
    // Each block becomes one indented line: "procedure A;" turns into four spaces, the text and a
    // line break. The sample method is added afterwards, so it follows the caller's blocks.
    for (const QString& b : codeBlocks) blocks += QStringLiteral("    ") + b + QLatin1Char('\n');
    if (flags.contains(sfSampleMethods))
        blocks += personality == QLatin1String("Corvane.Personality")
                      ? QStringLiteral("    String EchoString(const String& Value);\n")
                      : QStringLiteral("    function EchoString(Value: string): string;\n");
    // Blocks are data: "%" in them must not reach the format.
    blocks.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool cpp = personality == QLatin1String("Corvane.Personality");
    // Index 1 selects the header before the personality is considered; for other indexes the
    // personality decides between the C++ source and the Pascal unit.
    const char* text = index == 1 ? kCppHeader : cpp ? kCppSource : kPascalUnit;
    return QString::fromLatin1(text).replace(QStringLiteral("%3:s"), blocks);
}

// Answers the active project as the owner of the new module, or null when the module services are
// missing or no project is active.
IPtr<IInterface> TModuleCreator::GetOwner()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    return IPtr<IInterface>(modules ? modules->GetActiveProject().get() : nullptr);
}

// Takes the text from NewImplFile, so a creator needs to build its file in one place only. Without
// a file the source is empty.
QString TModuleCreator::NewImplSource(const QString& m, const QString& f, const QString& a)
{
    const IPtr<IOTAFile> file = NewImplFile(m, f, a);
    return file ? file->GetSource() : QString();
}

// ---- the server page -------------------------------------------------------------------------

namespace {

// Edits the answers held by the UI module, which it points to but does not own. Its fields are
// looked up by object name, so a name set in the constructor must match the one used in
// ReadAnswers and WriteAnswers.
class TDSServerFrame : public TExpertsFrame {
public:
    TDSServerFrame(IWizard* wizard, QWidget* parent, TDSServerExpertsUIModule* module)
        : TExpertsFrame(wizard, parent, module, QStringLiteral("Server features")), ds_(module)
    {
        auto* form = new QFormLayout(this);
        for (const auto& [name, label] :
             {std::pair{"edHTTPSPort", "HTTP&S port:"}, std::pair{"edTCPPort", "&TCP/IP port:"},
              std::pair{"edFeatures", "&Features:"}, std::pair{"edLocation", "Project &location:"}}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(name));
            // The form layout makes the field the buddy of its label, so the letter after "&"
            // becomes its shortcut: S for the HTTPS port, T for the TCP/IP port.
            form->addRow(QString::fromLatin1(label), e);
        }
        auto* cls = new QComboBox(this);
        cls->setObjectName(QStringLiteral("cmbClassName"));
        cls->addItems({QStringLiteral("TComponent"), QStringLiteral("TDataModule"), QStringLiteral("TDSServerModule")});
        form->addRow(QStringLiteral("Server method &class:"), cls);
    }
    void ReadAnswers() override
    {
        edit("edHTTPSPort")->setText(QString::number(ds_->HTTPSPort));
        edit("edTCPPort")->setText(QString::number(ds_->TCPPort));
        edit("edFeatures")->setText(ds_->ServerFeatures.join(QStringLiteral(", ")));
        edit("edLocation")->setText(ds_->ProjectLocation);
        // The combo box is not editable, so a class name outside its three items leaves the
        // current selection as it was.
        findChild<QComboBox*>(QStringLiteral("cmbClassName"))->setCurrentText(ds_->SelectedClassName);
    }
    // Checks both ports before it stores anything. On a false answer the module keeps all its
    // earlier values, even if one of the two ports was valid.
    bool WriteAnswers() override
    {
        int https = 0, tcp = 0;
        if (!port(edit("edHTTPSPort")->text(), https) || !port(edit("edTCPPort")->text(), tcp)) return false;
        ds_->HTTPSPort = https;
        ds_->TCPPort = tcp;
        QStringList features;
        for (const QString& f : edit("edFeatures")->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty()) features << f.trimmed();
        ds_->ServerFeatures = features;
        ds_->ProjectLocation = edit("edLocation")->text().trimmed();
        ds_->SelectedClassName = findChild<QComboBox*>(QStringLiteral("cmbClassName"))->currentText();
        return true;
    }

private:
    QLineEdit* edit(const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Accepts 1 to 65535 after trimming; "0", "65536", "abc" and empty text fail. The value is
    // written on failure too, so callers pass a local variable and use it only after a true
    // answer.
    static bool port(const QString& text, int& value)
    {
        bool ok = false;
        value = text.trimmed().toInt(&ok);
        return ok && value >= 1 && value <= 65535;
    }
    TDSServerExpertsUIModule* ds_;
};

} // namespace

void TDSServerExpertsUIModule::DataModuleCreate()
{
    // Read before the base call, so pages added during that call do not hide a first run. Later
    // runs find pages present and do not add the server page again.
    const bool first = PageCount() == 0;
    TInetExpertsUIModule::DataModuleCreate();
    if (!first) return;
    // The factory captures this module, so it must not be called after the module is gone.
    AddPage(sServerPageId, [this](IWizard* w, QWidget* parent) { return new TDSServerFrame(w, parent, this); });
    EnablePages();
}

void TDSServerExpertsUIModule::EnablePages()
{
    TInetExpertsUIModule::EnablePages();
    // Comes after the base call, so the server page ends up enabled whatever the base chose.
    EnablePage(sServerPageId, true);
}

// ---- the project component ------------------------------------------------------------------

namespace {
QString yesNo(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
} // namespace

// Works only where a Calls list is in scope, and must not be used with gLock held. It publishes
// the full log, not just the new entry. The do/while makes it one statement and ends the lock's
// scope.
#define KX_RECORD(text)                                                                                                \
    do {                                                                                                               \
        Calls << (text);                                                                                               \
        std::lock_guard g(gLock);                                                                                      \
        lastCalls() = Calls;                                                                                           \
    } while (0)

void TDSServerProject::SetPlatformTypes(const QStringList& v)
{
    PlatformTypes = v;
    KX_RECORD(QStringLiteral("PlatformTypes ") + v.join(QLatin1Char(',')));
}
void TDSServerProject::SetFrameworkType(const QString& v)
{
    FrameworkType = v;
    KX_RECORD(QStringLiteral("FrameworkType ") + v);
}
void TDSServerProject::SetPersonality(const QString& v)
{
    Personality = v;
    KX_RECORD(QStringLiteral("Personality ") + v);
}
void TDSServerProject::SetProjectType(TInetProjectType v)
{
    ProjectType = v;
    KX_RECORD(QStringLiteral("ProjectType ") + InetProjectTypeName(v));
}
void TDSServerProject::SetHTTPPort(int v)
{
    HTTPPort = v;
    KX_RECORD(QStringLiteral("HTTPPort %1").arg(v));
}
// Only logs the value and sets no field here; the setters for the TCP/IP port, features, class
// name and web module answer do the same.
void TDSServerProject::SetHTTPSPort(int v) { KX_RECORD(QStringLiteral("HTTPSPort %1").arg(v)); }
void TDSServerProject::SetHTTPS(bool v)
{
    HTTPS = v;
    KX_RECORD(QStringLiteral("HTTPS ") + yesNo(v));
}
void TDSServerProject::SetTCPIPPort(int v) { KX_RECORD(QStringLiteral("TCPIPPort %1").arg(v)); }
void TDSServerProject::SetServerFeatures(const QStringList& v)
{
    KX_RECORD(QStringLiteral("ServerFeatures ") + v.join(QLatin1Char(',')));
}
void TDSServerProject::SetSelectedClassName(const QString& v) { KX_RECORD(QStringLiteral("SelectedClassName ") + v); }
void TDSServerProject::SetCertFileInfo(const TCertFileInfo& v)
{
    CertFileInfo = v;
    // Passing the three paths in one arg call replaces the markers together, so a "%2" inside a
    // path is not expanded again.
    KX_RECORD(QStringLiteral("CertFileInfo %1;%2;%3").arg(v.CertFile, v.KeyFile, v.RootCertFile));
}
void TDSServerProject::SetProjectLocation(const QString& v)
{
    ProjectLocation = v;
    KX_RECORD(QStringLiteral("ProjectLocation ") + v);
}
void TDSServerProject::SetWebModuleAnswer(const QString& v) { KX_RECORD(QStringLiteral("WebModuleAnswer ") + v); }
void TDSServerProject::SetApacheInfo(const TApacheInfo& v)
{
    ApacheInfo = v;
    KX_RECORD(QStringLiteral("ApacheInfo %1;%2").arg(v.ModuleName, v.HandlerName));
}

IPtr<IOTAProject> TDSServerProject::CreateProject(const QString& personality)
{
    IPtr<IOTAProject> project = TInetExpertsCreatorsModule::CreateProject(personality);
    // Locked only after the base has finished, so project creation runs without gLock. Copying
    // again also publishes entries the base may have added to Calls.
    std::lock_guard g(gLock);
    lastCalls() = Calls;
    return project;
}

#undef KX_RECORD

void RunServerProjectWizard(TDSServerExpertsUIModule& ui, const QString& personality,
                            const std::function<void(TDSServerExpertsUIModule& ui, TDSServerProject& project)>& pass)
{
    ui.Personality = personality;
    ui.ShowPlatformsPage(true);
    // The callback captures by reference, so Execute has to run it before returning. The answers
    // must be passed to the project before CreateProject, which works from them.
    ui.Execute([&] {
        TDSServerExpertsCreatorsModule creators;
        pass(ui, *creators.ProjectComponent);
        creators.ProjectComponent->CreateProject(personality);
    });
}

TDSServerExpertsCreatorsModule::TDSServerExpertsCreatorsModule(TComponent* owner)
    : TComponent(owner), ProjectComponent(new TDSServerProject(this))
{}

// A personality other than the C++ one falls through to the Pascal category.
QString NewCategoryId(const QString& personality)
{
    return personality == QLatin1String("Corvane.Personality") ? QStringLiteral("Kestrix.Corvane.New")
                                                               : QStringLiteral("Kestrix.Ornith.New");
}

QString RezaVezaCategoryId(const QString& personality)
{
    return personality == QLatin1String("Corvane.Personality") ? QStringLiteral("Kestrix.Corvane.RezaVeza")
                                                               : QStringLiteral("Kestrix.Ornith.RezaVeza");
}

namespace kx {

RegistrationHandle addServerProjectWizard(const QString& personality, const QString& id, const QString& name,
                                          const QString& comment, const QString& icon, std::function<void()> execute)
{
    // Collects the registrations so that one handle can undo them together.
    auto list = std::make_shared<RegistrationList>();
    const bool cpp = personality == QLatin1String("Corvane.Personality");
    // Filled by the first addGalleryCategory call and used as the parent in the second. This
    // relies on C++17 evaluating the operands of << from left to right; reordering the chain would
    // pass a null parent.
    IPtr<IOTAGalleryCategory> newCategory;
    *list << addGalleryCategory(nullptr, NewCategoryId(personality), cpp ? sNewCppProjects : sNewPascalProjects,
                                &newCategory)
          << addGalleryCategory(newCategory, RezaVezaCategoryId(personality), sRezaVezaServerCategory);
    TExpertsRepositoryProjectWizardWithProc::Info info;
    info.Personality = personality;
    info.Comment = comment;
    info.Name = name;
    info.IDString = id;
    // Must be the id of the nested category registered above, so that the wizard is listed there.
    info.GalleryCategory = RezaVezaCategoryId(personality);
    info.Author = QStringLiteral("Vantrel");
    info.Execute = std::move(execute);
    info.LoadIcon = [icon] { return icon; };
    info.Platforms = QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")};
    *list << addWizard(IPtr<IOTAWizard>(
        static_cast<IOTAProjectWizard*>(new TExpertsRepositoryProjectWizardWithProc(std::move(info)))));
    // The handle's function shares ownership of the list, which keeps it alive after this function
    // returns.
    return RegistrationHandle([list] { list->reset(); });
}

} // namespace kx
