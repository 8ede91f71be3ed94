// The web file kinds of the New gallery and the project manager's page
// node (HTMLMarkupCreators.h).
#include "webpagedesigner/HTMLMarkupCreators.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerIntf.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

// Named: the package's sources are compiled together.
namespace markup_creators {

// Creates web files from templates and gives HTML pages their nodes in the project manager. A
// gallery item chooses a file name and a creator; createSourceModule queries that creator, whose
// text comes from the template filter, and opens the module. On the project side the tools name
// the extensions they serve, and a page node's menu opens the markup view, the designer view or a
// browser. The filter, tools and registration handles live in one shared state, which the register
// functions and the first template fill and finalization empties.
const QString sUTF8FileFilter = QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8");
const QString sWebFilesFilter =
    QStringLiteral("Web Files (*.html;*.htm;*.css;*.js;*.xml;*.xslt)|*.html;*.htm;*.js;*.css;*.xml;*.xslt");

// The template filter, made on first use with the template folder of that
// moment, and the registrations the unit holds until it is finalized.
struct TCreatorsState {
    // Null until the first template is read. A filter that is set also means that TemplateFolder
    // was looked up, so the two have to be cleared together.
    IPtr<IExpertFilter> Filter;
    QString TemplateFolder;
    // Held apart from their registrations, so that unregistering and registering again reuses the
    // same tool objects.
    IPtr<IItemContainerCreator> HTMLTool, WebFilesTool;
    kx::RegistrationHandle HTMLToolRegistration, WebFilesToolRegistration;
    // Kept in order of registration, categories before items, so that removal from the back takes
    // the items first.
    std::vector<kx::RegistrationHandle> Gallery;
};
TCreatorsState& creatorsState()
{
    static TCreatorsState s;
    return s;
}

// Null when the module services, the project group or an active project is missing; callers have
// to allow for that.
IPtr<IOTAProject> activeProject()
{
    const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : nullptr;
    return group ? group->GetActiveProject() : nullptr;
}

// Either lookup is enough. This catches modules that are open but have no file on disk yet, which
// a check of the disk alone would miss.
bool moduleOpen(const QString& FileName) { return FindDocModule(FileName) || kx::findModule(FileName); }

// The host's creation of a source module from a creator: its queries in the
// host's order, the file joins the owner project, and the module opens in
// the editor with the creator's text.
IPtr<TDocumentModule> createSourceModule(const IPtr<TMarkupSourceCreator>& Creator)
{
    Creator->GetCreatorType();
    Creator->GetExisting();
    Creator->GetFileSystem();
    const IPtr<IInterface> owner = Creator->GetOwner();
    Creator->GetUnnamed();
    const QString file = Creator->GetImplFileName();
    const bool show = Creator->GetShowSource();
    // Only the last extension is cut off: "style.min.css" is passed as "style.min".
    const IPtr<IOTAFile> source = Creator->NewImplFile(QFileInfo(file).completeBaseName(), {}, {});
    const QString text = source ? source->GetSource() : QString();
    // Only a TConfigurableProject takes the file. With another kind of owner the file joins no
    // project here, and the module is created all the same.
    if (auto* project = dynamic_cast<TConfigurableProject*>(Supports<IOTAProject>(owner).get())) project->AddFile(file);
    const IPtr<TDocumentModule> module =
        kx::createModule(file, text, IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(Creator.get())));
    // The host shows the source of a creator that asks for it.
    if (module && show) kx::showModule(file);
    return module;
}

// One command of a page node's menu.
class TPageCommand : public TIDEProjectManagerMenuObject {
public:
    TPageCommand(const QString& Caption, int Position, std::function<void()> Action, bool Enabled = true)
        : TIDEProjectManagerMenuObject(Caption, QStringLiteral("HTML"), Position, false, Enabled),
          FAction(std::move(Action))
    {}
    // The containers passed in are ignored: the action already holds the file name it was built
    // with.
    void Execute(const QList<IPtr<IModelContainer>>&) override
    {
        // Separators are made with a null action, and calling an empty std::function would throw.
        if (FAction) FAction();
    }

private:
    std::function<void()> FAction;
};

std::shared_ptr<TIDEProjectManagerMenuObject> separator(int Position)
{
    return std::make_shared<TPageCommand>(QStringLiteral("-"), Position, nullptr);
}

// Opens the file and shows the view of that identifier (the code view for
// an empty one).
void showView(const QString& FileName, const QString& ViewIdentifier)
{
    const IPtr<TDocumentModule> module = kx::showModule(FileName);
    kx::TEditorViewTabs* tabs = kx::showModuleViews(module.get());
    if (!tabs) return;
    // Index 0 serves as the code view. A negative index from TabOf leaves the module on the view
    // it already shows.
    const int tab = ViewIdentifier.isEmpty() ? 0 : tabs->TabOf(ViewIdentifier);
    if (tab >= 0) tabs->ShowView(tab);
}

