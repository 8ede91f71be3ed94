// The symbol browser's back end over the compiler stand-in: CanCompile on
// the project's unit search path, Compile with the class found or not,
// the load retry dialogue whose folders (blanks and all) reach the
// compiler as quoted " -U" entries in the order chosen, the silent abort,
// the forwarding operations over fpc-source units, and registration.
#include "ornithextras/PComBrow.h"

#include "ornithhostcore/PascalSymbolCompiler.h"

#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using PComBrow::TPascalBrowserCompiler;

namespace {

// Creates missing parent folders first. A failed ASSERT leaves only this helper, not the calling
// test. The file is closed on return, so its text is on disk before anything reads it.
void writeFile(const QString& Path, const QByteArray& Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text);
}

// Debian's fpc-source (a parse corpus): KX_FPC_SOURCE, else the newest version installed.
QString fpcSourceRoot() { return kxtest::fpcSourceRoot(); }

// The symbol compiler, recording what the browser asks of it.
class TRecordingCompiler final : public TPasSymbolCompiler {
public:
    PSymbol LoadUnit(const QString& CommandLine, const QString& ProjectText, const QString& UnitName) override
    {
        // Recorded before the load is tried, so failed attempts count too and each retry adds one
        // entry.
        loads << CommandLine;
        return TPasSymbolCompiler::LoadUnit(CommandLine, ProjectText, UnitName);
    }
    PSymbol FindSymbol(const char* Name, PSymbol Scope, quint16 Flags) override
    {
        // Copied into a byte array, because the browser passes a pointer into a temporary that is
        // gone after the call.
        names << QByteArray(Name);
        return TPasSymbolCompiler::FindSymbol(Name, Scope, Flags);
    }
    QStringList loads;
    QList<QByteArray> names;
};

// Hands out the same recording compiler for whatever platform is asked and notes the platform
// names in the order of the requests.
class TRecordingTrait final : public TInterfacedObject, public ICompilerTrait {
public:
    KX_INTERFACES(ICompilerTrait)
    IPtr<IInterface> GetCompiler(const QString& Platform) override
    {
        platforms << Platform;
        return IPtr<IInterface>(static_cast<IPascalCompiler*>(compiler.get()));
    }
    IPtr<TRecordingCompiler> compiler{new TRecordingCompiler};
    QStringList platforms;
};

// The smallest unit the tests need: one class with a method and a property. Tests write it either
// beside the project or into a folder the user is scripted to choose.
const char* const kWidgets = "unit Widgets;\ninterface\ntype\n  TWidget = class\n  public\n"
                             "    function Count: Integer;\n    property Name: string read FName;\n  end;\n"
                             "implementation\nfunction TWidget.Count: Integer; begin Result := 0; end;\nend.\n";

// Gives each test its own temporary folder, recording trait and browser. Dialogues are not shown:
// their answers are queued in DialogScript beforehand, and what was asked can be read back from
// it.
class PComBrowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        kx::DialogScript::clear();
        InitPersonalityServices();
        trait_ = IPtr<TRecordingTrait>(new TRecordingTrait);
        // Registered under the personality name that the browser passes when it looks up its
        // compiler, which is how the browser's calls end up in the recorder.
        PersonalityServices()->AddPersonalityTrait(sOrnithPersonality, ICompilerTrait::IID,
                                                   IPtr<IInterface>(static_cast<ICompilerTrait*>(trait_.get())));
        browser_ = IPtr<TPascalBrowserCompiler>(new TPascalBrowserCompiler);
    }
    void TearDown() override
    {
        // Registering a null interface withdraws the trait, so the personality services, which
        // outlive the fixture, do not keep this test's recorder.
        PersonalityServices()->AddPersonalityTrait(sOrnithPersonality, ICompilerTrait::IID, IPtr<IInterface>());
        kx::closeAllProjects();
        kx::DialogScript::clear();
    }
    // A project in the temporary folder, open and active.
    IPtr<IOTAProject> openProject(const QVariant& SearchPath = QVariant())
    {
        // The project's folder is app/ below the temporary folder; a unit written there loads
        // without any search path.
        IPtr<IOTAProject> p = kx::newProject(dir_.filePath(QStringLiteral("app/App.oproj")));
        // A null argument leaves the option unset, which CanCompile treats differently from a path
        // that lacks the unit.
        if (!SearchPath.isNull())
            Supports<IProjectBuildConfigurations>(p)->BaseConfiguration()->SetValue(
                QStringLiteral("PQC_UnitSearchPath"), SearchPath.toString());
        kx::openProject(p);
        return p;
    }
    // Runs Compile with a callback that stores the symbol and returns Answer. Found is written
    // only if the callback runs, so a test has to set it to null beforehand to see that it did
    // not.
    bool compile(const QString& Class, const QString& Unit, PSymbol* Found = nullptr, bool Answer = true)
    {
        return browser_->Compile(Class, Unit, [&](PSymbol s) {
            if (Found) *Found = s;
            return Answer;
        });
    }

    QTemporaryDir dir_;
    IPtr<TRecordingTrait> trait_;
    IPtr<TPascalBrowserCompiler> browser_;
};

