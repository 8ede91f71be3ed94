// Class groups of the class registry (two libraries' classes of one name
// told apart by the active group) and components written through the
// registry with their children.
#include "loom/Classes.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// A small tree: a node keeps the nodes written inside it.
class TGrpNode : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    QList<TGrpNode*> Kids;
    void SetParentComponent(TComponent* parent) override
    {
        if (auto* p = dynamic_cast<TGrpNode*>(parent)) p->Kids << this;
    }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (TGrpNode* k : std::as_const(Kids)) proc(k);
    }
};
class TGrpOther : public TGrpNode {
public:
    using TGrpNode::TGrpNode;
};
class TGrpLeaf : public TComponent {
public:
    using TComponent::TComponent;
};

struct Classes {
    TPersistentClassInfo node, nodeForm, other, otherForm, leaf;
    Classes()
    {
        TPropInfo caption;
        caption.Name = "Caption";
        caption.Kind = pkString;
        caption.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TGrpNode&>(o).Caption); };
        caption.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TGrpNode&>(o).Caption = v.toString(); };
        caption.Default = QString();
        node.ClassName = "TGrpNode";
        node.Properties = {caption};
        node.Create = [](TComponent* owner) { return new TGrpNode(owner); };
        // Two classes named "TGrpForm": one in the base group, one in the
        // group of TGrpOther.
        nodeForm.ClassName = "TGrpForm";
        nodeForm.Parent = &node;
        nodeForm.Create = [](TComponent* owner) { return new TGrpNode(owner); };
        other.ClassName = "TGrpOther";
        other.Parent = &node;
        other.Create = [](TComponent* owner) { return new TGrpOther(owner); };
        otherForm.ClassName = "TGrpForm";
        otherForm.Parent = &other;
        otherForm.Create = [](TComponent* owner) { return new TGrpOther(owner); };
        leaf.ClassName = "TGrpLeaf";
        leaf.Create = [](TComponent* owner) { return new TGrpLeaf(owner); };
    }
};

// Groups live as long as the registry, so their classes do too: one set
// for every case, each case registering what it needs and taking it away.
struct Registered {
    Classes& c;
    Registered() : c(classes()) {}
    ~Registered()
    {
        ActivateClassGroup(nullptr);
        for (TPersistentClass k : {&c.node, &c.nodeForm, &c.other, &c.otherForm, &c.leaf}) UnRegisterClass(k);
    }
    static Classes& classes()
    {
        static Classes* c = new Classes; // never freed: the registry's groups point at it
        return *c;
    }
};

TEST(ClassGroupsTest, ActiveGroupChoosesBetweenClassesOfOneName)
{
    Registered r;
    Classes& c = r.c;
    RegisterClass<TGrpNode>(&c.node);
    RegisterClass<TGrpNode>(&c.nodeForm);
    RegisterClass<TGrpOther>(&c.other); // registered before its group starts: moves into it
    StartClassGroup(&c.other);
    StartClassGroup(&c.other); // twice: nothing more
    RegisterClass<TGrpOther>(&c.otherForm);
    EXPECT_EQ(ClassGroupOf(&c.node), nullptr);
    EXPECT_EQ(ClassGroupOf(&c.other), &c.other);
    EXPECT_EQ(ClassGroupOf(&c.otherForm), &c.other);

    // Only the base group is active: the group's classes are not found.
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &c.nodeForm);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpOther")), nullptr);
    EXPECT_THROW(FindClass(QStringLiteral("tgrpother")), EClassNotFound);

    EXPECT_EQ(ActivateClassGroup(&c.otherForm), nullptr);
    EXPECT_EQ(ActiveClassGroup(), &c.other);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &c.otherForm);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpOther")), &c.other);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpNode")), &c.node); // the base group stays active

    EXPECT_EQ(ActivateClassGroup(nullptr), &c.otherForm);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &c.nodeForm);

    UnRegisterClass(&c.otherForm);
    ActivateClassGroup(&c.other);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &c.nodeForm);
}