// Compares what follows the last dot, in any case: "a.b.HTML" is a page, "a.xhtml" is not.
bool isPageFile(const QString& FileName)
{
    const QString ext = QFileInfo(FileName).suffix();
    return ext.compare(u"htm", Qt::CaseInsensitive) == 0 || ext.compare(u"html", Qt::CaseInsensitive) == 0;
}

} // namespace markup_creators

using namespace markup_creators;

// ---- source creators ------------------------------------------------------------------

IPtr<IOTAFile> TMarkupSourceCreator::Source()
{
    // The template folder is read only together with the making of the filter; later calls reuse
    // the stored path, even if the host's template directory has changed since.
    TCreatorsState& s = creatorsState();
    if (!s.Filter) {
        s.Filter = CoExpertFilter::Create();
        const IPtr<IOTAServices> services = Supports<IOTAServices>(KestrixIDEServices());
        s.TemplateFolder = services ? services->GetTemplateDirectory() : QString();
    } else {
        // The filter outlives the call and serves the next creator too, so it is reset before that
        // creator sets its own variables.
        s.Filter->Reset();
    }
    SetVariables(*s.Filter);
    QString folder = s.TemplateFolder;
    // Adds a slash only where one is needed: "/opt/t" and "/opt/t/" both lead to "/opt/t/Markup/".
    // An empty folder stays without one and gives the relative "Markup/" rather than a path at the
    // root.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    folder += QStringLiteral("Markup/");
    return IPtr<IOTAFile>(new TStringFile(s.Filter->FilterTemplate(folder, TemplateFile()), FFileName));
}

// Source calls this before it filters the template, so both values are in place when the text is
// made.
void THTMLPageSourceCreator::SetVariables(IExpertFilter& Filter)
{
    Filter.SetVariable(QStringLiteral("ProductName"), CoreProductName);
    Filter.SetVariable(QStringLiteral("ProductVersion"), sHostProductVersion);
}

// ---- gallery items --------------------------------------------------------------------

QString NewMarkupFileName(const QString& Pattern)
{
    QString folder;
    if (const IPtr<IOTAProject> project = activeProject()) folder = QFileInfo(project->GetFileName()).absolutePath();
    else folder = StartupDirectory();
    const QDir dir(folder);
    // Counts up to the first name that is neither on disk nor open: with Untitled1.html saved and
    // Untitled2.html open but unsaved, the result is Untitled3.html. The pattern has to contain
    // "%d", since otherwise each round tests the same name and a taken one would never let the
    // loop end. The name is not reserved.
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(QString(Pattern).replace(QStringLiteral("%d"), QString::number(n)));
        if (!QFileInfo::exists(candidate) && !moduleOpen(candidate)) return candidate;
    }
}

void TMarkupTemplateItem::Selected()
{
    const IPtr<IOTAProject> active = activeProject();
    FDocModule = Supports<IOTADocumentModule>(active);
    // The page belongs to the current document module's project.
    IPtr<IInterface> project;
    // A document module that is itself a project becomes the owner; otherwise the active project
    // does. Without a document module the owner stays null.
    if (FDocModule)
        project = Supports<IOTAProject>(FDocModule) ? IPtr<IInterface>(Supports<IOTAProject>(FDocModule).get())
                                                    : IPtr<IInterface>(active.get());
    createSourceModule(GetCreator(FileName(), project));
}

IPtr<TMarkupSourceCreator> TNewHTMLPage::GetCreator(const QString& FileName, const IPtr<IInterface>& Project)
{
    return IPtr<TMarkupSourceCreator>(new THTMLPageSourceCreator(FileName, Project));
}

IPtr<TMarkupSourceCreator> TNewXHTMLPage::GetCreator(const QString& FileName, const IPtr<IInterface>& Project)
{
    return IPtr<TMarkupSourceCreator>(new TXHTMLPageSourceCreator(FileName, Project));
}

// Passes the active project, or null, straight to the creator. With an Extension() of ".css" the
// first free name is Untitled1.css, Untitled2.css and so on. Prepare runs after the module is
// created and before it is shown, so a file filter is set by the time the editor displays it.
void TNewSimpleMarkupPage::Selected()
{
    const IPtr<IOTAProject> active = activeProject();
    const IPtr<TDocumentModule> module = createSourceModule(
        GetCreator(NewMarkupFileName(QStringLiteral("Untitled%d") + Extension()), IPtr<IInterface>(active.get())));
    if (!module) return;
    Prepare(*module);
    kx::showModule(module->FileName());
    kx::showEditorDefaultView(module.get());
}

