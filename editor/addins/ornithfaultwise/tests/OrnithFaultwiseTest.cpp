// Tests of the Pascal error marks: which modules the gauntlet member gives
// a provider, the provider's conversion of the file symbols' errors (the
// host's source first, the file filter, the file asked for, columns made
// 0-based), its failures (every one an empty list), the module going away,
// and the real Free Pascal compiler's errors marked in an open unit.
#include "ornithfaultwise/OrnithFaultwiseModuleHandler.h"

#include "fpcfilesymbols/FpcFileSymbols.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Faultwise.h"
#include "ornithhostcore/BaseOrnithProject.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The form is start line:index, a dash, stop line:index and the text, so err(10, 0, 10, 4, "x")
// reads "10:0-10:4 x". The indices are the 0-based ones the provider hands out.
void PrintTo(const TOTAError& E, std::ostream* Os)
{
    *Os << E.Start.Line << ":" << E.Start.CharIndex << "-" << E.Stop.Line << ":" << E.Stop.CharIndex << " "
        << E.Text.toStdString();
}

// A module as the host hands it over: its notifiers, its files' editors,
// its file symbols (canned) and, when set, the host's own error source.
class TFakeModule : public TInterfacedObject, public IOTAModule, public IOTAModuleEditors, public IOTAHostModuleErrors {
public:
    // The class's own interfaces are tried first and whatever they do not cover goes to Symbols,
    // so a query on the module for its file symbols is answered by the canned object.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // The class implements the host's error source at compile time, so it has to be hidden
        // here, ahead of queryChains, for a test to get a module that lacks one.
        if (iid == IOTAHostModuleErrors::IID && !HostAnswers) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        if (::kx::detail::queryChains<TFakeModule, IOTAModule, IOTAModuleEditors, IOTAHostModuleErrors>(this, iid, obj)
            == S_OK)
            return S_OK;
        // A test that sets Symbols to null falls through to E_NOINTERFACE and so gets a module
        // without file symbols.
        if (Symbols) return Symbols->QueryInterface(iid, obj);
        return E_NOINTERFACE;
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    int AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier) override
    {
        // The index is the position in the list, which holds a reference: this is what keeps a
        // provider alive after Create's result is dropped.
        Notifiers << Notifier;
        return int(Notifiers.size()) - 1;
    }
    // The slot is emptied, not erased, so the indexes handed out earlier still fit. Tests read the
    // null as proof that a provider left.
    void RemoveNotifier(int Index) override { Notifiers[Index] = nullptr; }
    QString GetFileName() override { return FileName; }
    int GetModuleFileCount() override { return int(EditorFiles.size()); }
    IPtr<IOTASourceEditor> GetModuleFileEditor(int Index) override
    {
        // A new buffer and editor are made on each call; nothing is kept between calls.
        return IPtr<IOTASourceEditor>(
            new TSourceEditor(IPtr<TEditBuffer>(new TEditBuffer(EditorFiles.at(Index), {})), EditorFiles.at(Index)));
    }
    IPtr<IOTASourceEditor> GetCurrentEditor() override
    {
        // CurrentEditor has to be one of EditorFiles: for another name indexOf gives -1, which is
        // out of range for at().
        return CurrentEditor.isEmpty() ? IPtr<IOTASourceEditor>()
                                       : GetModuleFileEditor(int(EditorFiles.indexOf(CurrentEditor)));
    }
    bool GetModuleErrors(const QString& File, TOTAErrors& Errors) override
    {
        // The request is noted before the answer is chosen, so HostAsked also lists the requests
        // answered false.
        HostAsked << File;
        // False leaves Errors untouched and sends the provider on to the file symbols.
        if (!HostHasErrors) return false;
        Errors = HostErrors;
        return true;
    }
    IOrnithErrorSource* source() { return Symbols.get(); }

    QString FileName = u"/src/Shapes.pas"_s;
    QStringList EditorFiles{u"/src/Shapes.pas"_s};
    QString CurrentEditor;
    IPtr<fpcfilesymbols::TCannedFileSymbols> Symbols{new fpcfilesymbols::TCannedFileSymbols};
    // The two flags give three cases: no host source (HostAnswers false), a source that answers
    // false, and a source that answers with HostErrors.
    bool HostAnswers = false, HostHasErrors = false;
    TOTAErrors HostErrors;
    QStringList HostAsked;
    QList<IPtr<IOTAModuleNotifier>> Notifiers;
};

// This finds a provider attached as a notifier, which is how a module that is a plain IOTAModule,
// like TFakeModule, keeps it.
IPtr<IOTAModuleErrors> providerOf(TFakeModule* Module)
{
    for (const auto& n : Module->Notifiers)
        if (const auto p = Supports<IOTAModuleErrors>(n)) return p;
    return {};
}

