// The web file kinds of the New gallery: the categories and the eight items
// in order, the new file's name in the project's folder or the start-up
// folder, the creators' answers and contents from the shipped templates,
// the UTF-8 filter of the XML kinds, a missing template, and the project
// manager's page node with its images, menu and opening.
#include "webpagedesigner/HTMLMarkupCreators.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Named: the tests of the package are compiled together.
namespace creators_test {

// Creates web files through the New gallery and page nodes through the project manager's
// containers, then checks the resulting modules, files and menus. The usual path is to register
// the items, create one by its id, execute it and look at the module that became current. Gallery,
// modules, projects and environment variables are shared by the whole process, so the fixture
// resets the first three around its tests and ScopedEnv restores the variables. Folders are
// temporary, while template contents are compared with the files in the source tree.
const QString kTemplates = QStringLiteral(WEBPAGEDESIGNER_SOURCE_DIR "/ObjRepos/Templates");

// An environment variable set for the test's life.
class ScopedEnv {
public:
    // Keeps the Name pointer without copying the text, so it has to outlive the object; the
    // callers pass literals. The old state is captured in the initializers, before the body
    // overwrites the variable.
    ScopedEnv(const char* Name, const QString& Value)
        : name_(Name), had_(qEnvironmentVariableIsSet(Name)), old_(qgetenv(Name))
    {
        qputenv(Name, Value.toUtf8());
    }
    ~ScopedEnv()
    {
        // An unset variable and an empty one both read as an empty array, so had_ decides between
        // removing the variable and writing the old value back.
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    // An unreadable file and an empty one give the same answer, so a caller that compares contents
    // should first check that there are some.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& Path, const QByteArray& Data)
{
    QFile f(Path);
    // A fatal assertion leaves this helper, not the test that called it, so the test carries on
    // without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

class MarkupCreatorsTest : public ::testing::Test {
protected:
    void SetUp() override { kx::resetGallery(); }
    void TearDown() override
    {
        // Runs after each test, including those that finalized already or registered nothing, so
        // finalization has to tolerate repeated calls.
        HTMLMarkupCreators::finalization();
        kx::closeAllModules();
        kx::closeAllProjects();
        kx::clearOpenDocModules();
        kx::resetGallery();
    }
    // A project in the temporary folder, open and active.
    IPtr<IOTAProject> openProject()
    {
        // Names the project file without writing it: the missing template test expects this folder
        // to hold no files while the project is open.
        IPtr<IOTAProject> p = kx::newProject(dir.filePath(QStringLiteral("Site.kproj")));
        kx::openProject(p);
        return p;
    }
    // Runs the gallery item and answers the module it made (the current one).
    IPtr<TDocumentModule> run(const QString& Id)
    {
        std::unique_ptr<TGalleryItem> item = CreateNewItem(Id);
        EXPECT_TRUE(item) << Id.toStdString();
        // A fatal assertion cannot be used in a function that returns a value, so a missing item
        // is reported above and answered with a null module.
        if (!item) return {};
        item->Execute();
        // Relies on Execute making the new module current. An item that opened nothing would hand
        // back whatever module was current before.
        return kx::currentModule();
    }

    QTemporaryDir dir, startup;
    ScopedEnv templates{"KPX_TEMPLATE_DIR", kTemplates};
    // Reads startup.path() while the fixture is being built, so the folders must be declared
    // first. On destruction the variables are restored before the folders are removed.
    ScopedEnv startupDir{"KPX_STARTUP_DIR", startup.path()};
};

TEST_F(MarkupCreatorsTest, OtherHoldsWebWithTheEightItemsInOrderUntilTheUnitIsFinalized)
{
    RegisterMarkupGalleryItems();
    const IPtr<IOTAGalleryCategory> web = GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Markup.New"));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->GetDisplayName(), "Web");
    ASSERT_TRUE(web->GetParent());
    EXPECT_EQ(web->GetParent()->GetIDString(), "Kestrix.Sextant.Other");
    EXPECT_EQ(web->GetParent()->GetDisplayName(), "Other");
    EXPECT_FALSE(web->GetParent()->GetParent());

    const QStringList expected{
        "NewHTMLPage|TNewHTMLPage|HTML Page|NewHTMLPage",
        "StyleSheet|TNewStyleSheet|CSS Stylesheet|NewCSS",
        "XMLPage|TNewXML|XML File|NewXML",
        "XMLSchema|TNewSchema|XML Schema|NewSchema",
        "XSLT|TNewXSLT|XSLT|NewXSLT",
        "JavaScript|TNewJavaScript|JavaScript|NewJS",
        "XSLStylesheet|TNewXSL|XSL Stylesheet|NewXSL",
        "NewWML|TNewWML|WML Document|NewWML",
    };
    QStringList items;
    // Each item is flattened to id, class, caption and icon, so a single list comparison covers
    // the fields, the order and the number of items.
    for (const TNewItemInfo& i : RegisteredNewItems()) {
        EXPECT_EQ(i.categories, QStringList{"Kestrix.Markup.New"});
        EXPECT_TRUE(i.usesOperations);
        // A bit set in which bit n stands for operation n: operation 1 alone gives the value 2.
        EXPECT_EQ(i.operations, 1u << 1) << "the operation set {1}";
        items << QStringList{i.id, i.className, i.caption, i.icon}.join(u'|');
    }
    EXPECT_EQ(items, expected);
    EXPECT_EQ(VisibleNewItems(QStringLiteral("Kestrix.Markup.New")).size(), 8) << "offered with or without a project";

    // A second registration adds nothing.
    RegisterMarkupGalleryItems();
    EXPECT_EQ(RegisteredNewItems().size(), 8);
    // The unit's finalization withdraws the items and the categories it made.
    HTMLMarkupCreators::finalization();
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
    EXPECT_FALSE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Markup.New")));
    // The parent category goes as well, because the registration had created it after the gallery
    // was reset.
    EXPECT_FALSE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Sextant.Other")));
}

TEST_F(MarkupCreatorsTest, TheCreatorsAnswerTheHostAndFillTheirTemplates)
{
    struct Case {
        IPtr<TMarkupSourceCreator> creator;
        bool unnamed;
        QString templateFile;
    };
    const QString file = dir.filePath(QStringLiteral("new.any"));
    // Left null: the creators have to give these answers without a project.
    const IPtr<IInterface> project;
    // Nine creators stand against eight gallery items, because the XHTML creator has no item of
    // its own.
    const std::vector<Case> cases{
        {IPtr<TMarkupSourceCreator>(new THTMLPageSourceCreator(file, project)), true, "HTMLPageTemplate.htm"},
        {IPtr<TMarkupSourceCreator>(new TXHTMLPageSourceCreator(file, project)), false, "XHTMLTemplate.htm"},
        {IPtr<TMarkupSourceCreator>(new TStyleSheetCreator(file, project)), false, "CSSTemplate.css"},
        {IPtr<TMarkupSourceCreator>(new TJavaScriptCreator(file, project)), false, "JSTemplate.js"},
        {IPtr<TMarkupSourceCreator>(new TXSLTCreator(file, project)), false, "XSLTTemplate.xslt"},
        {IPtr<TMarkupSourceCreator>(new TSchemaCreator(file, project)), false, "XSDTemplate.xsd"},
        {IPtr<TMarkupSourceCreator>(new TXMLCreator(file, project)), false, "XMLTemplate.xml"},
        {IPtr<TMarkupSourceCreator>(new TXSLCreator(file, project)), false, "XSLTemplate.xsl"},
        {IPtr<TMarkupSourceCreator>(new TWMLCreator(file, project)), false, "WMLTemplate.wml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateFile.toStdString());
        TMarkupSourceCreator& cr = *c.creator;
        EXPECT_FALSE(cr.GetExisting());
        EXPECT_EQ(cr.GetFileSystem(), QString());
        EXPECT_EQ(cr.GetUnnamed(), c.unnamed);
        EXPECT_TRUE(cr.GetShowSource());
        EXPECT_FALSE(cr.GetMainForm());
        EXPECT_EQ(cr.GetImplFileName(), file);
        EXPECT_EQ(cr.TemplateFile(), c.templateFile);
        const IPtr<IOTAFile> source = cr.NewImplFile(QString(), QString(), QString());
        auto* string = dynamic_cast<TStringFile*>(source.get());
        ASSERT_TRUE(string);
        EXPECT_EQ(string->FileName(), file);
        const QByteArray shipped = readFile(kTemplates + QStringLiteral("/Markup/") + c.templateFile);
        // Without this check a template that cannot be read would compare as empty text instead of
        // showing up as missing.
        ASSERT_FALSE(shipped.isEmpty());
        // The page template has its variables replaced, so its text differs from the shipped file
        // and is checked separately below.
        if (!c.templateFile.startsWith(u"HTMLPage")) {
            EXPECT_EQ(string->GetSource().toUtf8(), shipped);
        }
    }
    // Only the page template has variables, and the filter forgets them
    // between uses.
    const QString page = cases[0].creator->NewImplFile({}, {}, {})->GetSource();
    EXPECT_TRUE(page.contains(u"content=\"Kestrix 20.0\"")) << page.toStdString();
    EXPECT_FALSE(page.contains(u"[!"));
    const QByteArray xhtml = readFile(kTemplates + QStringLiteral("/Markup/XHTMLTemplate.htm"));
    // Made right after a page, so values left over from the page's variables would show up here as
    // a difference.
    EXPECT_EQ(cases[1].creator->NewImplFile({}, {}, {})->GetSource().toUtf8(), xhtml);
}

TEST_F(MarkupCreatorsTest, NewFilesAreNumberedPastFilesOnDiskAndOpenModulesInTheProjectsFolder)
{
    RegisterMarkupGalleryItems();
    // Without a project: the start-up folder.
    IPtr<TDocumentModule> m = run(QStringLiteral("StyleSheet"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FileName(), QDir(startup.path()).filePath(QStringLiteral("Untitled1.css")));
    EXPECT_EQ(m->Buffer()->Text().toUtf8(), readFile(kTemplates + QStringLiteral("/Markup/CSSTemplate.css")));

    const IPtr<IOTAProject> project = openProject();
    // Takes number 1 on disk, so the first new page has to become Untitled2.
    writeFile(dir.filePath(QStringLiteral("Untitled1.htm")), "<p>there</p>");
    m = run(QStringLiteral("NewHTMLPage"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FileName(), dir.filePath(QStringLiteral("Untitled2.htm")));
    EXPECT_TRUE(m->Buffer()->Text().contains(u"Kestrix 20.0"));
    EXPECT_FALSE(QFileInfo::exists(m->FileName())) << "not written until saved";
    // The first is still unsaved: the next is the third.
    m = run(QStringLiteral("NewHTMLPage"));
    // Untitled2 exists only as an open module, so a search of the disk alone would hand out 2
    // again. Looking at open modules as well gives 3.
    EXPECT_EQ(m->FileName(), dir.filePath(QStringLiteral("Untitled3.htm")));
    // Both joined the project.
    const IPtr<IOTAProjectModules> modules = Supports<IOTAProjectModules>(project);
    ASSERT_TRUE(modules);
    QStringList files;
    for (int i = 0; i < modules->GetModuleCount(); ++i)
        files << QFileInfo(modules->GetModuleInfo(i).FileName).fileName();
    EXPECT_TRUE(files.contains(QStringLiteral("Untitled2.htm")) && files.contains(QStringLiteral("Untitled3.htm")))
        << files.join(u' ').toStdString();
    // The file that was already there must keep its contents, because numbering steps past it
    // instead of reusing its name.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Untitled1.htm"))), "<p>there</p>");
}

TEST_F(MarkupCreatorsTest, XmlXsltAndXslGetTheUtf8FilterAndTheOthersKeepTheDefault)
{
    RegisterMarkupGalleryItems();
    openProject();
    const std::vector<std::pair<const char*, bool>> cases{
        {"XMLPage", true},     {"XSLT", true},       {"XSLStylesheet", true}, {"StyleSheet", false},
        {"JavaScript", false}, {"XMLSchema", false}, {"NewWML", false},       {"NewHTMLPage", false}};
    for (const auto& [id, utf8] : cases) {
        SCOPED_TRACE(id);
        const IPtr<TDocumentModule> m = run(QString::fromLatin1(id));
        ASSERT_TRUE(m);
        // The empty string stands for the default filter.
        EXPECT_EQ(m->FileFilter(), utf8 ? QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8") : QString());
    }
    // A new XML file is written as UTF-8.
    const IPtr<TDocumentModule> xml = kx::findModule(dir.filePath(QStringLiteral("Untitled1.xml")));
    ASSERT_TRUE(xml);
    // These characters take two, three and four bytes in UTF-8, and the last is a surrogate pair
    // in a QString. A conversion that handles just one of these lengths would fail the comparison
    // below.
    const QString text = xml->Buffer()->Text() + QStringLiteral("<t>\u00e4\u4e2d\U0001F600</t>\n");
    xml->Buffer()->SetText(text);
    xml->Save();
    EXPECT_EQ(readFile(xml->FileName()), text.toUtf8());
}

TEST_F(MarkupCreatorsTest, AMissingTemplateMakesNoModuleAndWritesNothing)
{
    RegisterMarkupGalleryItems();
    openProject();
    QTemporaryDir empty;
    HTMLMarkupCreators::finalization();
    RegisterMarkupGalleryItems();
    // Nested inside the fixture's setting of the same variable: leaving the test first brings back
    // the fixture's folder, and the fixture then restores the original value. The empty folder is
    // declared earlier, so it outlives the setting.
    ScopedEnv none("KPX_TEMPLATE_DIR", empty.path());
    std::unique_ptr<TGalleryItem> item = CreateNewItem(QStringLiteral("XMLPage"));
    ASSERT_TRUE(item);
    // Creating the item succeeds without the template; the missing file is noticed when the item
    // is executed.
    EXPECT_THROW(item->Execute(), EFOpenError);
    EXPECT_TRUE(kx::openModules().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
}

// ---- the page node ----------------------------------------------------------------------

// What a project offers for viewing pages, as a handler of its module.
class TBrowserProject : public TInterfacedObject, public IViewInBrowserProject {
public:
    KX_INTERFACES(IViewInBrowserProject)
    bool CanViewInBrowser(const QString&, bool& Busy) override
    {
        // Busy is separate from the return value: true with Busy set keeps the menu entry but
        // disables it, whereas a false answer, as CanViewWith can give, leaves the entry out.
        Busy = browserBusy;
        return true;
    }
    void ViewInBrowser(const QString& FileName) override { viewed << FileName; }
    bool CanViewWith(const QString&, bool& Busy) override
    {
        Busy = false;
        return viewWith;
    }
    void ViewWith(const QString& FileName) override { viewedWith << FileName; }
    bool browserBusy = false, viewWith = false;
    QStringList viewed, viewedWith;
};

// Marks disabled entries in the text, so one list comparison covers captions, order and enabled
// state.
QStringList captions(const QList<std::shared_ptr<TIDEProjectManagerMenuObject>>& Menu)
{
    QStringList l;
    for (const auto& m : Menu) l << m->Caption + (m->Enabled ? QString() : QStringLiteral(" (off)"));
    return l;
}

TEST_F(MarkupCreatorsTest, TheToolsPlacePagesAndAnnounceTheOtherWebFiles)
{
    RegisterMarkupContainers();
    // The upper case extension shows that matching ignores case.
    const IPtr<IItemContainerCreator> html = FindItemContainerCreator(QStringLiteral("/site/Index.HTML"));
    ASSERT_TRUE(html);
    EXPECT_EQ(html->GetContainerId(), "HTMLTool");
    EXPECT_EQ(html->GetFilters(), QString());
    // Web files other than pages have no creator that is found by name, though WebFile lists .css
    // among its extensions; that creator is reached by its id.
    EXPECT_FALSE(FindItemContainerCreator(QStringLiteral("/site/style.css")));
    const IPtr<IItemContainerCreator> web = FindItemContainerCreatorById(QStringLiteral("WebFile"));
    ASSERT_TRUE(web);
    QStringList ext;
    // Both calls append to the same list, so the page extensions come first and neither call may
    // clear what is already there.
    html->DefaultFor(ext);
    web->DefaultFor(ext);
    EXPECT_EQ(ext, (QStringList{".htm", ".html", ".css", ".js", ".xslt", ".xml", ".wml", ".xsd"}));
    EXPECT_EQ(web->GetFilters(),
              "Web Files (*.html;*.htm;*.css;*.js;*.xml;*.xslt)|*.html;*.htm;*.js;*.css;*.xml;*.xslt");
    EXPECT_TRUE(GetAdditionalFilters().contains(u"Web Files"));

    // A page of the project gets a node; one it does not hold, or a path, none.
    const IPtr<IOTAProject> project = openProject();
    const QString page = dir.filePath(QStringLiteral("index.html"));
    // The page is not written to disk: belonging to the project is what earns it a node, not
    // existing as a file.
    dynamic_cast<TConfigurableProject*>(project.get())->AddFile(page);
    EXPECT_TRUE(
        dynamic_cast<THTMLContainer*>(html->CreateContainer(page, {}, IPtr<IInterface>(project.get()), {}, {}).get()));
    EXPECT_FALSE(
        html->CreateContainer(dir.filePath(QStringLiteral("other.html")), {}, IPtr<IInterface>(project.get()), {}, {}));
    EXPECT_FALSE(html->CreateContainer(page, QStringLiteral("sub"), IPtr<IInterface>(project.get()), {}, {}));
    // This creator announces extensions and filters but makes no node, even for a page that the
    // project holds.
    EXPECT_FALSE(web->CreateContainer(page, {}, IPtr<IInterface>(project.get()), {}, {}));

    UnRegisterMarkupContainers();
    EXPECT_FALSE(FindItemContainerCreator(page));
    EXPECT_FALSE(FindItemContainerCreatorById(QStringLiteral("WebFile")));
    // A second call finds nothing registered and must do no harm.
    UnRegisterMarkupContainers();
}

TEST_F(MarkupCreatorsTest, APageNodeShowsItsImagesMenuAndOpensAsTheWelcomePageFirst)
{
    const IPtr<IOTAProject> project = openProject();
    const QString page = dir.filePath(QStringLiteral("index.html"));
    // Built directly, because the page has not been added to the project and the creator would
    // refuse it.
    IPtr<THTMLContainer> node(new THTMLContainer(page, {}, IPtr<IInterface>(project.get()), {}));
    const int offset = HTMLDesignerCommands()->ImageOffset();
    EXPECT_EQ(node->GetImageIndex(), offset + 3) << "neither on disk nor open";
    EXPECT_EQ(node->GetAdditionalImageIndex(), offset + 2);
    writeFile(page, "<p>x</p>");
    // Once the file exists the node answers -1 instead of an index into the designer's images.
    EXPECT_EQ(node->GetImageIndex(), -1);

    // The plain file node's menu serves as the baseline, so the test pins down what a page adds
    // and not the host's own entries.
    const QStringList host = captions(TStdFileContainer(page, {}, {}, {}).GetMenuCommands());
    EXPECT_EQ(captions(node->GetMenuCommands()), (host + QStringList{"-", "Show &Markup", "Show &Designer"}));
    IPtr<TBrowserProject> browser(new TBrowserProject);
    // The menu finds the browser support among the project module's handlers, so adding one is
    // enough to change what the same node shows.
    Supports<IOTADocumentModule>(project)->AddModuleHandler(
        IPtr<IInterface>(static_cast<IViewInBrowserProject*>(browser.get())));
    browser->browserBusy = true;
    EXPECT_EQ(captions(node->GetMenuCommands()),
              (host + QStringList{"-", "Show &Markup", "Show &Designer", "-", "View in &Browser (off)"}));
    browser->browserBusy = false;
    browser->viewWith = true;
    const auto menu = node->GetMenuCommands();
    EXPECT_EQ(captions(menu),
              (host + QStringList{"-", "Show &Markup", "Show &Designer", "-", "View in &Browser", "Browse With..."}));
    // Counted from the end: the last entry is Browse With and the one before it View in Browser.
    menu[menu.size() - 2]->Execute({});
    menu.last()->Execute({});
    EXPECT_EQ(browser->viewed, QStringList{page});
    EXPECT_EQ(browser->viewedWith, QStringList{page});
    // Show Markup opens the page in the editor.
    menu[host.size() + 1]->Execute({});
    EXPECT_TRUE(kx::findModule(page));
    // Closes the page again; otherwise the check that the welcome page kept it out of the editor
    // would find this module.
    kx::closeAllModules();

    // Opening: the welcome page takes it when the host does; else the editor.
    QStringList welcomed;
    // Answering true claims the file. The opener refers to a local list, so it must be removed
    // before the test ends.
    kx::setWelcomePageOpener([&](const QString& FileName, const IPtr<IInterface>&) {
        welcomed << FileName;
        return true;
    });
    EXPECT_TRUE(node->OpenItem());
    EXPECT_EQ(welcomed, QStringList{page});
    EXPECT_FALSE(kx::findModule(page));
    // With the opener gone the same call has to fall through to the editor.
    kx::setWelcomePageOpener(nullptr);
    EXPECT_TRUE(node->OpenItem());
    EXPECT_TRUE(kx::findModule(page));
}

} // namespace creators_test
