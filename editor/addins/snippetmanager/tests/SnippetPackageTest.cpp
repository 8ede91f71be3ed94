// The package as the host loads it: the service answers through the host's
// services at once, both formats are registered once the main form exists
// (credited to the package's group), the default script engine is not, and
// when the package goes nothing of it stays registered with the host.
#include "SnippetTestSupport.h"

#include "snippetmanager/CodeTemplateCmds.h"
#include "snippetmanager/IDETemplateScript.h"

#include "hostcore/HostEvents.h"
#include "hostcore/ModuleGroups.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ToolsAPI.h"

using namespace snippettest;

namespace {

// Walks the package through load, main form creation, use and unload in one go, because each stage
// checks what the previous one left behind. The ASSERTs guard values that later lines dereference
// or index.
TEST(SnippetPackage, TheServiceAndItsFormatsComeAndGoWithThePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both variables are set before the package loads, so a folder lookup at any later stage lands
    // in the temporary directory and not in the user's real templates.
    qputenv("KPX_DOCUMENTS_DIR", dir.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", dir.filePath(QStringLiteral("ide")).toUtf8());
    writeFile(dir.filePath(QStringLiteral("docs/code_templates/t.xml")), kpxText(QStringLiteral("fromfile")));

    // KX_BUILD_DIR must be set by whoever runs the tests. Unset, it reads as an empty string and
    // the path becomes "/bin/packages/".
    const QString packages = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
    kx::PackageLoader loader;
    loader.loadFiles({packages + QStringLiteral("snippetmanager.so")});
    ASSERT_TRUE(loader.errors().isEmpty()) << qUtf8Printable(loader.errors().join(QLatin1Char('\n')));
    const auto service = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(service);
    // The cast reaches Persistors() and ExtensionCount() on the concrete class. The raw pointer
    // owns nothing: service keeps the object alive, and manager must not be used after
    // unloadAll().
    auto* manager = dynamic_cast<TCodeTemplateManager*>(Supports<IInternalCodeTemplateManager>(service).get());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->Persistors().empty()) << "the formats wait for the main form";

    kx::fireMainFormCreated();
    const int group = kx::groupOfPackage(QStringLiteral("snippetmanager"));
    // An ASSERT, since the next lines index entries 0 and 1. The order matters as well: the KPX
    // format is expected first.
    ASSERT_EQ(manager->Persistors().size(), 2u);
    EXPECT_EQ(manager->Persistors()[0].FFormat, QStringLiteral("KPXTemplate1.0"));
    EXPECT_EQ(manager->Persistors()[1].FFormat, QStringLiteral("VSTemplate1.0"));
    for (const auto& p : manager->Persistors()) {
        EXPECT_EQ(p.FReaderGroupID, group);
        EXPECT_EQ(p.FWriterGroupID, group);
    }
    EXPECT_EQ(manager->ExtensionCount(), 1);
    EXPECT_FALSE(service->FindEngine(QStringLiteral("IDE"))) << "the package's own engine is never registered";

    // The service answers through the host: the user's folder loads.
    service->ValidateTemplates();
    // The lookup goes by the shortcut inside the file, "fromfile", not by the file name t.xml.
    // kpxText() writes the language "Ornith" by default, and the template must still be found
    // under the Pascal editor options. A negative index would mean not found.
    EXPECT_GE(service->FindByID(QStringLiteral("fromfile"), kPascal), 0);

    loader.unloadAll();
    EXPECT_TRUE(loader.warnings().isEmpty()) << qUtf8Printable(loader.warnings().join(QLatin1Char('\n')));
    EXPECT_FALSE(Supports<IOTACodeTemplateServices>(KestrixIDEServices()));
    EXPECT_TRUE(kx::registrationsOf(QStringLiteral("snippetmanager")).isEmpty());
    kx::mainFormDestroyed();
}

// The package unloaded in the middle of its work: a sync edit of an inserted
// template running (its editor open or closed first), the Templates window
// open.  Nothing of the package stays: no sync edit runs on, and the service
// is gone (it let go of a notifier only its destruction releases).
struct UnloadCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    bool insert;      // a template with an editable point inserted
    bool closeEditor; // the editor closed before the unload
    bool showWindow;  // the Templates window open
};

class SnippetUnload : public ::testing::TestWithParam<UnloadCase> {};