// Arguments come line first, as in the text of an error message, while TOTACharPos has CharIndex
// first. The named initializers keep the two from being swapped. Characters are 0-based here.
TOTAError err(int Line, int Char, int StopLine, int StopChar, const QString& Text)
{
    return {Text, {.CharIndex = Char, .Line = Line}, {.CharIndex = StopChar, .Line = StopLine}};
}

} // namespace

TEST(OrnithFaultwiseTest, TheMemberGivesPascalUnitsAndProjectsAProvider)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* File;
        bool Expected;
    };
    // The files are all empty, so the name alone can decide. The upper-case name shows that the
    // extension is compared without case.
    for (const Case& c : {Case{"Shapes.pas", true}, Case{"SHAPES.PAS", true}, Case{"Main.opr", false},
                          Case{"Shapes.inc", false}, Case{"notes.txt", false}}) {
        const QString file = dir.filePath(QLatin1String(c.File));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const IPtr<TDocumentModule> module = kx::openModule(file);
        EXPECT_EQ(TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(IPtr<IInterface>(module)), c.Expected) << c.File;
    }
    // The modules are closed while dir is still in scope, because its destructor deletes the files
    // under them.
    kx::closeAllModules();

    // A module one of whose file editors edits a unit (rule 2).
    IPtr<TFakeModule> form(new TFakeModule);
    // The module's own name is not a unit's, so a positive answer has to come from the list of
    // editors.
    form->FileName = u"/src/Shapes.ofm"_s;
    form->EditorFiles = {u"/src/Shapes.ofm"_s, u"/src/Shapes.pas"_s};
    EXPECT_TRUE(
        TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(IPtr<IInterface>(static_cast<IOTAModule*>(form.get()))));
    // The same module without the unit's editor fails, which ties the answer above to that editor.
    form->EditorFiles = {u"/src/Shapes.ofm"_s};
    EXPECT_FALSE(
        TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(IPtr<IInterface>(static_cast<IOTAModule*>(form.get()))));

    // A Pascal project qualifies (rule 3), another project does not.
    IPtr<TBaseOrnithProject> pascal(new TBaseOrnithProject(u"/proj/App.oproj"_s, u"Application"_s));
    EXPECT_TRUE(TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(
        IPtr<IInterface>(static_cast<IOTAProject*>(pascal.get()))));
    IPtr<TConfigurableProject> other(new TConfigurableProject(u"Other"_s));
    EXPECT_FALSE(
        TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(IPtr<IInterface>(static_cast<IOTAProject*>(other.get()))));

    // The project answers its provider as a module handler.
    OrnithFaultwiseModuleHandler::IDERegister();
    // The member must be registered before the gauntlet runs, or nothing would attach a provider
    // to the project.
    kx::runModuleHandlerGauntlet(IPtr<IInterface>(static_cast<IOTAProject*>(pascal.get())));
    // The query goes to the project itself and not to a list of notifiers: a module handler's
    // interfaces are reached through the module.
    EXPECT_TRUE(Supports<IOTAModuleErrors>(IPtr<IOTAProject>(pascal.get())));
    // This takes the member and its providers out again, so that later tests start without them.
    OrnithFaultwiseModuleHandler::finalization();
}

TEST(OrnithFaultwiseTest, ErrorsArriveWithColumnsMadeZeroBased)
{
    IPtr<TFakeModule> module(new TFakeModule);
    // Create's result is dropped on purpose: the module's notifier list holds the provider from
    // here on.
    TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
    const IPtr<IOTAModuleErrors> provider = providerOf(module.get());
    ASSERT_TRUE(provider) << "the module holds the provider as its notifier";
    // Columns 1 and 5 become 0 and 4. In the second error the low 16 bits count: 0x10007 gives 7
    // and then 6, 0x20002 gives 2 and then 1. Lines stay as they are.
    module->Symbols->Errors = {{10, 1, 10, 5, u"Identifier not found \"x\""_s},
                               {3, 0x10007, 4, 0x20002, u"high bits of the columns are not counted"_s}};
    EXPECT_EQ(provider->GetErrors(u"/src/Shapes.pas"_s),
              (TOTAErrors{err(10, 0, 10, 4, u"Identifier not found \"x\""_s),
                          err(3, 6, 4, 1, u"high bits of the columns are not counted"_s)}));
    // One call to GetErrors makes one request to the symbols, with the name as it was passed.
    EXPECT_EQ(module->Symbols->Requested, QStringList{u"/src/Shapes.pas"_s});
    EXPECT_EQ(module->Symbols->LastArray->AccessCount(), 0) << "the data access is released";

    // The file asked for: the one named, else the current editor's, else the module's.
    module->Symbols->Requested.clear();
    module->EditorFiles = {u"/src/Shapes.pas"_s, u"/src/Main.opr"_s};
    module->CurrentEditor = u"/src/Main.opr"_s;
    // With no name given, the current editor's file is asked for, though the module's own file is
    // another one.
    provider->GetErrors({});
    module->CurrentEditor.clear();
    // Without a current editor the module's FileName is used.
    provider->GetErrors({});
    // The filter lets a program file through as well as a unit, compares the extension without
    // case and passes the name on in its original spelling.
    provider->GetErrors(u"/src/Main.OPR"_s);
    EXPECT_EQ(module->Symbols->Requested, (QStringList{u"/src/Main.opr"_s, u"/src/Shapes.pas"_s, u"/src/Main.OPR"_s}));
}

