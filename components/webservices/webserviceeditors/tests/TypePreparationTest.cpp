// The type preparation after an import (reshaping, order, dump) and the
// registration data of headers and faults, on models built by hand.
#include "SchemaTestSupport.h"
#include "webserviceeditors/RegTracker.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <gtest/gtest.h>

namespace {

const QString XS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString NS = QStringLiteral("urn:prep");
using X = XMLItemInfo;

class TypePreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plain pointer is for calling the importer's own methods; ref_ takes ownership on the
        // next line and keeps it valid for the whole test.
        importer_ = new TWSDLImporter({});
        ref_ = IPtr<IWSDLImporter>(importer_);
        // The recorded feedback is shared between tests, so lines from an earlier one would
        // otherwise show up in the dump test.
        wstest::feedback().clear();
    }
    // Types hold each other through bases and members, and some tests build rings. The links are
    // cut while ref_ still gives access to the list.
    void TearDown() override { CleanupTypes(ref_->GetWSDLTypes()); }
    IPtr<IWSDLType> add(const QString& name, WSDLTypeKind kind, const IPtr<IWSDLType>& base = {},
                        const QString& ns = NS)
    {
        // AddType appends, so the order of the calls is the starting order of the list unless a
        // test moves types.
        IPtr<IWSDLType> t = ref_->GetWSDLTypes()->AddType(name, ns, {X::xtiGlobal});
        t->SetDataKind(kind);
        if (base) t->SetBaseType(base);
        return t;
    }
    // The part takes the namespace of its owner. It is returned so that a test can look at the
    // same object again after the preparation has changed it.
    static IPtr<IWSDLPart> member(const IPtr<IWSDLType>& owner, const QString& name, const IPtr<IWSDLType>& type,
                                  TPartFlag flags = {})
    {
        IPtr<IWSDLPart> p(new TWSDLPart(name, owner->GetNamespace()));
        p->SetDataType(type);
        p->SetPartFlags(flags);
        owner->AddMember(p);
        return p;
    }
    QStringList order() const
    {
        QStringList r;
        // The names are copied out, so a result taken before a sort is not changed by it.
        for (const auto& t : ref_->GetTypes()) r << t->GetName();
        return r;
    }
    TWSDLImporter* importer_ = nullptr;
    IPtr<IWSDLImporter> ref_;
    wstest::DefaultOptions options_;
};

TEST_F(TypePreparation, SortPutsDependenciesFirst)
{
    const IPtr<IWSDLType> e = ref_->GetWSDLTypes()->AddType("E", NS, {X::xtiGlobal});
    e->SetDataKind(WSDLTypeKind::wtEnumeration);
    // An alias before its base, an array of a class before the class (it
    // may stay), a class using an alias chain of a later enumeration.
    const IPtr<IWSDLType> alias = add("Alias", WSDLTypeKind::wtAlias, e);
    // New types go to the end, so moving them to the front puts a dependent type ahead of what it
    // needs and gives the sort something to repair.
    ref_->GetWSDLTypes()->Move(ref_->GetWSDLTypes()->IndexOf(alias), 0);
    const IPtr<IWSDLType> cls = add("Cls", WSDLTypeKind::wtClass);
    const IPtr<IWSDLType> arr = add("Arr", WSDLTypeKind::wtArray, cls);
    ref_->GetWSDLTypes()->Move(ref_->GetWSDLTypes()->IndexOf(arr), 0);
    const IPtr<IWSDLType> user = add("User", WSDLTypeKind::wtClass);
    ref_->GetWSDLTypes()->Move(ref_->GetWSDLTypes()->IndexOf(user), 0);
    const IPtr<IWSDLType> alias2 = add("Alias2", WSDLTypeKind::wtAlias, alias);
    // User needs Alias2, which needs Alias, which needs E. In the starting list User comes first
    // and Alias2 last, so the sort has to follow the full chain.
    member(user, "m", alias2);
    // If the starting order were already right, the checks after the sort would prove nothing, so
    // it is verified first.
    ASSERT_EQ(order(), QStringList({"User", "Arr", "Alias", "E", "Cls", "Alias2"}));
    importer_->SortTypes();
    const QStringList sorted = order();
    // Several orders satisfy the dependencies, so pairs of positions are compared instead of one
    // fixed list.
    EXPECT_LT(sorted.indexOf("E"), sorted.indexOf("Alias"));
    EXPECT_LT(sorted.indexOf("Alias"), sorted.indexOf("Alias2"));
    EXPECT_LT(sorted.indexOf("Alias2"), sorted.indexOf("User"));
    EXPECT_LT(sorted.indexOf("Arr"), sorted.indexOf("Cls"));
    EXPECT_TRUE(ref_->GetWarningList().isEmpty());
}