TEST_F(PComBrowTest, CanCompileLooksForTheCompiledUnitOnTheSearchPath)
{
    EXPECT_FALSE(browser_->CanCompile(QStringLiteral("Widgets"))); // no project
    openProject();
    // No search path is set, so even names without a file anywhere are accepted.
    for (const char* name : {"Widgets", "Nothing.pas", "a/b"})
        EXPECT_TRUE(browser_->CanCompile(QString::fromLatin1(name))) << name;
    kx::closeAllProjects();
    // The compiled units go into the second entry, whose name has a blank, so the search has to
    // pass the first entry and keep the blank.
    const QString lib = dir_.filePath(QStringLiteral("lib one")), other = dir_.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // The content does not matter, since CanCompile only checks that the file exists.
    writeFile(lib + QStringLiteral("/Widgets.ocu"), "x");
    writeFile(lib + QStringLiteral("/Loom.AxCtrls.ocu"), "x");
    openProject(other + u';' + lib);
    // "Widgets.pp" loses its extension and is looked for as "Widgets.ocu". "Widgets.inc" has none
    // of the known extensions, so it becomes "Widgets.inc.ocu", which is not there.
    struct Case {
        const char* unit;
        bool found;
    } cases[] = {{"Widgets", true},      {"Widgets.pas", true},  {"Widgets.pp", true},
                 {"Loom.AxCtrls", true}, {"Gadgets.pas", false}, {"Widgets.inc", false}};
    for (const Case& c : cases) EXPECT_EQ(browser_->CanCompile(QString::fromLatin1(c.unit)), c.found) << c.unit;
}

TEST_F(PComBrowTest, CompileFindsTheClassAndAnswersTheCallback)
{
    PSymbol found = nullptr;
    EXPECT_FALSE(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), &found)); // no project
    openProject();
    writeFile(dir_.filePath(QStringLiteral("app/Widgets.pas")), kWidgets);
    EXPECT_TRUE(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name, QStringLiteral("TWidget"));
    // The class is found here as well; the false comes from the callback's answer.
    EXPECT_FALSE(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), nullptr, false));
    // Reset because the successful call above left the symbol of TWidget in it.
    found = nullptr;
    EXPECT_FALSE(compile(QStringLiteral("TGadget"), QStringLiteral("Widgets"), &found));
    EXPECT_EQ(found, nullptr);
    // A class missing from a unit that did load is no load failure, so the user is not asked.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // The class name reaches the compiler as UTF-8.
    compile(QStringLiteral("TGrößе"), QStringLiteral("Widgets"));
    EXPECT_EQ(trait_->compiler->names.last(), QStringLiteral("TGrößе").toUtf8());
    EXPECT_EQ(browser_->FindSymbol(QStringLiteral("Zähler"), nullptr, 0), nullptr);
    EXPECT_EQ(trait_->compiler->names.last(), QStringLiteral("Zähler").toUtf8());
}