TEST(OrnithFaultwiseTest, TheHostsSourceIsAskedFirstAndOtherFilesGetNothing)
{
    IPtr<TFakeModule> module(new TFakeModule);
    TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
    const IPtr<IOTAModuleErrors> provider = providerOf(module.get());
    ASSERT_TRUE(provider);
    module->Symbols->Errors = {{1, 1, 1, 1, u"from the symbols"_s}};

    // The filter stops the request before the symbols are asked for an error source, which the
    // count of 0 shows.
    EXPECT_TRUE(provider->GetErrors(u"/src/Shapes.inc"_s).isEmpty());
    EXPECT_EQ(module->Symbols->SourceRequests, 0) << "an include file is not asked of the file symbols";

    module->HostAnswers = true;
    EXPECT_EQ(provider->GetErrors(u"/src/Shapes.pas"_s).size(), 1) << "the host's source answers false: the symbols";
    module->HostHasErrors = true;
    module->HostErrors = {err(2, 3, 2, 4, u"from the host"_s)};
    // The host is asked before the file filter applies, so even an include file gets its errors.
    // They come back unchanged: characters 3 and 4 are not lowered by one.
    EXPECT_EQ(provider->GetErrors(u"/src/Shapes.inc"_s), module->HostErrors);
    EXPECT_EQ(provider->GetErrors(u"/src/Shapes.pas"_s), module->HostErrors);
    // The very first request, made while HostAnswers was false, is missing here because the module
    // did not offer the interface then.
    EXPECT_EQ(module->HostAsked, (QStringList{u"/src/Shapes.pas"_s, u"/src/Shapes.inc"_s, u"/src/Shapes.pas"_s}));
}

TEST(OrnithFaultwiseTest, EveryFailureGivesNoErrors)
{
    using Canned = fpcfilesymbols::TCannedFileSymbols;
    // Each mode breaks another step on the way from the file symbols to the errors, and the caller
    // sees the same empty list for each.
    for (const Canned::TMode mode : {Canned::NoSource, Canned::SourceFails, Canned::NoArray, Canned::Records,
                                     Canned::ErrorsFail, Canned::LockedArray}) {
        // A new module for each mode is needed because a provider keeps the file symbols it
        // fetched on first use.
        IPtr<TFakeModule> module(new TFakeModule);
        TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
        const IPtr<IOTAModuleErrors> provider = providerOf(module.get());
        ASSERT_TRUE(provider);
        // The mode can be set after Create, since attaching a provider does not yet ask the
        // symbols for errors.
        module->Symbols->Mode = mode;
        // Records with an empty list: the array has no elements.
        if (mode == Canned::LockedArray) module->Symbols->Errors = {{1, 1, 1, 1, u"x"_s}};
        EXPECT_TRUE(provider->GetErrors(u"/src/Shapes.pas"_s).isEmpty()) << int(mode);
        if (mode == Canned::LockedArray) {
            // A request that fails on the array must not leave an access counted on it either.
            EXPECT_EQ(module->Symbols->LastArray->AccessCount(), 0);
        }
    }

    // Without file symbols at all.
    IPtr<TFakeModule> bare(new TFakeModule);
    // Without Symbols the module's QueryInterface ends in E_NOINTERFACE, so the provider finds
    // nothing to ask.
    bare->Symbols = nullptr;
    TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(bare.get())));
    EXPECT_TRUE(providerOf(bare.get())->GetErrors(u"/src/Shapes.pas"_s).isEmpty());
}