TEST_F(TypePreparation, UsedTypesAfterUnusedOnes)
{
    const IPtr<IWSDLType> a = add("A", WSDLTypeKind::wtClass);
    add("B", WSDLTypeKind::wtClass);
    a->SetIsUsed(true);
    importer_->SortTypes();
    // The two classes do not depend on each other, so the mark alone decides: A is used and moves
    // behind B.
    EXPECT_EQ(order(), QStringList({"B", "A"}));
}

TEST_F(TypePreparation, CircularDerivationWarnsOnce)
{
    const IPtr<IWSDLType> c1 = add("C1", WSDLTypeKind::wtClass);
    const IPtr<IWSDLType> c2 = add("C2", WSDLTypeKind::wtClass, c1);
    // C1 now derives from C2 and C2 from C1, so no order can put each base first. The sort must
    // still end, warn once for the ring and keep both types in the list.
    c1->SetBaseType(c2);
    importer_->SortTypes();
    EXPECT_EQ(ref_->GetWarningList(), QStringList({"Unable to sort type 'C1' due to circular reference!"}));
    EXPECT_EQ(order().size(), 2);
    c1->SetBaseType(nullptr);
}

TEST_F(TypePreparation, PureCollections)
{
    const IPtr<IWSDLType> str = add("string", WSDLTypeKind::wtNotDefined, {}, XS);
    const IPtr<IWSDLType> list = add("Names", WSDLTypeKind::wtClass);
    member(list, "name", str, {PartFlag::pfUnbounded});
    // Names has one member and it is unbounded, so the class itself turns into an array of string.
    // The member disappears, and its name survives as ArrayItemName in the registration text
    // because the XML elements still carry it.
    importer_->MungeTypes();
    EXPECT_EQ(list->GetDataKind(), WSDLTypeKind::wtArray);
    EXPECT_EQ(list->GetBaseType(), str);
    EXPECT_EQ(list->GetDimensions(), 1);
    EXPECT_TRUE(list->GetMembers().empty());
    EXPECT_EQ(list->GetRegInfo(), "[ArrayItemName=\"name\"]");

    // With this flag a pure collection stays a class. Its single member is marked pDefaultArray
    // instead, which keeps the information that the class stands for an array.
    Global_WSDLGenFlags << WSDLGenFlags::wfMapArraysToClasses;
    const IPtr<IWSDLType> kept = add("Kept", WSDLTypeKind::wtClass);
    const IPtr<IWSDLPart> m = member(kept, "item", str, {PartFlag::pfUnbounded});
    importer_->MungeTypes();
    EXPECT_EQ(kept->GetDataKind(), WSDLTypeKind::wtClass);
    EXPECT_EQ(m->GetPartKind(), PartType::pDefaultArray);
    // The unbounded member still gets an array of its type (here the one
    // the first collection became).
    EXPECT_EQ(m->GetDataType(), list);
}

