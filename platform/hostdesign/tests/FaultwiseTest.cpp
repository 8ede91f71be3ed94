// Tests of the host's error marks: marks kept per start line of a buffer,
// replaced or added, dropped with the buffer's editor, the refresh asking
// every provider in order, and a document module's providers: the module
// handlers the gauntlet gave it.
#include "hostdesign/Faultwise.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ModuleHandlers.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Checks how errors travel from providers to the marks of a buffer. A canned provider returns a
// fixed list and records the file names it was asked about, so a test can compare both the marks
// that arrive and the questions that were put. Marks hang on open buffers, which the fixture
// closes after each test. The last test takes the longer way: a gauntlet member attaches the
// provider when a module is made, and refreshing that module fills the marks of its buffer.
class TCannedErrors : public TInterfacedObject, public IOTAModuleErrors {
public:
    KX_INTERFACES(IOTAModuleErrors)
    explicit TCannedErrors(TOTAErrors Errors) : FErrors(std::move(Errors)) {}
    TOTAErrors GetErrors(const QString& FileName) override
    {
        Asked << FileName;
        return FErrors;
    }
    QStringList Asked;

private:
    TOTAErrors FErrors;
};

// Builds an error one character wide. The line is the earlier parameter but the second half of
// each position, so err("three", 10, 4) runs from {4, 10} to {5, 10}.
TOTAError err(const QString& Text, int Line, int Char = 0) { return {Text, {Char, Line}, {Char + 1, Line}}; }

class FaultwiseTest : public ::testing::Test {
protected:
    void TearDown() override { kx::closeAllEditors(); }
};

} // namespace

TEST_F(FaultwiseTest, MarksAreKeptPerLineReplacedOrAdded)
{
    const IPtr<TEditBuffer> a = kx::openEditor(u"/src/A.pas"_s, u"unit A;\n"_s);
    const IPtr<TEditBuffer> b = kx::openEditor(u"/src/B.pas"_s, u"unit B;\n"_s);
    kx::UpdateErrorMarks({err(u"one"_s, 10), err(u"two"_s, 3), err(u"three"_s, 10, 4)}, a.get(), true);
    const auto marks = kx::errorMarks(a.get());
    EXPECT_EQ(marks.keys(), (QList<int>{3, 10}));
    EXPECT_EQ(marks.value(10), (TOTAErrors{err(u"one"_s, 10), err(u"three"_s, 10, 4)})) << "in the order given";
    EXPECT_TRUE(kx::errorMarks(b.get()).isEmpty()) << "marks belong to one buffer";

    kx::UpdateErrorMarks({err(u"four"_s, 3)}, a.get(), false);
    EXPECT_EQ(kx::errorMarks(a.get()).value(3), (TOTAErrors{err(u"two"_s, 3), err(u"four"_s, 3)}));
    // With true the marks of all lines go, not just those on the lines given: 3 and 10 disappear
    // although the list names only 7.
    kx::UpdateErrorMarks({err(u"five"_s, 7)}, a.get(), true);
    EXPECT_EQ(kx::errorMarks(a.get()).keys(), QList<int>{7});
    kx::UpdateErrorMarks({}, a.get(), true);
    EXPECT_TRUE(kx::errorMarks(a.get()).isEmpty());

    kx::UpdateErrorMarks({err(u"x"_s, 1)}, nullptr, true); // ignored
}

TEST_F(FaultwiseTest, MarksLeaveWithTheEditor)
{
    const IPtr<TEditBuffer> a = kx::openEditor(u"/src/A.pas"_s, u"unit A;\n"_s);
    kx::UpdateErrorMarks({err(u"one"_s, 1)}, a.get(), true);
    // The test's own pointer keeps the buffer object alive after its editor closes, so it can
    // still be asked about below.
    kx::closeEditor(a);
    EXPECT_TRUE(kx::errorMarks(a.get()).isEmpty());
    kx::UpdateErrorMarks({err(u"late"_s, 1)}, a.get(), true);
    EXPECT_TRUE(kx::errorMarks(a.get()).isEmpty()) << "a closed buffer takes no marks";
}

TEST_F(FaultwiseTest, TheRefreshAsksEveryProviderInOrder)
{
    const IPtr<TEditBuffer> a = kx::openEditor(u"/src/A.pas"_s, u"unit A;\n"_s);
    kx::UpdateErrorMarks({err(u"old"_s, 2)}, a.get(), true);
    IPtr<TCannedErrors> first(new TCannedErrors({err(u"first"_s, 5)}));
    IPtr<TCannedErrors> second(new TCannedErrors({err(u"second"_s, 5), err(u"other"_s, 9)}));
    kx::refreshErrorMarks({IPtr<IOTAModuleErrors>(first.get()), {}, IPtr<IOTAModuleErrors>(second.get())},
                          u"/src/A.pas"_s, a.get());
    EXPECT_EQ(first->Asked, QStringList{u"/src/A.pas"_s});
    EXPECT_EQ(second->Asked, QStringList{u"/src/A.pas"_s});
    const auto marks = kx::errorMarks(a.get());
    EXPECT_EQ(marks.keys(), (QList<int>{5, 9})) << "the refresh replaces the earlier marks";
    EXPECT_EQ(marks.value(5), (TOTAErrors{err(u"first"_s, 5), err(u"second"_s, 5)}));
}

namespace {
// A gauntlet member that gives every document module a canned provider and
// counts the modules it saw.
class TGiveProvider : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override
    {
        // The member is handed a bare interface; whatever is not a document module gets no
        // provider and is not counted.
        auto* module = dynamic_cast<TDocumentModule*>(Module.get());
        if (!module) return;
        ++Seen;
        module->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleErrors*>(Provider.get())));
    }
    IPtr<TCannedErrors> Provider{new TCannedErrors({err(u"mark"_s, 2)})};
    int Seen = 0;
};
} // namespace

TEST_F(FaultwiseTest, ADocumentModulesProvidersAreItsModuleHandlers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"A.pas"_s);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("unit A;\ninterface\n");
    f.close();
    IPtr<TGiveProvider> member(new TGiveProvider);
    const int index = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(member.get()), 5);
    const IPtr<TDocumentModule> module = kx::openModule(file);
    // Opening the same file again has to find the module already open; a second module would take
    // Seen to 2.
    kx::openModule(file);
    EXPECT_EQ(member->Seen, 1) << "the gauntlet sees a module when it is made";
    ASSERT_EQ(kx::moduleErrorProviders(module.get()).size(), 1);
    EXPECT_TRUE(Supports<IOTAModuleErrors>(module)) << "the module answers what its handlers answer";
    EXPECT_EQ(module->ModuleInterface()->GetFileName(), file);
    EXPECT_TRUE(Supports<IOTAModuleErrors>(module->ModuleInterface())) << "its ToolsAPI face answers what it answers";

    kx::refreshModuleErrorMarks(module.get());
    EXPECT_EQ(kx::errorMarks(module->Buffer().get()).keys(), QList<int>{2});
    EXPECT_EQ(member->Provider->Asked, QStringList{file});

    module->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleErrors*>(member->Provider.get())));
    EXPECT_EQ(module->ModuleHandlers().size(), 1) << "a handler added twice is kept once";
    ASSERT_TRUE(kx::closeModule(file));
    EXPECT_FALSE(kx::findModule(file));
    EXPECT_TRUE(module->ModuleHandlers().isEmpty()) << "closing lets the handlers go";
    // The module is gone already, so a second close finds nothing and returns false.
    EXPECT_FALSE(kx::closeModule(file));
    kx::removeModuleHandlerGauntletMember(index);
}