TEST(OrnithFaultwiseTest, AfterTheModuleWentNothingIsAsked)
{
    IPtr<TFakeModule> module(new TFakeModule);
    TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
    // This reference keeps the provider alive after the module lets go of it, so that it can still
    // be asked below.
    const IPtr<IOTAModuleErrors> provider = providerOf(module.get());
    ASSERT_TRUE(provider);
    module->Symbols->Errors = {{1, 1, 1, 1, u"x"_s}};
    // One error first proves that the provider works; the empty list further down is then due to
    // Destroyed alone.
    ASSERT_EQ(provider->GetErrors(u"/src/Shapes.pas"_s).size(), 1);
    // The count before Destroyed is the baseline: an equal count at the end means that the symbols
    // were not even asked, not merely that the answer was thrown away.
    const int asked = module->Symbols->SourceRequests;
    Supports<IOTANotifier>(provider)->Destroyed();
    EXPECT_FALSE(module->Notifiers.at(0)) << "the provider took itself off the module";
    EXPECT_TRUE(provider->GetErrors(u"/src/Shapes.pas"_s).isEmpty());
    EXPECT_EQ(module->Symbols->SourceRequests, asked);
}

TEST(OrnithFaultwiseTest, RequestsAndTheModuleGoingAwayFromTwoThreads)
{
    IPtr<TFakeModule> module(new TFakeModule);
    TOrnithModuleErrors::Create(IPtr<IInterface>(static_cast<IOTAModule*>(module.get())));
    const IPtr<IOTAModuleErrors> provider = providerOf(module.get());
    ASSERT_TRUE(provider);
    module->Symbols->Errors = {{1, 1, 1, 1, u"x"_s}};
    // Written by the asking thread alone and read after join, so it needs no lock of its own.
    int answered = 0;
    std::thread asker([&] {
        for (int i = 0; i < 200; ++i) answered += int(provider->GetErrors(u"/src/Shapes.pas"_s).size());
    });
    // This runs while the other thread may be inside GetErrors; the provider's lock makes one wait
    // for the other.
    Supports<IOTANotifier>(provider)->Destroyed();
    asker.join();
    // How many requests get in before Destroyed depends on timing, from 0 to 200 with one error
    // each, so only the upper bound can be checked. The firm result is the empty list after the
    // join.
    EXPECT_LE(answered, 200);
    EXPECT_TRUE(provider->GetErrors(u"/src/Shapes.pas"_s).isEmpty());
}

TEST(OrnithFaultwiseTest, TheCompilersErrorsAreMarkedInTheOpenUnit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath(u"Shapes.pas"_s);
    {
        // The inner block closes the file, which writes its text out before the module is opened.
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Shapes;\ninterface\nprocedure Draw;\nimplementation\nprocedure Draw;\nbegin\n"
                "  x := 1;\n  Dra;\nend;\nend.\n");
    }
    // The symbols and the gauntlet member have to be in place before showModule, since a module
    // gets its provider when it is made. The handle stays in scope to the end of the test.
    const kx::RegistrationHandle symbols = fpcfilesymbols::install();
    OrnithFaultwiseModuleHandler::IDERegister();
    const IPtr<TDocumentModule> module = kx::showModule(unit);
    ASSERT_EQ(kx::moduleErrorProviders(module.get()).size(), 1) << "the gauntlet attached the provider";

    kx::refreshModuleErrorMarks(module.get());
    const QMap<int, TOTAErrors> marks = kx::errorMarks(module->Buffer().get());
    ASSERT_EQ(marks.keys(), (QList<int>{7, 8})) << "lines as the compiler counts them";
    EXPECT_EQ(marks[7], (TOTAErrors{err(7, 2, 7, 2, u"Identifier not found \"x\""_s)})) << "column 3 becomes index 2";
    // For the second error the start alone is checked; its wording and its end are left open.
    EXPECT_EQ(marks[8].at(0).Start, (TOTACharPos{.CharIndex = 2, .Line = 8}));

    // The user mends the text: the next refresh finds the buffer's errors, not the file's.
    module->Buffer()->SetText(u"unit Shapes;\ninterface\nprocedure Draw;\nimplementation\nprocedure Draw;\nbegin\n"
                              "end;\nend.\n"_s);
    kx::refreshModuleErrorMarks(module.get());
    EXPECT_TRUE(kx::errorMarks(module->Buffer().get()).isEmpty());

    // The module closes: its provider hears it and leaves.
    const IPtr<IOTAModuleErrors> provider = kx::moduleErrorProviders(module.get()).at(0);
    ASSERT_TRUE(kx::closeModule(unit));
    // The provider is gone from the module's handlers, and the reference taken before closing lets
    // the next line ask it once more.
    EXPECT_TRUE(module->ModuleHandlers().isEmpty());
    EXPECT_TRUE(provider->GetErrors(unit).isEmpty());
    OrnithFaultwiseModuleHandler::finalization();
}
