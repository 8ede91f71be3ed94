// Helpers of the Code Explorer tests: a module over a file, a fixture with
// a private folder and fresh Code Explorer options, node paths by caption,
// and a model listener that records what it was told.
#pragma once

#include "ornithworkbenchextras/UnitInfoModel.h"

#include "hostdesign/ModExplorerOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>

// The smallest module a model can be opened on: it knows its file name and nothing else.
// MakeModule wraps it for the fixture's users.
class TExplorerTestModule final : public TInterfacedObject, public Updaters::IModule {
public:
    KX_INTERFACES(Updaters::IModule)
    explicit TExplorerTestModule(QString File) : FFile(std::move(File)) {}
    QString GetFileName() override { return FFile; }

private:
    QString FFile;
};

// Takes events through both listener interfaces and puts them in one list, so a test need not care
// which way an event came. The mutex guards the list and the counters. Begins and Ends are read
// directly, so read them only after the update has finished.
class TRecordingListener final : public TInterfacedObject, public IGraphModelListener, public IEventListener {
public:
    KX_INTERFACES(IGraphModelListener, IEventListener)
    void BeginUpdate() override
    {
        std::lock_guard g(FMutex);
        ++Begins;
    }
    void EndUpdate() override
    {
        std::lock_guard g(FMutex);
        ++Ends;
    }
    void ModelChanged(const TGraphModelEvent& E) override { Record(E); }
    void EventFired(const TGraphModelEvent& E) override { Record(E); }
    bool Changed(PascalParserNodes::TNode* Node)
    {
        // Events hold the location as an IGraphLocation pointer, so the node is cast to that base
        // before the addresses are compared.
        std::lock_guard g(FMutex);
        for (const auto& [code, loc] : FEvents)
            if (code == gmeChanged && loc == static_cast<IGraphLocation*>(Node)) return true;
        return false;
    }
    int Count(int Code)
    {
        std::lock_guard g(FMutex);
        int n = 0;
        for (const auto& e : FEvents) n += e.first == Code;
        return n;
    }
    int Begins = 0, Ends = 0;

private:
    void Record(const TGraphModelEvent& E)
    {
        std::lock_guard g(FMutex);
        // Only the address is kept, not a reference. A removed node may be gone by the time the
        // list is read, so the pointer serves for comparing and must not be followed.
        FEvents << qMakePair(E.Code, E.Location.get());
    }
    std::mutex FMutex;
    QList<QPair<int, IGraphLocation*>> FEvents;
};

class ExplorerTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options must exist before the Reset below. That Reset gives each test the default
        // options, whatever ran before it.
        kx::createModExplorerOpts();
        PascalParserNodes::OptionCache().ConnectListener();
        ModExplorerOpts()->Reset();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        // Waiting comes first, so that a parse still running does not meet reset options or an
        // emptied manager cache.
        Pasmgr::ParseThread().WaitIdle(10000);
        ModExplorerOpts()->Reset();
        Pasmgr::ManagerCache::Clear();
    }
    QString WriteUnit(const QString& Name, const QString& Text)
    {
        const QString path = FDir.filePath(Name);
        // Opening for writing truncates, so writing the same name again replaces the unit; tests
        // use this to change a source between two parses. The file is closed when f goes out of
        // scope at the return.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Text.toUtf8());
        return path;
    }
    static QString ReadFile(const QString& Path)
    {
        QFile f(Path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    static IPtr<IInterface> MakeModule(const QString& Path) { return IPtr<IInterface>(new TExplorerTestModule(Path)); }
    static QStringList ChildTexts(PascalParserNodes::TNode* Node)
    {
        QStringList out;
        // A null node gives an empty list, so a failed Path shows up as a mismatch and not as a
        // crash.
        if (Node)
            for (const auto& c : Node->Children()) out << c->GetString();
        return out;
    }
    // The node reached by captions from Node; null (and a failure) when a step is missing.
    static PascalParserNodes::TNode* Path(PascalParserNodes::TNode* Node, std::initializer_list<const char*> Steps)
    {
        // Steps are compared with the whole caption, so they depend on the options:
        // "TBar(TPersistent)" with declaration syntax, "TBar" without. Among equal captions the
        // first child wins. After a missing step Node is null, and each remaining step adds its
        // own failure.
        for (const char* step : Steps) {
            PascalParserNodes::TNode* next = nullptr;
            if (Node)
                for (const auto& c : Node->Children())
                    if (c->GetString() == QString::fromUtf8(step)) {
                        next = c.get();
                        break;
                    }
            if (!next)
                ADD_FAILURE() << "no node " << step << " under " << (Node ? qPrintable(Node->GetString()) : "(none)");
            Node = next;
        }
        return Node;
    }
    QTemporaryDir FDir;
};