TEST_F(PComBrowTest, ChosenFoldersAccumulateQuotedInTheOrderChosen)
{
    openProject();
    // The trailing slash matches the form in which the browser adds the folder of a chosen file.
    const QString first = dir_.filePath(QStringLiteral("first dir")) + u'/';
    const QString second = dir_.filePath(QStringLiteral("my units")) + u'/';
    // The first folder holds only another unit, so the load after the first choice fails as well
    // and a second round is needed.
    writeFile(first + QStringLiteral("Unrelated.pas"), "unit Unrelated; interface implementation end.");
    writeFile(second + QStringLiteral("Widgets.pas"), kWidgets);
    // Answers are used up in the order pushed: Yes to the message, a file for the open dialogue,
    // then the same pair for the second round.
    kx::DialogScript::push(mrYes);
    kx::DialogScript::pushText(first + QStringLiteral("Unrelated.pas"));
    kx::DialogScript::push(mrYes);
    kx::DialogScript::pushText(second + QStringLiteral("Widgets.pas"));
    PSymbol found = nullptr;
    EXPECT_TRUE(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), &found));
    ASSERT_TRUE(found);
    const QStringList loads = trait_->compiler->loads;
    // One load with the plain command line, one with the first folder added and one with both.
    ASSERT_EQ(loads.size(), 3);
    const QStringList folders = UnitFoldersOfCommandLine(loads.last());
    ASSERT_GE(folders.size(), 2);
    // Only the last two entries are compared, as the project may put folders of its own before
    // them.
    EXPECT_EQ(folders.mid(folders.size() - 2), (QStringList{first, second}));
    EXPECT_EQ(UnitFoldersOfCommandLine(loads[1]).last(), first);
    EXPECT_TRUE(loads.last().endsWith(QStringLiteral(" -U\"") + second + u'"')) << qPrintable(loads.last());
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Two rounds of a message followed by an open dialogue; the third load succeeds and asks
    // nothing.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::Message);
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(asked[0].buttons, mbYesNo);
    EXPECT_EQ(asked[0].text, Format(sCouldNotLoadUnitSymbol, {QStringLiteral("Widgets"), QStringLiteral("TWidget")}));
    EXPECT_EQ(asked[1].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[1].caption, sFindUnit);
    EXPECT_EQ(asked[1].filter, sUnitOnlyFilter);
    // The extensions are not kept for the next request.
    kx::DialogScript::push(mrNo);
    // The new request builds its command line afresh, so the unit fails to load again and the
    // scripted No ends it with EAbort.
    EXPECT_THROW(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets")), EAbort);
    EXPECT_FALSE(trait_->compiler->loads.last().contains(QStringLiteral("my units")));
}

TEST_F(PComBrowTest, NoOrCancelEndsTheRequestSilently)
{
    openProject();
    bool called = false;
    kx::DialogScript::push(mrNo);
    EXPECT_THROW(
        browser_->Compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), [&](PSymbol) { return called = true; }),
        EAbort);
    kx::DialogScript::push(mrYes);
    // Yes leads to the open dialogue, and cancelling that aborts in the same way as No.
    kx::DialogScript::push(mrCancel);
    EXPECT_THROW(
        browser_->Compile(QStringLiteral("TWidget"), QStringLiteral("Widgets"), [&](PSymbol) { return called = true; }),
        EAbort);
    EXPECT_FALSE(called);
    // A bad unit name never loads: the user is asked, nothing is read.
    kx::DialogScript::push(mrNo);
    EXPECT_THROW(compile(QStringLiteral("TWidget"), QStringLiteral("../app/Widgets")), EAbort);
}

