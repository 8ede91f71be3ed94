// The alpha rules over a scripted model: the opaque cases, each element
// kind's layer rules, and related elements that form cycles.
#include "graphviewservice/VGAlpha.h"

#include "VGModelDouble.h"

#include <gtest/gtest.h>

using vgtest::TElementData;

namespace {

TComponent* component(int n) { return reinterpret_cast<TComponent*>(quintptr(0x1000 * n)); }

TElementData node(int comp, QStringList layers = {})
{
    TElementData d;
    d.kind = TElementData::Node;
    d.component = component(comp);
    d.layers = std::move(layers);
    return d;
}

TElementData subNode(int comp, int parent, const QString& member, QStringList layers = {})
{
    TElementData d;
    d.kind = TElementData::SubNode;
    d.component = component(comp);
    d.parent = parent;
    d.member = member;
    d.layers = std::move(layers);
    return d;
}

TElementData link(int sourceNode, int source, int targetNode, int target, QStringList layers = {})
{
    TElementData d;
    d.kind = TElementData::Link;
    d.ends[0] = sourceNode;
    d.ends[1] = source;
    d.ends[2] = targetNode;
    d.ends[3] = target;
    d.layers = std::move(layers);
    return d;
}

} // namespace

TEST(VGAlpha, OpaqueWithoutLayersHotMissingOrSelected)
{
    const IPtr<vgtest::TModel> m(new vgtest::TModel);
    m->add(1, node(1));
    m->add(2, subNode(2, 3, "Font"));
    m->add(3, node(2));
    const IPtr<IVGModel> model(m.get());
    EXPECT_EQ(VGElementAlpha(nullptr, {"L"}, 1, 0), "FF");
    EXPECT_EQ(VGElementAlpha(model, {}, 1, 0), "FF");
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 1, 2), "FF");
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 99, 0), "FF");
    EXPECT_EQ(VGElementAlpha(model, {"L"}, -1, 0), "FF");
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 1, 0), "20");
    m->Selected = {1};
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 1, 1), "FF");
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 2, 0), "20");
    m->Selected = {3};
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 2, 0), "FF") << "its parent is selected";
}

TEST(VGAlpha, LayerRulesOfEachKind)
{
    const IPtr<vgtest::TModel> m(new vgtest::TModel);
    m->add(1, node(1, {"A"}));
    m->add(2, node(2));
    m->add(3, subNode(2, 2, "Items", {"B"}));
    m->add(4, subNode(3, 5, "Items"));
    m->add(5, node(3));
    m->add(6, subNode(3, 5, "Other"));
    m->add(7, link(1, 1, 5, 5));
    m->add(8, link(5, 5, 5, 6, {"C"}));
    m->add(9, link(5, 4, 5, 6));
    const IPtr<IVGModel> model(m.get());
    const struct {
        int id;
        const char* layers;
        const char* alpha;
    } cases[] = {
        {1, "A", "FF"}, {1, "B", "20"}, {1, "a", "20"}, // exact, case-sensitive
        {2, "B", "FF"},                                 // a sub-node of its component is in the layer
        {3, "B", "FF"}, {3, "A", "20"}, {4, "B", "20"}, {4, "A", "20"},   {5, "A", "20"},
        {5, "B", "20"}, {7, "A", "FF"}, // its source node's layers
        {8, "C", "FF"}, {8, "A", "20"}, {9, "C", "20"}, {2, "X,B", "FF"}, {5, "X,Y", "20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VGElementAlpha(model, QString::fromLatin1(c.layers).split(','), c.id, 0), c.alpha)
            << c.id << " in " << c.layers;
    // A sub-node whose parent is in the layer, and one whose member's
    // element is.
    m->Elements[5]->D.layers = {"P"};
    EXPECT_EQ(VGElementAlpha(model, {"P"}, 4, 0), "FF");
    m->Elements[5]->D.layers.clear();
    m->add(10, subNode(3, 5, "Items", {"M"}));
    EXPECT_EQ(VGElementAlpha(model, {"M"}, 4, 0), "FF");
    // A node is opaque when one of its component's elements is opaque by
    // the rules (here a selected sub-node's parent).
    m->Selected = {2};
    EXPECT_EQ(VGElementAlpha(model, {"Z"}, 3, 0), "FF");
}

TEST(VGAlpha, CyclesEndAndEachElementIsWeighedOnce)
{
    // Nodes of one component name each other; so do the sub-nodes of one
    // member.
    const IPtr<vgtest::TModel> m(new vgtest::TModel);
    const int n = 100;
    for (int i = 0; i < n; ++i) m->add(i, node(1));
    for (int i = 0; i < n; ++i) m->add(1000 + i, subNode(2, 2000, "M"));
    m->add(2000, node(3));
    const IPtr<IVGModel> model(m.get());
    EXPECT_EQ(VGElementAlpha(model, {"L", "K"}, 0, 0), "20");
    EXPECT_EQ(m->Calls.value("ComponentElementIds"), 2 * n) << "each node weighed once (asked once per layer)";
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 1000, 0), "20");
    EXPECT_EQ(m->Calls.value("MemberElementIds"), n) << "each sub-node weighed once";
    m->Elements[n - 1]->D.layers = {"K"};
    EXPECT_EQ(VGElementAlpha(model, {"L", "K"}, 0, 0), "FF");
    m->Selected = {1000 + n - 1};
    EXPECT_EQ(VGElementAlpha(model, {"L"}, 1000, 0), "FF") << "a selected sub-node of the member";
}