TEST_F(TypePreparation, UnboundedMembersBecomeArrays)
{
    const IPtr<IWSDLType> str = add("string", WSDLTypeKind::wtNotDefined, {}, XS);
    const IPtr<IWSDLType> cls = add("Holder", WSDLTypeKind::wtClass);
    member(cls, "id", str);
    const IPtr<IWSDLPart> tags = member(cls, "tags", str, {PartFlag::pfUnbounded});
    // The second member keeps Holder from being a pure collection, so it stays a class and just
    // the unbounded member gets a new type.
    importer_->MungeTypes();
    EXPECT_EQ(tags->GetDataType()->GetName(), "Array_Of_string");
    EXPECT_EQ(tags->GetDataType()->GetDataKind(), WSDLTypeKind::wtArray);
    EXPECT_EQ(tags->GetDataType()->GetBaseType(), str);
    // A member that is not unbounded keeps the type it had.
    EXPECT_EQ(cls->GetMembers().front()->GetDataType(), str);
}

TEST_F(TypePreparation, StrongClassAliasesAndFaultChains)
{
    const IPtr<IWSDLType> base = add("Base", WSDLTypeKind::wtClass);
    member(base, "code", add("int", WSDLTypeKind::wtNotDefined, {}, XS));
    const IPtr<IWSDLType> derived = add("Derived", WSDLTypeKind::wtClass, base);
    member(derived, "text", add("string", WSDLTypeKind::wtNotDefined, {}, XS));
    // An alias of an alias of a class becomes a class in the second round.
    const IPtr<IWSDLType> outer = add("Outer", WSDLTypeKind::wtAlias);
    // Outer was added before Inner, so when the list is walked in order Outer's base is still an
    // alias. Outer can change only after Inner has become a class, hence the need for another
    // round.
    const IPtr<IWSDLType> inner = add("Inner", WSDLTypeKind::wtAlias, derived);
    outer->SetBaseType(inner);
    // A fault alias takes the members of its chain and drops its base.
    const IPtr<IWSDLType> fault = add("Problem", WSDLTypeKind::wtAlias, derived);
    fault->SetTypeFlag(WSDLTypeFlag::wfFault);
    const IPtr<IWSDLType> header = add("Head", WSDLTypeKind::wtAlias, derived);
    header->SetTypeFlag(WSDLTypeFlag::wfHeader);
    importer_->MungeTypes();
    EXPECT_EQ(inner->GetDataKind(), WSDLTypeKind::wtClass);
    EXPECT_EQ(outer->GetDataKind(), WSDLTypeKind::wtClass);
    // Becoming a class does not shorten the chain: Outer now derives from Inner and not directly
    // from Derived.
    EXPECT_EQ(outer->GetBaseType(), inner);
    EXPECT_EQ(fault->GetDataKind(), WSDLTypeKind::wtClass);
    // A fault class cannot keep its base here, so the inherited members are copied into it.
    EXPECT_FALSE(fault->GetBaseType());
    QStringList names;
    for (const auto& m : fault->GetMembers()) names << m->GetName();
    // Members come from the root down: "code" from Base, then "text" from Derived. The note names
    // the dropped base types in the same order.
    EXPECT_EQ(names, QStringList({"code", "text"}));
    EXPECT_EQ(fault->GetNotes(), QStringList({"Base Types: Base, Derived"}));
    EXPECT_EQ(header->GetBaseType(), derived);
    // The header mark climbs the whole base chain, from Head through Derived to Base, although
    // only Head was marked.
    EXPECT_EQ(base->GetTypeFlag(), WSDLTypeFlag::wfHeader);

    Global_WSDLGenFlags >> WSDLGenFlags::wfStrongClassAliases;
    const IPtr<IWSDLType> weak = add("Weak", WSDLTypeKind::wtAlias, base);
    // With strong class aliases switched off, an alias of a class is left as it is. The earlier
    // types are already classes, so Weak is the one to look at.
    importer_->MungeTypes();
    EXPECT_EQ(weak->GetDataKind(), WSDLTypeKind::wtAlias);
}

