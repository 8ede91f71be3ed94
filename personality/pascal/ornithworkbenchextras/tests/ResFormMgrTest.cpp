// Resource-form updaters: the files they handle (designer extensions), the
// refused changes of a form held in a resource and of any form, the
// neutral and derived answers, the project found through the module's
// designer or the active project, and the registration.
#include "ornithworkbenchextras/ResFormMgr.h"

#include "ornithhostcore/BaseOrnithProject.h"

#include "hostdesign/ProjectAPI.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ResFormMgr;

namespace {

// Gives an updater a module whose file name and project are set by the test, so the project can be
// found through the module without any project being open.
class TTestModule final : public TInterfacedObject,
                          public Updaters::IModule,
                          public Updaters::IModuleProjectDesigner,
                          public Updaters::IFormModule {
public:
    KX_INTERFACES(Updaters::IModule, Updaters::IModuleProjectDesigner, Updaters::IFormModule)
    TTestModule(QString file, IPtr<IOTAProject> project) : file_(std::move(file)), project_(std::move(project)) {}
    QString GetFileName() override { return file_; }
    IPtr<IOTAProject> GetProject() override { return project_; }
    QString GetAncestorForm() override { return QStringLiteral("BaseForm"); }

private:
    QString file_;
    IPtr<IOTAProject> project_;
};

// A module without a designer: its project is the active one.
class TPlainModule final : public TInterfacedObject, public Updaters::IModule {
public:
    KX_INTERFACES(Updaters::IModule)
    explicit TPlainModule(QString file) : file_(std::move(file)) {}
    QString GetFileName() override { return file_; }

private:
    QString file_;
};

// Each test starts with one designer, a project of three entries and the registered updaters.
// SetUp does not open the project, so an updater reaches it only through a module that hands it
// over or after a test opens it.
class ResFormMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests expect "/p/A.KFM" and "/p/b.rfm" to be handled with these two spellings
        // registered, so the comparison has to ignore letter case on both sides.
        Updaters::RegisterDesigner({QStringLiteral("Test designer"), {QStringLiteral("kfm"), QStringLiteral("Rfm")}});
        project_ = new TBaseOrnithProject(QStringLiteral("/proj/App.oproj"), QStringLiteral("Application"));
        // The cast picks the interface base of the concrete object. This reference keeps the
        // project alive, while project_ is a plain pointer that is valid only as long as a
        // reference lives.
        projectRef_ = IPtr<IOTAProject>(static_cast<IOTAProject*>(project_));
        // The .rfm entries get kind 12 and one piece of metadata each, Form or DesignClass;
        // Main.kfm gets kind 0. The tests expect Dialog.rfm to refuse changes and Main.kfm to
        // accept them.
        addEntry(QStringLiteral("/proj/Dialog.rfm"), 12, QStringLiteral("AboutBox"), QString());
        addEntry(QStringLiteral("/proj/Panel.rfm"), 12, QString(), QStringLiteral("TPanelForm"));
        addEntry(QStringLiteral("/proj/Main.kfm"), 0, QStringLiteral("Main"), QString());
        IDERegister();
    }
    void TearDown() override
    {
        // Undoes IDERegister. One test has already called it in its own body, so a second call
        // must do no harm.
        finalization();
        Updaters::UnRegisterDesigner(QStringLiteral("Test designer"));
        kx::closeAllProjects();
    }
    void addEntry(const QString& file, int kind, const QString& form, const QString& cls)
    {
        IPtr<TFileEntry> e(new TUsesEntry(file, QStringLiteral("RCItem"), kind));
        if (!form.isEmpty()) e->Metadata.append({QStringLiteral("Form"), form});
        if (!cls.isEmpty()) e->Metadata.append({QStringLiteral("DesignClass"), cls});
        project_->AddToContainerList(e);
    }
    // Makes a form updater through a new factory and a module that knows the project. The
    // factory's local reference ends on return, so the updater must not depend on the caller to
    // keep it.
    IPtr<Updaters::IFormUpdater> form(const QString& file, const QString& name = QStringLiteral("AboutBox"))
    {
        IPtr<TResourceFormUpdaters> creators(new TResourceFormUpdaters);
        return creators->CreateFormUpdater(IPtr<Updaters::IModule>(new TTestModule(file, projectRef_)), name);
    }

    TBaseOrnithProject* project_ = nullptr;
    IPtr<IOTAProject> projectRef_;
};

