// The explorers' plumbing of the host: an edit view's source module found
// among the open document modules when a module handler offers an
// explorer, the parse scheduler that runs the explorers' parses on the
// parse thread's turn, and a controller withdrawn by its package.
#include "hostdesign/ExplorerController.h"
#include "hostdesign/DocumentModules.h"
#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A module handler that offers the module an explorer.
class TExplorerHandler : public TInterfacedObject, public IExplorerEditModule {
public:
    KX_INTERFACES(IExplorerEditModule)
    IPtr<IExplorerController> GetExplorerController() override { return {}; }
    IPtr<IOTAEditBuffer> GetEditBuffer() override { return {}; }
};

// A module handler that offers nothing of the kind.
class TOtherHandler : public TInterfacedObject, public IOTANotifier {
public:
    KX_INTERFACES(IOTANotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

class ExplorerControllerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kx::closeAllModules();
        kx::clearSourceModules();
    }
    QString write(const QString& Name)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text\n");
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ExplorerControllerTest, AnOpenModuleIsTheSourceModuleOnlyWhileAHandlerOffersAnExplorer)
{
    const QString withExplorer = write(QStringLiteral("page.html"));
    const QString without = write(QStringLiteral("Unit1.pas"));
    const IPtr<TDocumentModule> page = kx::openModule(withExplorer);
    const IPtr<TDocumentModule> unit = kx::openModule(without);
    unit->AddModuleHandler(IPtr<IInterface>(static_cast<IOTANotifier*>(new TOtherHandler)));
    EXPECT_FALSE(SourceModuleOf(withExplorer)) << "no handler offers an explorer yet";
    const IPtr<IInterface> handler(static_cast<IExplorerEditModule*>(new TExplorerHandler));
    page->AddModuleHandler(handler);

    struct Case {
        QString name;
        TDocumentModule* expected;
    };
    const QString relative = QDir::current().relativeFilePath(withExplorer);
    const std::vector<Case> cases{{withExplorer, page.get()},
                                  // Another spelling of the same file.
                                  {relative, page.get()},
                                  {dir.path() + QStringLiteral("/./page.html"), page.get()},
                                  {without, nullptr},
                                  {dir.filePath(QStringLiteral("closed.html")), nullptr},
                                  {QString(), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(SourceModuleOf(c.name).get(), static_cast<IInterface*>(c.expected));
    }
    ASSERT_TRUE(Supports<IExplorerEditModule>(SourceModuleOf(withExplorer)));

    // What registered itself answers first; taken away, the open module again.
    const IPtr<IInterface> registered(static_cast<IExplorerEditModule*>(new TExplorerHandler));
    RegisterSourceModule(withExplorer, registered);
    EXPECT_EQ(SourceModuleOf(withExplorer).get(), registered.get());
    RegisterSourceModule(withExplorer, {});
    EXPECT_EQ(SourceModuleOf(withExplorer).get(), static_cast<IInterface*>(page.get()));

    // The handler removed, or the module closed: found no more.
    page->RemoveModuleHandler(handler);
    EXPECT_FALSE(SourceModuleOf(withExplorer));
    page->AddModuleHandler(handler);
    ASSERT_TRUE(kx::closeModule(withExplorer));
    EXPECT_FALSE(SourceModuleOf(withExplorer));
}

// An explorer that counts its parses; the gate, when set, holds a parse
// until it is opened.
class TCountingExplorer : public TInterfacedObject, public IParsedExplorer {
public:
    KX_INTERFACES(IParsedExplorer)
    ~TCountingExplorer() override { kx::cancelScheduledParses(this); }
    void Parse() override
    {
        started.set_value();
        if (gate.valid()) gate.wait();
        if (cancelInside) kx::cancelScheduledParses(this);
        ++parses;
        ended = true;
        started = std::promise<void>();
    }
    void Modified() override { ParseThreadModified(this); }

    std::atomic<int> parses{0};
    std::atomic<bool> ended{false};
    std::promise<void> started;
    std::shared_future<void> gate;
    bool cancelInside = false;
};

TEST_F(ExplorerControllerTest, TheParseThreadsTurnRunsEachExplorerAskedForOnceAndACancelledOneNot)
{
    // Whatever an earlier test left waiting goes first.
    kx::runScheduledParses();
    const IPtr<TCountingExplorer> a(new TCountingExplorer), b(new TCountingExplorer), c(new TCountingExplorer);
    const int woken = kx::parseThreadModifiedCount();
    const int run = kx::scheduledParsesRun();
    a->Modified();
    a->Modified();
    b->Modified();
    c->Modified();
    EXPECT_EQ(kx::parseThreadModifiedCount(), woken + 4) << "every request wakes the parse thread";
    kx::cancelScheduledParses(c.get());
    int ran = -1;
    std::thread([&] { ran = kx::runScheduledParses(); }).join();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(a->parses, 1);
    EXPECT_EQ(b->parses, 1);
    EXPECT_EQ(c->parses, 0);
    EXPECT_EQ(kx::scheduledParsesRun(), run + 2);
    EXPECT_EQ(kx::runScheduledParses(), 0) << "nothing waits any more";

    // An explorer that goes takes back what it asked for.
    {
        const IPtr<TCountingExplorer> gone(new TCountingExplorer);
        gone->Modified();
    }
    EXPECT_EQ(kx::runScheduledParses(), 0);

    // A parse that cancels its own explorer's parses does not wait for itself.
    a->cancelInside = true;
    a->Modified();
    std::thread([&] { ran = kx::runScheduledParses(); }).join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(a->parses, 2);
}

TEST_F(ExplorerControllerTest, ACancelWaitsForTheExplorersRunningParse)
{
    kx::runScheduledParses();
    const IPtr<TCountingExplorer> e(new TCountingExplorer);
    std::promise<void> open;
    e->gate = open.get_future().share();
    std::future<void> started = e->started.get_future();
    e->Modified();
    std::thread parseThread([] { kx::runScheduledParses(); });
    started.wait();
    bool endedWhenCancelReturned = false;
    std::thread canceller([&] {
        kx::cancelScheduledParses(e.get());
        endedWhenCancelReturned = e->ended;
    });
    open.set_value();
    canceller.join();
    parseThread.join();
    EXPECT_TRUE(endedWhenCancelReturned);
    EXPECT_EQ(e->parses, 1);
}

// A controller that does nothing.
class TIdleController : public TModuleExplorer {
public:
    IPtr<IModuleExplorer> CreateExplorer() override { return {}; }
};

TEST_F(ExplorerControllerTest, AWithdrawnControllerIsHeardByTheHandlersStillAdded)
{
    const IPtr<IExplorerController> controller(new TIdleController);
    QList<IExplorerController*> heard;
    {
        const kx::RegistrationHandle handler =
            kx::addExplorerWithdrawnHandler([&](IExplorerController* c) { heard << c; });
        kx::withdrawExplorerController(controller.get());
        kx::withdrawExplorerController(nullptr);
    }
    kx::withdrawExplorerController(controller.get());
    EXPECT_EQ(heard, QList<IExplorerController*>{controller.get()});
}

} // namespace
