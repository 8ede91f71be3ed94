// The host's parser-node machinery: tables and groups of a sub-list node
// become folder nodes (empty ones dropped, members in name or source
// order, groups by their sort strings, members straight under the node
// without grouping), and a refresh with a newer parse keeps the nodes that
// stay, reports each added and removed node once and leaves the others
// unreported; remapping points the same nodes at a newer parse's symbols;
// the graph-model multicaster forwards one batch.
#include "hostdesign/Parsernodes.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Parsernodes;
using PnNode = Parsernodes::TNode;

namespace {

// A parse: members named with their offsets, some in group "G".
struct PnParse : TBaseSymbol {
    std::vector<std::unique_ptr<TBaseSymbol>> Owned;
    QList<TBaseSymbol*> Plain, Grouped;
    PnParse(std::initializer_list<const char*> APlain, std::initializer_list<const char*> AGrouped)
        : TBaseSymbol(QStringLiteral("P"))
    {
        int at = 100;
        for (const char* n : APlain) Plain << Make(n, at++);
        for (const char* n : AGrouped) Grouped << Make(n, at++);
    }
    TBaseSymbol* Make(const char* Name, int Offset)
    {
        Owned.push_back(std::make_unique<TBaseSymbol>(QString::fromUtf8(Name)));
        Owned.back()->Offset = Offset;
        return Owned.back().get();
    }
};

class PnSortedGroup final : public TGroupSymbolNode, public ISortString {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, ISortString)
    using TGroupSymbolNode::TGroupSymbolNode;
    QString GetSortString() override { return FSymbol->Name == u"A" ? QStringLiteral("2") : QStringLiteral("1"); }
};

class PnList final : public TSubListNode {
public:
    using TSubListNode::TSubListNode;
    std::shared_ptr<TTablesSymbol> GenSubListTable(TBaseSymbol* Symbol) override
    {
        auto* p = static_cast<PnParse*>(Symbol);
        auto t = std::make_shared<TTablesSymbol>(QStringLiteral("P"));
        const TNodeFactory plain = [](PnNode* Parent, int Order, TBaseSymbol* S) {
            return IPtr<PnNode>(new TSymbolNode(Parent, Order, S));
        };
        t->AddTable(QStringLiteral("Items"), p->Plain, plain);
        t->AddTable(QStringLiteral("Empty"), {}, plain);
        t->AddGroup(QStringLiteral("A")).AddTable(QStringLiteral("In A"), p->Grouped, plain);
        t->AddGroup(QStringLiteral("B")).AddTable(QStringLiteral("In B"), p->Grouped, plain, [](TBaseSymbol* S) {
            return S->Name.startsWith(u'b');
        });
        return t;
    }
    TNodeFactory GroupNodeClass() override
    {
        return
            [](PnNode* Parent, int Order, TBaseSymbol* S) { return IPtr<PnNode>(new PnSortedGroup(Parent, Order, S)); };
    }
};

QStringList pnTexts(PnNode* Node)
{
    QStringList out;
    for (const auto& c : Node->Children()) out << c->GetString();
    return out;
}

PnNode* pnChild(PnNode* Node, const QString& Text)
{
    for (const auto& c : Node->Children())
        if (c->GetString() == Text) return c.get();
    return nullptr;
}

} // namespace

TEST(ParsernodesTest, BuildsFoldersOfTablesAndGroups)
{
    PnParse parse({"zeta", "alpha"}, {"beta", "abc"});
    IPtr<PnList> list(new PnList(nullptr, noAlphabetic, &parse));
    // Tables first, groups sorted by their sort strings; the empty table is dropped.
    EXPECT_EQ(pnTexts(list.get()), (QStringList{"Items", "B", "A"}));
    EXPECT_EQ(pnTexts(pnChild(list.get(), QStringLiteral("Items"))), (QStringList{"alpha", "zeta"}));
    EXPECT_EQ(pnTexts(pnChild(pnChild(list.get(), QStringLiteral("B")), QStringLiteral("In B"))), QStringList{"beta"});
    // Source order and no table folders.
    IPtr<PnList> flat(new PnList(nullptr, noSource, &parse));
    flat->SetGrouping(false);
    EXPECT_EQ(pnTexts(flat.get()), (QStringList{"zeta", "alpha", "B", "A"}));
    EXPECT_EQ(pnTexts(pnChild(flat.get(), QStringLiteral("A"))), (QStringList{"beta", "abc"}));
    EXPECT_EQ(pnChild(flat.get(), QStringLiteral("zeta"))->ParentNode(), flat.get());
}