void TNewUTF8MarkupPage::Prepare(TDocumentModule& Module)
{
    // Without the host's filter the module keeps the host's default.
    if (const QString filter = kx::FindFileFilter(sUTF8FileFilter); !filter.isEmpty()) Module.SetFileFilter(filter);
}

// ---- the page node --------------------------------------------------------------------

int THTMLContainer::GetImageIndex()
{
    // The image from the designer's list is used only for a page that is neither on disk nor open.
    if (QFileInfo::exists(FileName()) || moduleOpen(FileName())) return -1;
    return HTMLDesignerCommands()->ImageOffset() + 3;
}

int THTMLContainer::GetAdditionalImageIndex() { return HTMLDesignerCommands()->ImageOffset() + 2; }

// Extends the base class's commands. The actions capture the file name and the browser interface
// by value and not the node, so a command does not depend on this container still existing.
QList<std::shared_ptr<TIDEProjectManagerMenuObject>> THTMLContainer::GetMenuCommands()
{
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> l = TStdFileContainer::GetMenuCommands();
    const QString file = FileName();
    // Each added entry takes the next position: separator 100, markup 101, designer 102, second
    // separator 103, browser 104, browse with 105. If the browser command is not offered, browse
    // with moves up to 104.
    int position = 100;
    l << separator(position++);
    l << std::make_shared<TPageCommand>(QStringLiteral("Show &Markup"), position++,
                                        [file] { showView(file, QString()); });
    l << std::make_shared<TPageCommand>(QStringLiteral("Show &Designer"), position++,
                                        [file] { showView(file, sHTMLDesignerViewIdentifier); });
    const IPtr<IViewInBrowserProject> browser = Supports<IViewInBrowserProject>(Project());
    // A project without browser support ends the menu here, so no separator is left hanging at its
    // end.
    if (!browser) return l;
    l << separator(position++);
    // The return value decides whether the command appears at all; busy only decides whether it is
    // enabled.
    bool busy = false;
    if (browser->CanViewInBrowser(file, busy))
        l << std::make_shared<TPageCommand>(
            QStringLiteral("View in &Browser"), position++, [browser, file] { browser->ViewInBrowser(file); }, !busy);
    // The variable is shared by both queries, so the first answer must not carry over into the
    // second.
    busy = false;
    if (browser->CanViewWith(file, busy))
        l << std::make_shared<TPageCommand>(
            QStringLiteral("Browse With..."), position++, [browser, file] { browser->ViewWith(file); }, !busy);
    return l;
}

// Opening as the welcome page is tried first. The result is true on every path, even for an empty
// file name, where nothing is opened.
bool THTMLContainer::OpenItem()
{
    if (OpenAsWelcomePage(FileName(), Project())) return true;
    if (FileName().isEmpty()) return true;
    showView(FileName(), QString());
    return true;
}

bool THTMLTool::CanHandle(const QString& fileName) { return isPageFile(fileName); }

void THTMLTool::DefaultFor(QStringList& extensions) { extensions << QStringLiteral(".htm") << QStringLiteral(".html"); }

std::unique_ptr<TCustomFileEntry> THTMLTool::CreateFileEntry(const QString& fileName, const IPtr<IInterface>&)
{
    return std::make_unique<TCustomFileEntry>(fileName, GetContainerId(), QString());
}

IPtr<IModelContainer> THTMLTool::CreateContainer(const QString& fileName, const QString& path,
                                                 const IPtr<IInterface>& project, const IPtr<IModelContainer>& parent,
                                                 const QString& location)
{
    // Nodes are made only for calls with an empty path.
    if (!path.isEmpty()) return {};
    // Only a file the project holds gets a node.
    const IPtr<IOTAProjectModules> modules = Supports<IOTAProjectModules>(project);
    if (!modules) return {};
    // Both names are made absolute and compared without regard to case, so "Pages/A.html" and
    // "pages/a.html" match. Qt resolves a relative name against the current directory. The node
    // keeps the file name as it was passed in, not the project's spelling.
    const QString wanted = QFileInfo(fileName).absoluteFilePath();
    for (int i = 0; i < modules->GetModuleCount(); ++i)
        if (QFileInfo(modules->GetModuleInfo(i).FileName).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) == 0)
            return IPtr<IModelContainer>(new THTMLContainer(fileName, parent, project, location));
    return {};
}

void THTMLTool::Open(const IPtr<IModelContainer>& container)
{
    // A container of another type, or a null one, is ignored.
    if (auto* page = dynamic_cast<THTMLContainer*>(container.get())) page->OpenItem();
}