TEST_F(PComBrowTest, OperationsForwardToThePlatformsCompiler)
{
    const QString root = fpcSourceRoot();
    // The sources are an optional installation, so their absence skips the test instead of failing
    // it.
    if (root.isEmpty()) GTEST_SKIP() << "no fpc-source below /usr/share/fpcsrc";
    openProject(root + QStringLiteral("/packages/fcl-base/src"));
    browser_->SetPlatform(QStringLiteral("Linux64"));
    PSymbol mem = nullptr;
    ASSERT_TRUE(compile(QStringLiteral("TMemIniFile"), QStringLiteral("IniFiles"), &mem));
    ASSERT_TRUE(mem);
    EXPECT_EQ(trait_->platforms.last(), QStringLiteral("Linux64"));
    IPascalCompiler& c = *trait_->compiler;
    // Walk the class and its ancestors: base and plain answers agree.
    int members = 0;
    // One list serves the whole walk.
    auto list = std::make_unique<TSymList>();
    for (PSymbol cls = mem; cls; cls = browser_->GetObjectType(cls, otAncestor)) {
        const int n = browser_->GetMembers(cls, 0, list.get());
        // This call refills the same list, so the loop below reads what the compiler itself
        // delivered; the equal count keeps its indexes within the filled part.
        EXPECT_EQ(n, c.GetSymbols(cls, 0, list.get()));
        for (int i = 0; i < n; ++i) {
            PSymbol s = (*list)[i];
            EXPECT_EQ(browser_->GetBaseTypeCode(s), browser_->GetTypeCode(s));
            EXPECT_EQ(browser_->GetBaseTypeSymbol(s), browser_->GetTypeSymbol(s));
            EXPECT_EQ(browser_->GetTypeCode(s), c.GetTypeCode(s));
            EXPECT_EQ(browser_->GetFlags(s), c.GetSymbolFlags(s));
            EXPECT_EQ(browser_->GetResultType(s), c.GetResultType(s));
            ++members;
        }
    }
    // Keeps the comparisons above from passing merely because the walk met few or no members.
    EXPECT_GT(members, 20);
    PSymbol readString = browser_->FindSymbol(QStringLiteral("ReadString"), mem, 0);
    ASSERT_TRUE(readString);
    QString text;
    browser_->GetText(readString, text, stQualified);
    // The search started at TMemIniFile, yet the qualified text names TIniFile: a class scope
    // covers the ancestors, and the symbol belongs to the class that declares it.
    EXPECT_EQ(text, QStringLiteral("IniFiles.TIniFile.ReadString"));
    // For a function the type code is that of its result, here a string.
    EXPECT_EQ(browser_->GetTypeCode(readString), tcString);
    // SetPlatform applies from the next call: a new platform, a new compiler object of the trait.
    browser_->SetPlatform(QStringLiteral("Win32"));
    // SetPlatform itself asks the trait for nothing; this call is what makes the browser look up
    // the compiler under the new name.
    browser_->GetFlags(readString);
    EXPECT_EQ(trait_->platforms.last(), QStringLiteral("Win32"));
}

TEST_F(PComBrowTest, WithoutACompilerNothingIsAnswered)
{
    PersonalityServices()->AddPersonalityTrait(sOrnithPersonality, ICompilerTrait::IID, IPtr<IInterface>());
    openProject();
    // The browser finds no compiler before its first load, so it returns null instead of opening
    // the retry dialogue.
    EXPECT_FALSE(compile(QStringLiteral("TWidget"), QStringLiteral("Widgets")));
    // The null symbol is harmless here, as there is no compiler to pass it to.
    EXPECT_EQ(browser_->GetFlags(nullptr), 0u);
    EXPECT_EQ(browser_->FindSymbol(QStringLiteral("X"), nullptr, 0), nullptr);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST(PComBrowUnit, InitializationRegistersOnce)
{
    // Removes a registration that may already exist, so the checks below see only what this test
    // does.
    UnRegisterPascalBrowserCompiler();
    PComBrow::initialization();
    const IPtr<IPascalBrowserCompiler> first = PascalBrowserCompiler();
    ASSERT_TRUE(first);
    EXPECT_TRUE(Supports<IBrowserCompiler>(first));
    PComBrow::initialization();
    // The second call only raises the count: the registered object is still the same one.
    EXPECT_EQ(PascalBrowserCompiler(), first);
    PComBrow::finalization();
    // One finalization against two initializations leaves the count at 1 and the object
    // registered; the next one removes it.
    EXPECT_EQ(PascalBrowserCompiler(), first);
    PComBrow::finalization();
    EXPECT_FALSE(PascalBrowserCompiler());
}

} // namespace