// True only for an Exception whose message is exactly sModificationNotAllowed. No exception, or
// one with another message, gives false; an exception of another type passes through and fails the
// calling test.
bool refused(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.Message() == sModificationNotAllowed;
    }
    return false;
}

// The changes whose outcome depends on the form: refused for one held in a resource, let through
// for others. ImportUnit and ValidateFormEdit are left out because both forms refuse them; the
// tests call those two directly.
std::vector<std::pair<const char*, std::function<void(Updaters::IFormUpdater&)>>> changes()
{
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    // The lambdas copy a and b, since they run after this function has returned. The name beside
    // each one is printed when its check fails.
    return {
        {"AddMethods", [=](auto& u) { u.AddMethods({a}, {b}); }},
        {"InsertMethod", [=](auto& u) { u.InsertMethod(a, b); }},
        {"RenameComponent", [=](auto& u) { u.RenameComponent(a, b); }},
        {"RenameForm", [=](auto& u) { u.RenameForm(a, b); }},
        {"RenameMethod", [=](auto& u) { u.RenameMethod(a, b); }},
        {"SetFieldType", [=](auto& u) { u.SetFieldType(a, b); }},
        {"SetModuleName", [=](auto& u) { u.SetModuleName(a); }},
        {"ShowMethod", [=](auto& u) { u.ShowMethod(a); }},
    };
}

TEST_F(ResFormMgrTest, HandlesTheExtensionsDesignersReport)
{
    IPtr<TResourceFormUpdaters> creators(new TResourceFormUpdaters);
    for (const char* f : {"/p/a.kfm", "/p/A.KFM", "/p/b.rfm"})
        EXPECT_TRUE(creators->CanHandleFile(QString::fromLatin1(f))) << f;
    // Near misses: another extension, a file named like an extension but without a dot, a longer
    // extension that begins with a registered one, and a dot with nothing after it.
    for (const char* f : {"/p/a.pas", "/p/kfm", "/p/a.kfmx", "/p/a."})
        EXPECT_FALSE(creators->CanHandleFile(QString::fromLatin1(f))) << f;
    EXPECT_FALSE(creators->CreateProjectUpdater(nullptr));
    // Registered by IDERegister: the host finds it for a designer's file.
    ASSERT_TRUE(Updaters::CreateUpdatersFor(QStringLiteral("/p/x.kfm")));
    finalization();
    EXPECT_FALSE(Updaters::CreateUpdatersFor(QStringLiteral("/p/x.kfm")));
}

TEST_F(ResFormMgrTest, AResourceFormRefusesEveryChange)
{
    const auto u = form(QStringLiteral("/proj/Dialog.rfm"));
    ASSERT_TRUE(u);
    for (const auto& change : changes()) EXPECT_TRUE(refused([&] { change.second(*u); })) << change.first;
    EXPECT_TRUE(refused([&] { u->ImportUnit(QStringLiteral("SysUtils")); }));
    EXPECT_TRUE(refused([&] { u->ValidateFormEdit(); }));
    EXPECT_FALSE(u->GetIsEditable());
    EXPECT_FALSE(u->ShowSource());
    EXPECT_EQ(u->HasForm(), QStringLiteral("rfm"));
    EXPECT_EQ(u->GetAncestorClassName(), QStringLiteral("TAboutBox"));
    // This entry has no Form value, and form() still passes the name AboutBox, so the answer must
    // come from DesignClass: "T" plus "TPanelForm" makes "TTPanelForm", the prefix being added
    // even where one is present.
    EXPECT_EQ(form(QStringLiteral("/proj/Panel.rfm"))->GetAncestorClassName(), QStringLiteral("TTPanelForm"));
}

TEST_F(ResFormMgrTest, AnotherFormIsEditableButNeverImports)
{
    const auto u = form(QStringLiteral("/proj/Main.kfm"), QStringLiteral("Main"));
    for (const auto& change : changes()) EXPECT_FALSE(refused([&] { change.second(*u); })) << change.first;
    EXPECT_TRUE(refused([&] { u->ImportUnit(QStringLiteral("SysUtils")); }));
    EXPECT_TRUE(refused([&] { u->ValidateFormEdit(); }));
    EXPECT_TRUE(u->GetIsEditable());
    EXPECT_TRUE(u->ShowSource());
    EXPECT_TRUE(u->HasForm().isEmpty());
    EXPECT_TRUE(u->GetAncestorClassName().isEmpty());
    // A file the project does not list is editable too.
    EXPECT_TRUE(form(QStringLiteral("/proj/Other.kfm"))->GetIsEditable());
}