// The page extensions .htm and .html are absent here because THTMLTool claims them.
void TWebFilesTool::DefaultFor(QStringList& extensions)
{
    for (const char* e : {".css", ".js", ".xslt", ".xml", ".wml", ".xsd"}) extensions << QString::fromLatin1(e);
}

QString TWebFilesTool::GetFilters() { return sWebFilesFilter; }

// ---- registration ---------------------------------------------------------------------

void RegisterMarkupGalleryItems()
{
    // There is no check for earlier registrations, so a second call before finalization would add
    // the categories and items again.
    TCreatorsState& s = creatorsState();
    IPtr<IOTAGalleryCategory> other, web;
    s.Gallery.push_back(
        kx::addGalleryCategory(nullptr, QStringLiteral("Kestrix.Sextant.Other"), QStringLiteral("Other"), &other));
    // Needs the category returned by the call above as its parent, so the two calls cannot change
    // places.
    s.Gallery.push_back(
        kx::addGalleryCategory(other, QStringLiteral("Kestrix.Markup.New"), QStringLiteral("Web"), &web));
    struct Item {
        const char* cls;
        const char* caption;
        const char* icon;
        const char* id;
        TGalleryItemFactory factory;
    };
    const std::vector<Item> items{
        {"TNewHTMLPage", "HTML Page", "NewHTMLPage", "NewHTMLPage", [] { return std::make_unique<TNewHTMLPage>(); }},
        {"TNewStyleSheet", "CSS Stylesheet", "NewCSS", "StyleSheet", [] { return std::make_unique<TNewStyleSheet>(); }},
        {"TNewXML", "XML File", "NewXML", "XMLPage", [] { return std::make_unique<TNewXML>(); }},
        {"TNewSchema", "XML Schema", "NewSchema", "XMLSchema", [] { return std::make_unique<TNewSchema>(); }},
        {"TNewXSLT", "XSLT", "NewXSLT", "XSLT", [] { return std::make_unique<TNewXSLT>(); }},
        {"TNewJavaScript", "JavaScript", "NewJS", "JavaScript", [] { return std::make_unique<TNewJavaScript>(); }},
        {"TNewXSL", "XSL Stylesheet", "NewXSL", "XSLStylesheet", [] { return std::make_unique<TNewXSL>(); }},
        {"TNewWML", "WML Document", "NewWML", "NewWML", [] { return std::make_unique<TNewWML>(); }},
    };
    // The host's operation set {1}, the same for every item.
    const TGalleryItemOperations operations = 1u << gioOpen;
    // Each handle has to be stored, since giving it up is how finalization withdraws the item.
    for (const Item& i : items)
        s.Gallery.push_back(kx::addNewHandler(QString::fromLatin1(i.id), QString::fromLatin1(i.cls), i.factory, {web},
                                              QString::fromLatin1(i.icon), QString::fromLatin1(i.caption), operations,
                                              QString()));
}

// Each step tests its own field, so a repeated call changes nothing, and a call after
// UnRegisterMarkupContainers renews only the two registrations.
void RegisterMarkupContainers()
{
    TCreatorsState& s = creatorsState();
    if (!s.HTMLTool) s.HTMLTool = IPtr<IItemContainerCreator>(new THTMLTool);
    if (!s.WebFilesTool) s.WebFilesTool = IPtr<IItemContainerCreator>(new TWebFilesTool);
    if (!s.HTMLToolRegistration) s.HTMLToolRegistration = kx::addItemContainerCreator(s.HTMLTool);
    if (!s.WebFilesToolRegistration) s.WebFilesToolRegistration = kx::addItemContainerCreator(s.WebFilesTool);
}

// Drops only the two container registrations; the tools, the gallery entries and the filter stay
// until finalization.
void UnRegisterMarkupContainers()
{
    TCreatorsState& s = creatorsState();
    s.HTMLToolRegistration.reset();
    s.WebFilesToolRegistration.reset();
}

namespace HTMLMarkupCreators {

// Registrations are given up before the tools they refer to. The gallery is emptied one by one
// from the back because clearing a vector promises no order of destruction.
void finalization()
{
    TCreatorsState& s = creatorsState();
    s.HTMLToolRegistration.reset();
    s.WebFilesToolRegistration.reset();
    // Items first, then the categories they stand in.
    while (!s.Gallery.empty()) s.Gallery.pop_back();
    s.HTMLTool = nullptr;
    s.WebFilesTool = nullptr;
    // With the filter gone, a later template would make a new one and look up the template folder
    // again.
    s.Filter = nullptr;
    s.TemplateFolder.clear();
}

} // namespace HTMLMarkupCreators