TEST(ClassGroupsTest, GroupDescendentsWithSendsLaterClassesToTheGroup)
{
    Registered r;
    Classes& c = r.c;
    RegisterClass<TGrpNode>(&c.node);
    RegisterClass<TGrpOther>(&c.other);
    GroupDescendentsWith(&c.leaf, &c.other);
    RegisterClass<TGrpLeaf>(&c.leaf);
    EXPECT_EQ(ClassGroupOf(&c.leaf), &c.other);
    EXPECT_EQ(ClassGroupOf(TGrpLeaf()), &c.other);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpLeaf")), nullptr);
    ActivateClassGroup(&c.leaf);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpLeaf")), &c.leaf);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpOther")), &c.other);
}

TEST(ClassGroupsTest, ComponentsWrittenWithTheirChildrenReadBack)
{
    Registered r;
    Classes& c = r.c;
    RegisterClass<TGrpNode>(&c.node);
    RegisterClass<TGrpOther>(&c.other);
    StartClassGroup(&c.other);
    ActivateClassGroup(&c.other);
    TGrpOther root;
    root.SetName(QStringLiteral("Root1"));
    root.Caption = QStringLiteral("top");
    auto* a = new TGrpNode(&root);
    a->SetName(QStringLiteral("A"));
    auto* b = new TGrpOther(&root);
    b->SetName(QStringLiteral("B"));
    b->Caption = QStringLiteral("inner");
    root.Kids << a;
    a->Kids << b;
    const QByteArray stream = WriteRootComponent(root);
    EXPECT_EQ(ObjectBinaryToText(stream), QByteArray("object Root1: TGrpOther\r\n"
                                                     "  Caption = 'top'\r\n"
                                                     "  object A: TGrpNode\r\n"
                                                     "    object B: TGrpOther\r\n"
                                                     "      Caption = 'inner'\r\n"
                                                     "    end\r\n"
                                                     "  end\r\n"
                                                     "end\r\n"));
    std::unique_ptr<TComponent> copy(ReadRootComponent(stream, 0, nullptr));
    auto* read = dynamic_cast<TGrpOther*>(copy.get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Kids.size(), 1);
    ASSERT_EQ(read->Kids[0]->Kids.size(), 1);
    EXPECT_EQ(read->Kids[0]->Kids[0]->Caption, QStringLiteral("inner"));
    EXPECT_EQ(WriteRootComponent(*read), stream);

    // With the group inactive the stream's classes are unknown, by name.
    ActivateClassGroup(nullptr);
    try {
        delete ReadRootComponent(stream, 0, nullptr);
        ADD_FAILURE() << "read a class of an inactive group";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class TGrpOther not found"));
    }

    // An unregistered class cannot be written.
    TGrpLeaf leaf;
    EXPECT_THROW(WriteRootComponent(leaf), EFilerError);
}

TEST(ClassGroupsTest, UnregisteringTheGroupClassEndsTheGroup)
{
    // A group of its own, made and ended as a library that goes would.
    static TPersistentClassInfo base, child, grouped;
    base.ClassName = "TGrpEndBase";
    child.ClassName = "TGrpForm"; // the name of a base-group class of another test
    child.Parent = &base;
    grouped.ClassName = "TGrpEndGrouped";
    Registered r;
    RegisterClass<TGrpNode>(&r.c.nodeForm);
    StartClassGroup(&base);
    GroupDescendentsWith(&grouped, &base);
    RegisterClass<TGrpOther>(&base);
    RegisterClass<TGrpLeaf>(&child);
    RegisterClass<TGrpNode>(&grouped);
    ActivateClassGroup(&child);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &child);
    UnRegisterClass(&base);
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    EXPECT_EQ(ClassGroupOf(&child), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpForm")), &r.c.nodeForm);
    EXPECT_EQ(GetClass(QStringLiteral("TGrpEndGrouped")), nullptr);
    EXPECT_EQ(ClassOf(TGrpLeaf()), nullptr); // the group's classes went with it
    // A new group of the same class starts afresh.
    StartClassGroup(&base);
    RegisterClass<TGrpOther>(&base);
    EXPECT_EQ(ClassGroupOf(&base), &base);
    UnRegisterClass(&base);
}

} // namespace