TEST_F(ResFormMgrTest, NeutralAndDerivedAnswers)
{
    const auto u = form(QStringLiteral("/proj/Dialog.rfm"));
    EXPECT_EQ(u->GetFormName(), QStringLiteral("AboutBox"));
    EXPECT_EQ(u->GetFormClassName(), QStringLiteral("TAboutBox"));
    EXPECT_EQ(u->GetModuleName(), QStringLiteral("Dialog"));
    EXPECT_EQ(u->GetModuleTab(), QStringLiteral("Dialog"));
    EXPECT_EQ(u->GetAncestorForm(), QStringLiteral("BaseForm"));
    Updaters::TFieldInfo field;
    EXPECT_FALSE(u->FindField(QStringLiteral("Button1"), field));
    // FindMethod answers a stub even for a made-up name, while MethodExists below says false, so a
    // caller can't take a non-null symbol as proof that a method is there.
    const Updaters::PMethodSymbol stub = u->FindMethod(QStringLiteral("Anything"));
    ASSERT_TRUE(stub);
    EXPECT_EQ(stub->Name, QStringLiteral("StubMethod"));
    EXPECT_EQ(stub->Visibility, 5);
    EXPECT_TRUE(stub->NotEmpty);
    EXPECT_TRUE(u->GetClassGroup().isEmpty() && u->GetCompanionFileName().isEmpty()
                && u->GetFieldType(QStringLiteral("X")).isEmpty() && u->GetMethod(QStringLiteral("X")).isEmpty()
                && u->GetClassGroupClass().isEmpty());
    EXPECT_FALSE(u->HasCompanionFile() || u->HasClassGroup() || u->MethodExists(QStringLiteral("X"))
                 || u->ClassHasGlobalVar(QStringLiteral("X")));
    EXPECT_TRUE(u->Imports(QStringLiteral("X")) && u->SourceIsValid() && u->GetReadOnly());
    EXPECT_TRUE(u->ValidateIdent(QStringLiteral("Button_1")));
    // In turn: empty, a leading digit, a Pascal reserved word and a space inside.
    for (const char* bad : {"", "1Button", "begin", "a b"})
        EXPECT_FALSE(u->ValidateIdent(QString::fromLatin1(bad))) << bad;
    // Ignored operations change nothing.
    QStringList units{QStringLiteral("SysUtils")};
    u->FilterUsedUnits(units);
    u->InsertField(QStringLiteral("F"), QStringLiteral("TButton"));
    u->RemoveEmptyMethods();
    EXPECT_EQ(units, QStringList{QStringLiteral("SysUtils")});
    EXPECT_TRUE(u->GetFields().isEmpty());
    // Without a form name the module is not seen as a form module.
    IPtr<TResourceFormUpdaters> creators(new TResourceFormUpdaters);
    auto m = creators->CreateModuleUpdater(
        IPtr<Updaters::IModule>(new TTestModule(QStringLiteral("/proj/Dialog.rfm"), projectRef_)));
    EXPECT_TRUE(Supports<Updaters::IFormUpdater>(m)->GetAncestorForm().isEmpty());
}

TEST_F(ResFormMgrTest, WithoutADesignerTheActiveProjectAnswers)
{
    IPtr<TResourceFormUpdaters> creators(new TResourceFormUpdaters);
    auto u = creators->CreateFormUpdater(IPtr<Updaters::IModule>(new TPlainModule(QStringLiteral("/proj/Dialog.rfm"))),
                                         QStringLiteral("AboutBox"));
    EXPECT_TRUE(u->GetIsEditable()); // no project open
    kx::openProject(projectRef_);
    // The same updater changes its answer once the project is open, so the project is looked up at
    // the time of the question and not kept from creation.
    EXPECT_FALSE(u->GetIsEditable());
    EXPECT_TRUE(refused([&] { u->RenameForm(QStringLiteral("A"), QStringLiteral("B")); }));
}

} // namespace