TEST_F(TypePreparation, AttributeGroupsAndForeignReferences)
{
    const IPtr<IWSDLType> str = add("string", WSDLTypeKind::wtNotDefined, {}, XS);
    const IPtr<IWSDLType> group = add("Stamp", WSDLTypeKind::wtAttrGroup);
    member(group, "at", str)->SetPartKind(PartType::pAttribute);
    member(group, "by", str)->SetPartKind(PartType::pAttribute);
    const IPtr<IWSDLType> cls = add("Doc", WSDLTypeKind::wtClass);
    member(cls, "title", str);
    // The reference to the group is an ordinary member whose type has the kind wtAttrGroup. The
    // preparation has to replace it with the group's own members.
    member(cls, "attributeGroup_Stamp", group);
    const IPtr<IWSDLType> foreign = add("Code", WSDLTypeKind::wtEnumeration, {}, "urn:other");
    const IPtr<IWSDLPart> ref = member(cls, "code", foreign, {PartFlag::pfRef});
    importer_->MungeTypes();
    QStringList names;
    for (const auto& m : cls->GetMembers()) names << m->GetName();
    // The group's members go to the end and not to the place of the reference: "code" was added
    // after the group but now comes before "at" and "by".
    EXPECT_EQ(names, QStringList({"title", "code", "at", "by"}));
    // The class is in urn:prep and the referenced type in urn:other. The member needs its own
    // namespace entry, since it would otherwise be taken to be in that of its class.
    EXPECT_EQ(ref->GetRegInfo(), "[Namespace=\"urn:other\"]");

    // The C++ writer's weak aliases: single quotes.
    TWSDLImporter* weak = new TWSDLImporter({ImporterFlag::ifWriterHasWeakAliases});
    // TearDown cleans the types of ref_ alone. This second model needs no cleaning, because C
    // points to F and nothing points back, so it goes when hold does.
    IPtr<IWSDLImporter> hold(weak);
    const IPtr<IWSDLType> c = hold->GetWSDLTypes()->AddType("C", NS, {X::xtiGlobal});
    c->SetDataKind(WSDLTypeKind::wtClass);
    const IPtr<IWSDLType> f = hold->GetWSDLTypes()->AddType("F", "urn:other", {X::xtiGlobal});
    f->SetDataKind(WSDLTypeKind::wtEnumeration);
    const IPtr<IWSDLPart> p = member(c, "f", f, {PartFlag::pfRef});
    weak->MungeTypes();
    EXPECT_EQ(p->GetRegInfo(), "[Namespace='urn:other']");
}

TEST_F(TypePreparation, DumpTypes)
{
    const IPtr<IWSDLType> a = add("A", WSDLTypeKind::wtClass);
    // The fault flag alone makes the type count as used, which is why the dump shows Used:Y for A
    // and Used:N for B.
    a->SetTypeFlag(WSDLTypeFlag::wfFault);
    add("B", WSDLTypeKind::wtEnumeration, {}, "urn:b");
    ref_->SetOnWrite(wstest::recordFeedback);
    ref_->DumpTypes();
    // One text is written for each type: its index, name and namespace in quotes, the item set,
    // then used mark, kind and flag. Each ends with its own line break, and B's flag text is
    // empty.
    EXPECT_EQ(
        wstest::feedback(),
        QStringList({
            "0 - \"A:urn:prep\" [xtiGlobal] Used:Y, Kind:" + WSDLTypeKindStr(WSDLTypeKind::wtClass)
                + ", Flag:" + WSDLTypeFlagStr(WSDLTypeFlag::wfFault) + "\r\n",
            "1 - \"B:urn:b\" [xtiGlobal] Used:N, Kind:" + WSDLTypeKindStr(WSDLTypeKind::wtEnumeration) + ", Flag:\r\n",
        }));
}

// ---- registration data of headers and faults

IPtr<IWSDLOperation> op(const QString& name) { return IPtr<IWSDLOperation>(new TWSDLOperation(name)); }

