// The to-do list taken down in the middle of a parse: the package's
// finalization waits for the parse thread's run of the list, and afterwards
// nothing of the list is alive (the outside source and the notifier it
// held are let go, the host's services no longer answer it).
#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/PascalUnitManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A guard against a hang, not a time anything is expected to take.
constexpr int kHangGuardMs = 10 * 60 * 1000;

// One-shot signal between two threads.
class Latch {
public:
    void Open()
    {
        std::lock_guard g(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock g(FMutex);
        FChanged.wait(g, [&] { return FOpen; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
};

// An outside source whose first count, asked on the parse thread, says so
// and then holds the parse until it is let go.
class THeldSource : public TInterfacedObject, public IOTAToDoManager {
public:
    KX_INTERFACES(IOTAToDoManager)
    int GetItemCount() override
    {
        if (QThread::currentThread() != qApp->thread() && !FHeldOnce.exchange(true)) {
            Entered.Open();
            Release.Wait();
        }
        return 0;
    }
    IPtr<INTAToDoItem> GetItem(int) override { return {}; }
    Latch Entered, Release;

private:
    std::atomic<bool> FHeldOnce{false};
};

class TWatch : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
};

TEST(ToDoUnload, FinalizationDuringAParseLeavesNothingOfTheListAlive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* key : {"HiddenCategories", "HiddenOwners", "HiddenItems"})
        AppIniFile()->WriteString(u"ToDo List"_s, QLatin1String(key), {});
    IDEToDoUpdaters::initialization();
    IDEToDoMgr::initialization();
    IDEToDoList::initialization();
    IDEToDoList::CreateToDoList();
    QWidget window;
    const IPtr<THeldSource> source(new THeldSource);
    const IPtr<TWatch> watch(new TWatch);
    {
        IPtr<TToDoList> list = ToDoList();
        ASSERT_TRUE(list);
        list->SetDisplayForm(&window);
        window.show();
        list->AddManager(IPtr<IOTAToDoManager>(source.get()));
        list->AddNotifier(IPtr<IInterface>(watch.get()));
        const QString unit = dir.filePath(u"A.pas"_s);
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{TODO 1: a}\n{TODO 2 -oAnn: b}\n");
        f.close();
        list->ViewInserted(unit); // wakes the parse thread
    }
    // The parse is running (held in the outside source) when the package goes.
    source->Entered.Wait();
    std::thread releaser([&] { source->Release.Open(); });
    IDEToDoList::finalization();
    IDEToDoMgr::finalization();
    IDEToDoUpdaters::finalization();
    releaser.join();

    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(kHangGuardMs));
    EXPECT_FALSE(ToDoList());
    EXPECT_FALSE(Supports<IOTAToDoServices>(KestrixIDEServices())) << "the services no longer answer the list";
    EXPECT_EQ(source->refCount(), 1) << "the outside source is let go";
    EXPECT_EQ(watch->refCount(), 1) << "the list is gone with its notifiers";
}

} // namespace