TEST_P(SnippetUnload, LeavesNothingOfThePackageAlive)
{
    const UnloadCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("KPX_DOCUMENTS_DIR", dir.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", dir.filePath(QStringLiteral("ide")).toUtf8());
    // The point "i" is what makes the insertion start a sync edit: $i$ in the code refers to it
    // through the "$" delimiter. Without an editable point the IsActive check after InsertCode
    // would have nothing to find.
    writeFile(
        dir.filePath(QStringLiteral("docs/code_templates/fori.xml")),
        QStringLiteral("<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" xmlns=\"%1\">\n"
                       "  <template name=\"fori\">\n    <point name=\"i\"><text>i</text></point>\n"
                       "    <code language=\"Ornith\" delimiter=\"$\"><![CDATA[for $i$ := 0 to 9 do $end$;]]></code>\n"
                       "  </template>\n</codetemplate>\n")
            .arg(KPXTemplates::kNamespace));

    const QString packages = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
    kx::PackageLoader loader;
    loader.loadFiles({packages + QStringLiteral("snippetmanager.so")});
    ASSERT_TRUE(loader.errors().isEmpty()) << qUtf8Printable(loader.errors().join(QLatin1Char('\n')));
    kx::fireMainFormCreated();
    IPtr<IOTACodeTemplateServices> service = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(service);
    service->ValidateTemplates();
    // The test keeps one reference of its own in watch, and the service holds another once the
    // notifier is added. The count at the end therefore tells whether the service has let go.
    const IPtr<TRecordingNotifier> watch(new TRecordingNotifier);
    service->AddNotifier(IPtr<IOTATemplateChangeNotifier>(watch.get()));

    IPtr<TEditBuffer> buffer = kx::openEditor(dir.filePath(QStringLiteral("u.pas")), QStringLiteral("begin\n  \nend."));
    // Held by a counted pointer, so the view can still be passed to SyncEditManager() after its
    // editor is closed and the package unloaded.
    const IPtr<TEditView> view(buffer->View(0));
    if (c.insert) {
        view->SetCursorPos({3, 2});
        const int index = service->FindByID(QStringLiteral("fori"), kPascal);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(service->InsertCode(index, IPtr<IOTAEditView>(view.get()), false, nullptr));
        // Proves that the sync edit really runs. Otherwise the later checks that none is active
        // would pass without testing anything.
        ASSERT_TRUE(SyncEditManager().IsActive(view.get()));
    }
    if (c.showWindow) {
        ASSERT_TRUE(CodeTemplateCmds::ProductStartup());
        CodeTemplateCmds::ProductStartup()->CodeTemplateCmds()->ViewTemplateManagerCommand->Execute();
        ASSERT_TRUE(CodeTemplateCmds::ProductStartup()->TemplateView()->Visible());
    }
    if (c.closeEditor) {
        kx::closeEditor(buffer);
        EXPECT_FALSE(SyncEditManager().IsActive(view.get())) << "a closing editor's sync edit is cancelled";
    }
    // Drops the test's own reference before the unload. Kept, it would hold the service alive, the
    // notifier would stay registered and the refCount check below would see more than 1.
    service = nullptr;

    loader.unloadAll();
    EXPECT_TRUE(loader.warnings().isEmpty()) << qUtf8Printable(loader.warnings().join(QLatin1Char('\n')));
    EXPECT_FALSE(Supports<IOTACodeTemplateServices>(KestrixIDEServices()));
    // Says something only in the cases that insert. With insert false no sync edit was started and
    // this holds trivially.
    EXPECT_FALSE(SyncEditManager().IsActive(view.get())) << "no sync edit of the package runs on";
    EXPECT_FALSE(SyncEditManager().Points(view.get()));
    EXPECT_EQ(watch->refCount(), 1) << "the service is gone with its package";
    // Closes the buffer in the cases where closeEditor was false.
    kx::closeAllEditors();
    kx::mainFormDestroyed();
}

// The flags are insert, closeEditor and showWindow, in that order. SyncEditAndWindow, for example,
// is true, false, true: it inserts "fori", opens the window and unloads with the editor still
// open.
INSTANTIATE_TEST_SUITE_P(Package, SnippetUnload,
                         ::testing::Values(UnloadCase{"SyncEditRunning", true, false, false},
                                           UnloadCase{"SyncEditOfAClosedEditor", true, true, false},
                                           UnloadCase{"TemplatesWindowOpen", false, false, true},
                                           UnloadCase{"SyncEditAndWindow", true, false, true}),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) { return std::string(info.param.name); });

TEST(IDETemplateEngine, ExecuteChangesNothing)
{
    const IPtr<IOTACodeTemplateScriptEngine> e(new TIDETemplateEngine);
    EXPECT_EQ(e->GetIDString(), QStringLiteral("Kestrix.TemplateScriptEngine.IDE.Default"));
    EXPECT_EQ(e->GetLanguage(), QStringLiteral("IDE"));
    const IPtr<IOTACodeTemplate> t(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
    t->SetCode(QStringLiteral("code"));
    t->SetIsDirty(false);
    const IPtr<IOTACodeTemplatePoint> p(static_cast<IOTACodeTemplateObject*>(new TCodeTemplateObject));
    p->SetValue(QStringLiteral("v"));
    t->AddPoint(p);
    // Cleared again after AddPoint(), the last change made here, so a dirty flag at the end can
    // only come from Execute().
    t->SetIsDirty(false);
    const IPtr<IOTACodeTemplateScript> s(new TCodeTemplateScript);
    s->SetScript(QStringLiteral("script"));
    const QString before = CodeTemp::describeTemplate(t.get());
    // Both starting values are needed: an engine that always wrote false, or always true, would
    // pass with one of them and fail with the other.
    for (bool cancel : {false, true}) {
        bool flag = cancel;
        e->Execute(t, p, nullptr, s, flag);
        EXPECT_EQ(flag, cancel);
    }
    bool none = false;
    e->Execute(nullptr, nullptr, nullptr, nullptr, none); // nothing to read
    EXPECT_FALSE(none);
    EXPECT_EQ(CodeTemp::describeTemplate(t.get()), before);
    EXPECT_FALSE(t->GetIsDirty());
    EXPECT_EQ(p->GetValue(), QStringLiteral("v"));
    // The script is never attached to the template, so the description compared above cannot show
    // a change to it and it needs its own check.
    EXPECT_EQ(s->GetScript(), QStringLiteral("script"));
}

} // namespace