// All headers share one part name and namespace, so the tests tell them apart by their data type,
// whose name appears in the written lines.
void addHeader(const IPtr<IWSDLOperation>& o, const IPtr<IWSDLType>& type, PartType kind, bool required)
{
    IPtr<IWSDLPart> p(new TWSDLPart("h", "urn:h"));
    p->SetDataType(type);
    p->SetPartKind(kind);
    p->SetRequired(required);
    o->GetHeaders().push_back(p);
}

// The tracker hands over one line at a time. Collecting them in order lets a test check both the
// text and the sequence.
QStringList writeLines(const TRegTracker& tracker, const IWSDLOperationArray& ops)
{
    QStringList lines;
    tracker.WriteRegistration("IIntf", ops, [&](const QString& l) { lines << l; });
    return lines;
}

TEST(RegTracker, HeaderLinesPerTypeOrPerMethod)
{
    IPtr<IWSDLType> session(new TWSDLType("Session", "urn:h"));
    IPtr<IWSDLType> trace(new TWSDLType("Trace", "urn:h"));
    const IWSDLOperationArray ops{op("A"), op("B")};
    // Session is sent in the same direction and is required in both operations, while Trace
    // differs between them. That decides which of the two gets lines for each method.
    addHeader(ops[0], session, PartType::pIn, true);
    addHeader(ops[1], session, PartType::pIn, true);
    addHeader(ops[0], trace, PartType::pIn, false);
    addHeader(ops[1], trace, PartType::pOut, false);
    // The same method twice for one type (in and out) ends as hmtAll.
    addHeader(ops[1], trace, PartType::pIn, true);
    // The first format is for the line of a type and the second for that of a method, which takes
    // the operation name as an extra argument.
    TRegTracker tracker("IIntf", "H(%s,%s,%s,%s)", "M(%s,%s,%s,%s,%s)", TRegTrackType::rtHeader);
    for (const auto& o : ops) AddHeadersForOperation(o, tracker);
    // The lookup ignores case: "session" finds Session, which was recorded first and so has index
    // 0. An unknown name answers -1.
    EXPECT_EQ(tracker.Find("session"), 0);
    EXPECT_EQ(tracker.Find("none"), -1);
    // Session is alike in every operation, so one line says it all. Trace gets the general hmtAll
    // and False, then one line for each method. For B the in and out headers merge into hmtAll,
    // and the result is required although its out header was optional.
    EXPECT_EQ(writeLines(tracker, ops), QStringList({
                                            "H(IIntf,Session,hmtRequest,True)",
                                            "H(IIntf,Trace,hmtAll,False)",
                                            "M(IIntf,Trace,A,hmtRequest,False)",
                                            "M(IIntf,Trace,B,hmtAll,True)",
                                        }));
}

TEST(RegTracker, FaultLines)
{
    const IWSDLOperationArray ops{op("A"), op("B")};
    for (const auto& [o, name] : {std::pair{ops[0], "Oops"}, std::pair{ops[1], "Oops"}, std::pair{ops[1], "Rare"}}) {
        // No data type is set, so the names in the expected lines come from the parts themselves.
        IPtr<IWSDLPart> p(new TWSDLPart(name, "urn:f"));
        o->GetFaults().push_back(p);
    }
    TRegTracker tracker("IIntf", "F(%s,%s,%s,%s)", "FM(%s,%s,%s)", TRegTrackType::rtFault);
    for (const auto& o : ops) AddFaultsForOperation(o, tracker);
    // Oops belongs to both operations, so its general line is enough. Rare occurs in B alone and
    // gets a further line naming that method, in the shorter format that has no place for
    // direction or required.
    EXPECT_EQ(writeLines(tracker, ops), QStringList({
                                            "F(IIntf,Oops,hmtAll,False)",
                                            "F(IIntf,Rare,hmtAll,False)",
                                            "FM(IIntf,Rare,B)",
                                        }));
}

} // namespace