TEST(ParsernodesTest, ARefreshKeepsWhatStaysAndReportsEachChangeOnce)
{
    PnParse first({"zeta", "alpha"}, {"beta", "abc"});
    IPtr<PnList> list(new PnList(nullptr, noAlphabetic, &first));
    PnNode* items = pnChild(list.get(), QStringLiteral("Items"));
    PnNode* alpha = pnChild(items, QStringLiteral("alpha"));
    const IPtr<PnNode> b(pnChild(list.get(), QStringLiteral("B"))); // held: a removed node goes with its last reference
    ASSERT_TRUE(alpha && b);
    // zeta goes, gamma comes; beta goes from both groups, which leaves
    // group B and its table empty, so they go too.
    PnParse second({"alpha", "gamma"}, {"abc"});
    QList<QPair<QString, int>> changes;
    list->NewSymbol(&second, [&](PnNode* Node, int Kind) { changes << qMakePair(Node->GetString(), Kind); });
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (QList<QPair<QString, int>>{{"B", nckRemoved},
                                                   {"In B", nckRemoved},
                                                   {"beta", nckRemoved},
                                                   {"beta", nckRemoved},
                                                   {"gamma", nckAdded},
                                                   {"zeta", nckRemoved}}));
    EXPECT_EQ(pnChild(list.get(), QStringLiteral("Items")), items);
    EXPECT_EQ(pnChild(items, QStringLiteral("alpha")), alpha);
    EXPECT_EQ(alpha->Symbol(), second.Plain[0]);
    EXPECT_EQ(pnTexts(list.get()), (QStringList{"Items", "A"}));
    EXPECT_FALSE(b->ParentNode());
    // The same parse again changes nothing.
    changes.clear();
    list->NewSymbol(&second, [&](PnNode* Node, int Kind) { changes << qMakePair(Node->GetString(), Kind); });
    EXPECT_TRUE(changes.isEmpty());
    // A node found depth first.
    EXPECT_EQ(FindNode(list.get(), [](PnNode* n) { return n->GetString() == u"abc"; })->GetString(),
              QStringLiteral("abc"));
}

TEST(ParsernodesTest, RemappingPointsTheSameNodesAtTheNewerSymbolsAndKeepsTheOthers)
{
    PnParse first({"zeta", "alpha"}, {"beta", "abc"});
    IPtr<PnList> list(new PnList(nullptr, noAlphabetic, &first));
    PnNode* items = pnChild(list.get(), QStringLiteral("Items"));
    PnNode* zeta = pnChild(items, QStringLiteral("zeta"));
    PnNode* inA = pnChild(pnChild(list.get(), QStringLiteral("A")), QStringLiteral("In A"));
    ASSERT_TRUE(zeta && inA);
    PnNode* beta = pnChild(inA, QStringLiteral("beta"));
    ASSERT_TRUE(beta);
    // A newer parse of the same names; "abc" is left out of the map.
    PnParse second({"zeta", "alpha"}, {"beta", "abc"});
    TSymbolMap map{{&first, &second},
                   {first.Plain[0], second.Plain[0]},
                   {first.Plain[1], second.Plain[1]},
                   {first.Grouped[0], second.Grouped[0]}};
    list->RemapSymbols(map);
    EXPECT_EQ(list->Symbol(), &second);
    EXPECT_EQ(pnChild(list.get(), QStringLiteral("Items")), items);
    EXPECT_EQ(zeta->Symbol(), second.Plain[0]);
    EXPECT_EQ(beta->Symbol(), second.Grouped[0]);
    EXPECT_EQ(pnChild(inA, QStringLiteral("abc"))->Symbol(), first.Grouped[1]);
    EXPECT_EQ(inA->Symbol()->Name, QStringLiteral("In A"));
    // A refresh with the newer parse afterwards keeps every node and reports nothing.
    QList<QPair<QString, int>> changes;
    list->NewSymbol(&second, [&](PnNode* Node, int Kind) { changes << qMakePair(Node->GetString(), Kind); });
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(pnChild(items, QStringLiteral("zeta")), zeta);
    EXPECT_EQ(pnChild(inA, QStringLiteral("abc"))->Symbol(), second.Grouped[1]);
}

TEST(ParsernodesTest, TheMulticasterForwardsABatchToEachListener)
{
    struct PnListener final : TInterfacedObject, IGraphModelListener, IEventListener {
        KX_INTERFACES(IGraphModelListener, IEventListener)
        QStringList Seen;
        void BeginUpdate() override { Seen << QStringLiteral("begin"); }
        void EndUpdate() override { Seen << QStringLiteral("end"); }
        void ModelChanged(const TGraphModelEvent& E) override { Seen << QString::number(E.Code); }
        void EventFired(const TGraphModelEvent& E) override { Seen << QStringLiteral("event %1").arg(E.Code); }
    };
    IPtr<TGraphModelMulticaster> m(new TGraphModelMulticaster);
    IPtr<PnListener> a(new PnListener);
    m->AddListener(IPtr<IGraphModelListener>(a.get()));
    m->AddListener(IPtr<IGraphModelListener>(a.get()));
    EXPECT_EQ(m->ListenerCount(), 1);
    m->BeginUpdate();
    m->ModelChanged({gmeAdded, {}, {}});
    m->EventFired({gmeChanged, {}, {}});
    m->EndUpdate();
    EXPECT_EQ(a->Seen, (QStringList{"begin", "18", "event 17", "end"}));
    m->RemoveListener(IPtr<IGraphModelListener>(a.get()));
    m->BeginUpdate();
    EXPECT_EQ(a->Seen.size(), 4);
    EXPECT_EQ(MakeStringObject(QStringLiteral("x"))->GetString(), QStringLiteral("x"));
}
