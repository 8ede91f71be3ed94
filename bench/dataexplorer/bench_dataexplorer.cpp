// The data explorer over a 10,000-table SQLite file through the fixture
// plug-in, beside `sqlite3 <db> .tables` in the same run.  Goals: expanding
// the Tables node within 10 times the listing's time, and refreshing it
// with one table expanded (state saved, lists discarded, children rebuilt,
// state restored) within 20 times.
//
//   bench_dataexplorer [tables] [rounds]
#include "Median.h"
#include "dbviewhost/DataExplorerIDEImpl.h"
#include "dbviewhost/ExplorerNodesHelper.h"
#include "dbviewhost/TreeViewState.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/RegistrationHandles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The smallest tree frame the explorer code can work with: it owns the tree, hands it out through
// GetTree, and fills nodes when they are expanded. The handler captures this, which is sound
// because the tree is a member and lives no longer than the frame.
class Frame : public TInterfacedObject, public ITreeFrame {
public:
    KX_INTERFACES(ITreeFrame)
    TBaseVirtualTree tree;
    Frame()
    {
        tree.OnExpanding = [this](PVirtualNode n, bool&) { build(n); };
    }
    // Adds the children of n from its item's array. The node's scopes are copied to a local stack
    // first, and that stack is what AddChildNodes works with.
    void build(PVirtualNode n)
    {
        TNodeData* d = TDataNodeHelper::GetNodeData(&tree, n);
        TScopeList stack;
        stack.AddRange(d->Scopes);
        TDataNodeHelper::AddChildNodes(&tree, n, &stack, d->Item->GetItemsArray(), false);
    }
    // The state has to be taken while the old children still exist, because DeleteChildren
    // destroys the nodes it describes. Only the children go; n itself stays valid, so build can
    // read its data again. Selection and top are restored last, when there are new nodes to find.
    void refresh(PVirtualNode n)
    {
        TTreeViewState state(this);
        TNodeData* d = TDataNodeHelper::GetNodeData(&tree, n);
        {
            TScopeList stack;
            stack.AddRange(d->Scopes);
            TDataNodeHelper::RefreshChildNodes(&tree, n, &stack, d->Item->GetItemsArray(), false);
        }
        tree.DeleteChildren(n);
        build(n);
        state.RestoreSelection();
        state.RestoreTop();
    }
    TBaseVirtualTree* GetTree() override { return &tree; }
    // The benchmark calls build and refresh itself, so these requests from the interface are left
    // empty.
    void RefreshNode(QObject*, const IPtr<IOTADataExplorerItem>&, bool) override {}
    void DeleteNode(QObject*) override {}
    void SelectNewChildNode(QObject*, const IPtr<IOTADataExplorerItem>&, const QString&) override {}
    void RefreshChildNode(QObject*, const IPtr<IOTADataExplorerItem>&, const QString&, bool) override {}
};

using kx::bench::median;

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

// Returns 1 when the database or a package cannot be set up. Missed goals are only printed, and
// the exit code stays 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    {
        // One transaction around all the statements; otherwise SQLite would commit each table on
        // its own, which makes the set-up far slower.
        QString sql = QStringLiteral("begin;\n");
        // Names are padded to five digits, so table 42 is T00042. The lookup of the middle table
        // further down must use the same format.
        for (int i = 0; i < tables; ++i)
            sql += QStringLiteral("create table T%1(ID integer, NAME text);\n").arg(i, 5, 10, QLatin1Char('0'));
        sql += QStringLiteral("commit;\n");
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {db});
        p.write(sql.toUtf8());
        // Closing standard input is what lets sqlite3 finish; without it the wait below would run
        // to its ten-minute limit.
        p.closeWriteChannel();
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 could not make the database\n");
            return 1;
        }
    }
    // Set before the packages are loaded, so the fixture can find the path from its first use.
    qputenv("KX_EXPLORER_SQLITE_DB", db.toLocal8Bit());

    DataExplorerImpl::initialization();
    IPtr<TDataExplorerIDEService> service(new TDataExplorerIDEService);
    // The handle is kept in a variable so that the registration can be ended explicitly at
    // shutdown, after the packages are unloaded.
    auto extension = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service.get())));
    kx::PackageLoader loader;
    QString error;
    // The || keeps the order: the services package loads first, and the fixture is tried only if
    // that worked. error then holds the message of the one that failed.
    if (!loader.loadPackage(QStringLiteral(KX_BENCH_PACKAGES "/dbviewservices.so"), &error)
        || !loader.loadPackage(QStringLiteral(KX_BENCH_FIXTURES "/dbviewfxsqlite.so"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> listing, expand, refresh;
    int shown = 0;
    for (int r = 0; r < rounds; ++r) {
        // The listing's time covers starting sqlite3, opening the database and reading the whole
        // output.
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {db, QStringLiteral(".tables")});
        p.waitForFinished(600000);
        p.readAllStandardOutput();
        listing.push_back(msSince(t));

        // A new frame each round, so the Tables node starts without children from the round
        // before. The tree is searched only after the frame is registered.
        IPtr<Frame> frame(new Frame);
        RegisterTreeFrame(frame.get());
        PVirtualNode root = frame->tree.GetFirst();
        PVirtualNode tablesNode =
            TDataNodeHelper::FindChildNodeName(&frame->tree, root, QStringLiteral("Tables"), false);
        {
            // A fresh listing each round: the plug-in forgets its tables.
            TScopeList stack;
            stack.AddRange(TDataNodeHelper::GetNodeData(&frame->tree, tablesNode)->Scopes);
            TDataNodeHelper::RefreshChildNodes(&frame->tree, tablesNode, &stack,
                                               TDataNodeHelper::GetNodeItem(&frame->tree, tablesNode)->GetItemsArray(),
                                               false);
        }
        t.restart();
        // Expanding runs the OnExpanding handler and so build, which is the work being timed; the
        // refresh above stays outside the clock.
        frame->tree.SetExpanded(tablesNode, true);
        expand.push_back(msSince(t));
        // Printed beside the table count, so a listing that came up short shows in the output.
        shown = frame->tree.ChildCount(tablesNode);

        // With 10,000 tables this is T05000; with one table it is T00000, so the name exists for
        // any count. Expanding it and going to it gives the refresh an open child and a position
        // to restore.
        PVirtualNode middle = TDataNodeHelper::FindChildNodeName(
            &frame->tree, tablesNode, QStringLiteral("T%1").arg(tables / 2, 5, 10, QLatin1Char('0')), false);
        frame->tree.SetExpanded(middle, true);
        TDataNodeHelper::GotoNode(&frame->tree, middle, true);
        t.restart();
        frame->refresh(tablesNode);
        refresh.push_back(msSince(t));
        // Unregistered while frame still holds it, as the last reference goes at the end of the
        // round.
        UnregisterTreeFrame(frame.get());
    }
    const double l = median(listing), e = median(expand), f = median(refresh);
    std::printf("tables %d (shown %d), rounds %d\n", tables, shown, rounds);
    std::printf("sqlite3 .tables   %9.1f ms\n", l);
    std::printf("expand Tables     %9.1f ms  %.2f x  goal <= 10 x: %s\n", e, e / l, e <= 10 * l ? "met" : "MISSED");
    std::printf("refresh Tables    %9.1f ms  %.2f x  goal <= 20 x: %s\n", f, f / l, f <= 20 * l ? "met" : "MISSED");
    // Shutdown mirrors the set-up: packages first, then the service's registration, then the
    // unit's finalization.
    loader.unloadAll();
    extension.reset();
    DataExplorerImpl::finalization();
    return 0;
}
