// The WSDL type model: lookups, generated arrays and aliases, the used mark,
// cycles broken by Cleanup, and the registration-info text.
#include "rtl/Exceptions.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLModel.h"

#include <gtest/gtest.h>

namespace {

using X = XMLItemInfo;

// Each call makes a separate empty list, so types from two calls never meet in a lookup. Where a
// test writes newTypes()->AddType(...), the list is a temporary that goes at the end of the
// statement, and the type lives on through the caller's pointer.
IPtr<IWSDLTypes> newTypes() { return IPtr<IWSDLTypes>(new TWSDLTypes(QStringLiteral("types"))); }

// The namespace is fixed to urn:t, which the clone test reads back. A null type is accepted, for
// tests that only care about the part itself.
IPtr<IWSDLPart> newPart(const QString& name, const IPtr<IWSDLType>& type, TPartFlag flags = {})
{
    IPtr<IWSDLPart> p(new TWSDLPart(name, QStringLiteral("urn:t")));
    p->SetDataType(type);
    p->SetPartFlags(flags);
    return p;
}

TEST(TypeModel, EnumerationTexts)
{
    EXPECT_EQ(WSDLTypeKindStr(WSDLTypeKind::wtEnumeration), "enum");
    EXPECT_EQ(WSDLTypeKindStr(WSDLTypeKind::wtElemGroup), "elemGrp");
    // No flag gives empty text rather than a word, so a dump line for an unflagged type ends right
    // after "Flag:".
    EXPECT_EQ(WSDLTypeFlagStr(WSDLTypeFlag::wfNone), "");
    EXPECT_EQ(WSDLTypeFlagStr(WSDLTypeFlag::wfArrayAsClass), "ArrayAsClass");
    EXPECT_EQ(XMLItemInfoStr(X::xtiKnownType), "predefined");
    EXPECT_EQ(XMLItemInfoComment(X::xtiElemGroup), "<group>");
    EXPECT_EQ(XMLItemInfoComment(X::xtiFakeUnboundedType), "unbounded");
    EXPECT_EQ(PartTypeStr(PartType::pDefaultArray), "pDefaultArray");
    EXPECT_EQ(PartFlagStr(PartFlag::pfFormQualified), "qual");
    EXPECT_EQ(CannotUnwrapStr(CannotUnwrap::cuOutputElementIsAPureCollection), "Output element is a pure collection");
    EXPECT_EQ(CannotUnwrapHeading(), "Cannot unwrap");
    EXPECT_EQ(InfoAttributeStr(InfoAttribute::iaArrayItemNamespace), "ArrayItemNS");
    // Sets are bit sets over the ordinals.
    EXPECT_EQ((TXMLItemInfo{X::xtiGlobal, X::xtiMixed}.bits()), (1u | 1u << 11));
}

TEST(TypeModel, ItemKindsAndInterfaces)
{
    IPtr<IWSDLItemNS> item(new TWSDLItem(QStringLiteral("a")));
    EXPECT_EQ(item->GetWSDLItemType(), WSDLItemType::wiUndefined);
    EXPECT_EQ(newPart("p", nullptr)->GetWSDLItemType(), WSDLItemType::wiPart);
    EXPECT_EQ(IPtr<IWSDLOperation>(new TWSDLOperation)->GetWSDLItemType(), WSDLItemType::wiOperation);
    EXPECT_EQ(newTypes()->GetWSDLItemType(), WSDLItemType::wiTypes);
    EXPECT_EQ(IPtr<IWSDLPortTypes>(new TWSDLPortTypes)->GetWSDLItemType(), WSDLItemType::wiPortTypes);
    IPtr<IWSDLType> t = newTypes()->AddType("T", "urn:t", {});
    EXPECT_EQ(t->GetWSDLItemType(), WSDLItemType::wiType);
    // A type answers every interface along its chain.
    EXPECT_TRUE(Supports<ICleanupIntf>(t));
    EXPECT_TRUE(Supports<IWSDLItemNS>(t));
    EXPECT_FALSE(Supports<IWSDLPart>(t));
    // Language name falls back to the name.
    EXPECT_EQ(t->GetLangName(), "T");
    // Only the language name changes; the fallback to the plain name ends once one is set.
    t->SetLangName("T_");
    EXPECT_EQ(t->GetLangName(), "T_");
    t->Rename("U");
    EXPECT_EQ(t->GetName(), "U");
}

TEST(TypeModel, PartRequiredAndClone)
{
    IPtr<IWSDLType> t = newTypes()->AddType("T", "urn:t", {});
    IPtr<IWSDLPart> p = newPart("m", t, {PartFlag::pfUnbounded});
    EXPECT_TRUE(p->GetRequired());
    // Being required shows in the flags as the absence of pfOptional. The part started with
    // pfUnbounded alone and so counted as required; now it holds both flags.
    p->SetRequired(false);
    EXPECT_TRUE(p->GetPartFlags().contains(PartFlag::pfOptional));
    p->SetRegInfo("[ExtName=\"x\"]");
    p->AddNote("n");
    p->SetLangName("m_");
    p->SetDefaultValue("7");
    IPtr<IWSDLPart> c = p->Clone();
    EXPECT_NE(c.get(), p.get());
    // The clone is shallow in its type: both parts point at the same type object, so a change to
    // that type is seen through either part.
    EXPECT_EQ(c->GetDataType(), t);
    EXPECT_EQ(c->GetPartFlags(), p->GetPartFlags());
    EXPECT_EQ(c->GetLangName(), "m_");
    EXPECT_EQ(c->GetNamespace(), "urn:t");
    EXPECT_EQ(c->GetDefaultValue(), "7");
    EXPECT_EQ(c->GetNotes(), QStringList{"n"});
    EXPECT_EQ(c->GetRegInfo(), ""); // not copied
    p->SetRequired(true);
    EXPECT_TRUE(p->GetRequired());
}

TEST(TypeModel, ElementAndComplexTypeOfOneNameBothKept)
{
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> element = types->AddType("Order", "urn:o", {X::xtiGlobal, X::xtiElement});
    IPtr<IWSDLType> complex = types->AddType("Order", "urn:o", {X::xtiGlobal, X::xtiComplex});
    EXPECT_EQ(types->GetTypes().size(), 2u);
    // Name and namespace match both types, so the two sets decide. The third argument lists what a
    // type must hold, the fourth what it must not. Both hold xtiGlobal; excluding xtiElement drops
    // the first and leaves the complex type.
    EXPECT_EQ(types->FindType("Order", "urn:o", {X::xtiGlobal}, {X::xtiElement, X::xtiSimple, X::xtiAttribute}, true),
              complex);
    EXPECT_EQ(types->FindType("Order", "urn:o", {X::xtiGlobal}, {X::xtiComplex, X::xtiSimple, X::xtiAttribute}, true),
              element);
    // Keys compare exactly; without creation a miss answers nothing.
    EXPECT_FALSE(types->FindType("order", "urn:o", {}, {}, false));
    EXPECT_FALSE(types->FindType("Order", "urn:O", {}, {}, false));
    // With creation a miss adds a type holding the required set.
    IPtr<IWSDLType> made = types->FindType("Order", "urn:o", {X::xtiGlobal, X::xtiAttribute}, {}, true);
    EXPECT_EQ(made->GetXMLItemInfo(), (TXMLItemInfo{X::xtiGlobal, X::xtiAttribute}));
    EXPECT_EQ(made->GetDataKind(), WSDLTypeKind::wtNotDefined);
    // Index 2 also shows that the two earlier lookups, which allowed creation too, added nothing
    // when they found a match.
    EXPECT_EQ(types->IndexOf(made), 2);
    types->Clear();
    EXPECT_TRUE(types->GetTypes().empty());
    // Clear has to empty the lookup data along with the list; otherwise this search could still
    // answer a type that is no longer listed.
    EXPECT_FALSE(types->FindType("Order", "urn:o", {}, {}, false));
}

TEST(TypeModel, ListOrder)
{
    IPtr<IWSDLTypes> types = newTypes();
    for (const char* n : {"A", "B", "C", "D"}) types->AddType(n, "", {});
    auto names = [&] {
        QString s;
        for (const auto& t : types->GetTypes()) s += t->GetName();
        return s;
    };
    // The target is the index the type has afterwards. Taking A out of ABCD leaves BCD, and
    // putting it back at 2 gives BCAD.
    types->Move(0, 2);
    EXPECT_EQ(names(), "BCAD");
    // D leaves the end of BCAD and goes to the front, which pushes the others back by one: DBCA.
    types->Move(3, 0);
    EXPECT_EQ(names(), "DBCA");
    types->Move(1, 1);
    types->Move(7, 0); // outside: nothing
    EXPECT_EQ(names(), "DBCA");
    // Swap exchanges the two ends and leaves the middle alone, so DBCA becomes ABCD; a Move would
    // have shifted B and C as well.
    types->Swap(0, 3);
    EXPECT_EQ(names(), "ABCD");
    EXPECT_EQ(types->GetType(2)->GetName(), "C");
    // Four types take indexes 0 to 3. An index past the end answers null instead of throwing, and
    // a null type has index -1.
    EXPECT_FALSE(types->GetType(4));
    EXPECT_EQ(types->IndexOf(nullptr), -1);
}

TEST(TypeModel, GenArrayType)
{
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> global = types->AddType("Item", "urn:t", {X::xtiGlobal, X::xtiComplex});
    // The array is named after its element type and points to it as its base. Because the element
    // is global, the array is marked global too, next to the mark for a generated unbounded type.
    IPtr<IWSDLType> a1 = types->GenArrayType(global, false);
    EXPECT_EQ(a1->GetName(), "Array_Of_Item");
    EXPECT_EQ(a1->GetDataKind(), WSDLTypeKind::wtArray);
    EXPECT_EQ(a1->GetBaseType(), global);
    EXPECT_EQ(a1->GetDimensions(), 1);
    EXPECT_EQ(a1->GetXMLItemInfo(), (TXMLItemInfo{X::xtiGlobal, X::xtiFakeUnboundedType}));
    // Asking again returns the same object, so members that share an element type also share one
    // array type.
    EXPECT_EQ(types->GenArrayType(global, false), a1);
    // Asked inline, the array found by name gains the inline option.
    EXPECT_EQ(types->GenArrayType(global, true), a1);
    EXPECT_EQ(a1->GetSerializerOpt(), TWSDLTypes::kInlineArray);

    // Without xtiGlobal on the element, the generated array is not global either, and it is found
    // again by walking the arrays and comparing base types, not by its name.
    IPtr<IWSDLType> local = types->AddType("Local", "urn:t", {X::xtiComplex});
    IPtr<IWSDLType> l1 = types->GenArrayType(local, true);
    EXPECT_EQ(l1->GetXMLItemInfo(), TXMLItemInfo{X::xtiFakeUnboundedType});
    EXPECT_EQ(l1->GetSerializerOpt(), TWSDLTypes::kInlineArray);
    EXPECT_EQ(types->GenArrayType(local, true), l1); // found by the array walk
    IPtr<IWSDLType> l2 = types->GenArrayType(local, false);
    EXPECT_EQ(l2, l1);        // no inline filter: same walk
    l1->SetBaseType(nullptr); // the walk no longer finds it
    IPtr<IWSDLType> l3 = types->GenArrayType(local, false);
    EXPECT_NE(l3, l1);
    // The new array has the same name as l1, which is still in the list. For local element types
    // the name alone therefore does not identify an array.
    EXPECT_EQ(l3->GetName(), "Array_Of_Local");
    l1->SetBaseType(local);
}

TEST(TypeModel, GenAliasType)
{
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> base = types->AddType("string", "http://www.w3.org/2001/XMLSchema", {X::xtiGlobal});
    IPtr<IWSDLType> a = types->GenAliasType(base, "Name", "urn:t");
    EXPECT_EQ(a->GetDataKind(), WSDLTypeKind::wtAlias);
    EXPECT_EQ(a->GetXMLItemInfo(), TXMLItemInfo{X::xtiFakeAliasType});
    EXPECT_EQ(a->GetBaseType(), base);
    // An existing alias is reused by base type and name. The namespace plays no part in the match,
    // so asking with urn:other still returns the alias made for urn:t.
    EXPECT_EQ(types->GenAliasType(base, "Name", "urn:other"), a);
    // Names compare with case, so "name" does not match "Name" and a second alias is made.
    EXPECT_NE(types->GenAliasType(base, "name", "urn:t"), a);
    EXPECT_EQ(UnwindType(a), base);
}

TEST(TypeModel, UnwindAndPureCollection)
{
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> cls = types->AddType("C", "", {});
    cls->SetDataKind(WSDLTypeKind::wtClass);
    IPtr<IWSDLType> a1 = types->GenAliasType(cls, "A1", "");
    IPtr<IWSDLType> a2 = types->GenAliasType(a1, "A2", "");
    // By default the whole chain is followed, here A2 to A1 to C. With the second argument true,
    // an alias is resolved only if its direct base is a class, which holds for A1 but not for A2.
    EXPECT_EQ(UnwindType(a2), cls);
    EXPECT_EQ(UnwindType(a2, true), a2); // its base is an alias, not a class
    EXPECT_EQ(UnwindType(a1, true), cls);
    // an alias cycle ends
    IPtr<IWSDLType> loop = types->GenAliasType(nullptr, "L", "");
    // The alias is its own base, so following bases would never reach an end. UnwindType has to
    // notice the repeat and answers the type itself.
    loop->SetBaseType(loop);
    EXPECT_EQ(UnwindType(loop), loop);
    // Until this is cut the type holds a reference to itself and would not be freed.
    loop->SetBaseType(nullptr);

    // A pure collection is a class with exactly one member, and that member unbounded. No members
    // gives false, the one unbounded member gives true, and a second member makes it false again.
    EXPECT_FALSE(IsPureCollection(cls));
    cls->AddMember(newPart("items", a1, {PartFlag::pfUnbounded}));
    EXPECT_TRUE(IsPureCollection(cls));
    cls->AddMember(newPart("more", a1));
    EXPECT_FALSE(IsPureCollection(cls));
    // The class holds its members, they hold A1, and the base of A1 is the class again. Cleanup
    // breaks that ring so the counts can reach zero.
    cls->Cleanup();
}

TEST(TypeModel, MembersByIdentity)
{
    IPtr<IWSDLType> t = newTypes()->AddType("T", "", {});
    IPtr<IWSDLPart> a = newPart("a", nullptr), b = newPart("b", nullptr), c = newPart("a", nullptr);
    t->AddMember(a);
    t->AddMember(b);
    t->AddMember(c);
    t->RemoveMember(c); // the same name is not the same part
    ASSERT_EQ(t->GetMembers().size(), 2u);
    // Parts a and c share the name "a". A removal by name would have hit the first one and left b
    // at index 0.
    EXPECT_EQ(t->GetMembers()[0], a);
    EXPECT_EQ(t->GetMembers()[1], b);
}

TEST(TypeModel, UsedMarkEndsOnCyclesAndClimbsBaseTypes)
{
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> node = types->AddType("Node", "", {X::xtiGlobal});
    node->SetDataKind(WSDLTypeKind::wtClass);
    node->AddMember(newPart("next", node));
    IPtr<IWSDLType> base = types->AddType("Base", "", {});
    node->SetBaseType(base);
    // Marking spreads to member types and to the base type. The member "next" leads back to Node
    // itself, so the walk must stop at a type it has already marked or it would not end.
    node->SetIsUsed(true);
    EXPECT_TRUE(node->GetIsUsed());
    EXPECT_TRUE(base->GetIsUsed());

    // A class whose base is used is used; one whose base chain loops is not.
    IPtr<IWSDLType> derived = types->AddType("Derived", "", {});
    derived->SetDataKind(WSDLTypeKind::wtClass);
    derived->SetBaseType(node);
    // Derived was never marked itself. The getter climbs its base types and finds Node, which is
    // marked.
    EXPECT_TRUE(derived->GetIsUsed());
    IPtr<IWSDLType> x = types->AddType("X", "", {}), y = types->AddType("Y", "", {});
    x->SetDataKind(WSDLTypeKind::wtClass);
    y->SetDataKind(WSDLTypeKind::wtClass);
    x->SetBaseType(y);
    y->SetBaseType(x);
    // The climb goes from X to Y and back to X. It must stop there and answer false, since neither
    // type was marked.
    EXPECT_FALSE(x->GetIsUsed());
    // Fault and header types mark themselves.
    IPtr<IWSDLType> fault = types->AddType("F", "", {});
    fault->SetTypeFlag(WSDLTypeFlag::wfFault);
    EXPECT_TRUE(fault->GetIsUsed());
    x->SetBaseType(nullptr);
    // Node still holds itself through its member, so the types are cleaned before the list goes
    // away.
    for (const auto& t : types->GetTypes()) t->Cleanup();
}

// Under the asan preset a cycle that Cleanup does not break shows as a leak.
TEST(TypeModel, CleanupBreaksCycles)
{
    // A plain pointer lets the test read the reference count without adding to it.
    TWSDLType* raw = nullptr;
    {
        IPtr<IWSDLTypes> types = newTypes();
        IPtr<IWSDLType> node = types->AddType("Node", "", {X::xtiGlobal});
        raw = static_cast<TWSDLType*>(node.get());
        node->SetDataKind(WSDLTypeKind::wtClass);
        node->AddMember(newPart("self", node));
        node->AddMember(newPart("other", types->AddType("Other", "", {})));
        EXPECT_EQ(raw->refCount(), 3); // the list, the local and the member part; the cache does not count
        for (const auto& t : types->GetTypes()) t->Cleanup();
        // Cleanup takes the type's content away, its kind included, so it may run only when the
        // model is no longer needed.
        EXPECT_EQ(node->GetDataKind(), WSDLTypeKind::wtNotDefined);
        // The member part itself stays in the list and loses just its data type. That link closed
        // the ring.
        EXPECT_FALSE(node->GetMembers()[0]->GetDataType());
        // The member's reference is gone, which leaves the list and the local: 3 - 1 = 2. Both end
        // with this block, and the type with them.
        EXPECT_EQ(raw->refCount(), 2);
    }
    // A type derived from itself is freed too.
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> self = types->AddType("Self", "", {});
    self->SetBaseType(self);
    // For a type that is its own base the link to cut is the base type, not a member, so Cleanup
    // has to clear both kinds of link.
    self->Cleanup();
    EXPECT_FALSE(self->GetBaseType());
}

TEST(TypeModel, PartFixer)
{
    IPtr<IWSDLPart> part = newPart("m", nullptr);
    // The fixer poses as an alias type named after the part. Code that resolves a type by setting
    // a base type can then fill in a part without knowing it deals with one.
    IPtr<IWSDLType> fixer(new TWSDLPartFixer(part));
    EXPECT_EQ(fixer->GetDataKind(), WSDLTypeKind::wtAlias);
    EXPECT_EQ(fixer->GetName(), "m");
    IPtr<IWSDLType> t = newTypes()->AddType("T", "", {});
    // Setting the base does not store it as a base of the fixer: it becomes the data type of the
    // wrapped part.
    fixer->SetBaseType(t);
    EXPECT_EQ(part->GetDataType(), t);
    // EXPECT_THROW would check just the exception's class. The explicit catch also lets the test
    // compare the message text.
    try {
        fixer->GetMembers();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Method not implemented");
    }
    // A fixer cannot take the used mark or answer its item info, so it must not be left where a
    // walk over types would call these.
    EXPECT_THROW(fixer->SetIsUsed(true), Exception);
    EXPECT_THROW(fixer->GetXMLItemInfo(), Exception);
}

TEST(TypeModel, OperationsAndPortTypes)
{
    IPtr<IWSDLOperation> op(new TWSDLOperation("Op"));
    EXPECT_EQ(op->GetReturnIndex(), -1);
    IPtr<IWSDLPart> in = newPart("a", nullptr), ret = newPart("r", nullptr);
    in->SetPartKind(PartType::pIn);
    ret->SetPartKind(PartType::pReturn);
    // GetParts gives access to the operation's own list, so this assignment replaces its contents.
    // The return part is second, hence index 1; with no return part the answer was -1.
    op->GetParts() = {in, ret};
    EXPECT_EQ(op->GetReturnIndex(), 1);

    auto* pt = new TWSDLPortType("IPort", "urn:p");
    // The pointer takes ownership, while pt stays usable for the setters as long as port holds the
    // object.
    IPtr<IWSDLPortType> port(pt);
    EXPECT_EQ(port->GetBaseInterfaceName(), "IInvokable");
    // With neither an own value nor an operation to ask, use and style answer this placeholder
    // instead of empty text.
    EXPECT_EQ(port->GetUse(), "????");
    EXPECT_EQ(port->GetStyle(), "????");
    pt->SetStyle("rpc");
    EXPECT_EQ(port->GetStyle(), "rpc");
    auto* top = new TWSDLOperation("Op2");
    top->SetStyle("document");
    top->SetOutputUse("literal");
    port->GetOperations().push_back(IPtr<IWSDLOperation>(top));
    // For the style, the operation goes before the port: "document" wins although the port's own
    // style is still "rpc".
    EXPECT_EQ(port->GetStyle(), "document");
    // The operation has no input use yet, so its output use answers. Once an input use is set,
    // that one comes first.
    EXPECT_EQ(port->GetUse(), "literal");
    top->SetInputUse("encoded");
    EXPECT_EQ(port->GetUse(), "encoded");
    pt->SetUse("own");
    // For the use the order is the reverse of the style: a value set on the port itself beats what
    // its operations say.
    EXPECT_EQ(port->GetUse(), "own");
    EXPECT_EQ(port->GetOperationCount(), 1);

    port->SetSOAPAction("urn:a", false);
    EXPECT_TRUE(port->GetHasDefaultSOAPAction());
    EXPECT_FALSE(port->GetHasAllSOAPActions());
    port->SetSOAPAction("urn:b", true);
    EXPECT_TRUE(port->GetHasAllSOAPActions());
    // Bits 3 and 8 give 8 + 256 = 264. The whole word is compared, so the two SOAP action calls
    // may set no other option.
    EXPECT_EQ(port->GetInvokeOptions(), (1u << 3 | 1u << 8));
    EXPECT_EQ(port->GetSOAPAction(), "urn:b");

    IPtr<IWSDLPortTypes> ports(new TWSDLPortTypes);
    ports->AddPortType(port);
    ports->SetSelected(true);
    // Selecting the collection passes down through the port type to each operation, here to the
    // one added above.
    EXPECT_TRUE(top->GetSelected());
}

TEST(TypeModel, ProcessedTracker)
{
    IPtr<IProcessedTracker> tracker(new TProcessedTracker);
    tracker->AddProcessed("http://h/A.xsd");
    tracker->AddProcessed("http://h/A.xsd");
    // The comparison ignores case for the whole address, path included, while GetItem returns the
    // text as it was added.
    EXPECT_TRUE(tracker->ProcessedAlready("HTTP://H/a.XSD"));
    EXPECT_FALSE(tracker->ProcessedAlready("http://h/B.xsd"));
    // Adding the same address twice keeps both entries; the tracker does not filter duplicates.
    EXPECT_EQ(tracker->GetCount(), 2);
    EXPECT_EQ(tracker->GetItem(1), "http://h/A.xsd");
    tracker->Clear();
    EXPECT_EQ(tracker->GetCount(), 0);
}

// A registry that knows "int" as a plain type and a nillable class for it.
class FakeRegistry : public IRemotableTypeRegistry {
public:
    PTypeInfo URIToInfo(const QString& uri, const QString& name) const override
    {
        // The address of the field serves as the type info. The tests compare addresses, so the
        // zeros stored there carry no meaning.
        return uri == kXS && name == "int" ? &intInfo : nullptr;
    }
    bool IsClass(PTypeInfo info) const override { return info == &classInfo; }
    std::vector<RemotableTypeEntry> URIMap() const override
    {
        // The map gives the class info for "int", whereas URIToInfo gives the plain one. That
        // difference is what makes an alternate type possible.
        return {{kXS, "string", &classInfo, true, true}, {kXS, "int", &classInfo, true, true}};
    }
    static inline const QString kXS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    int intInfo = 0;
    int classInfo = 0;
};

TEST(TypeModel, AddTypeAsksTheRemotableRegistry)
{
    FakeRegistry registry;
    SetRemotableTypeRegistry(&registry);
    const TWSDLGenFlags saved = Global_WSDLGenFlags;
    IPtr<IWSDLTypes> types = newTypes();
    IPtr<IWSDLType> plain = types->AddType("int", FakeRegistry::kXS, {X::xtiGlobal});
    EXPECT_EQ(plain->GetTypeInfo(), &registry.intInfo);
    EXPECT_FALSE(plain->GetAlternateType());
    Global_WSDLGenFlags << WSDLGenFlags::wfUseXSTypeForSimpleNillable;
    // AddType adds a new entry even though a type with this name, namespace and item set exists;
    // reuse is the job of FindType.
    IPtr<IWSDLType> withAlt = types->AddType("int", FakeRegistry::kXS, {X::xtiGlobal});
    ASSERT_TRUE(withAlt->GetAlternateType());
    EXPECT_EQ(withAlt->GetAlternateType()->GetTypeInfo(), &registry.classInfo);
    EXPECT_EQ(withAlt->GetAlternateType()->GetXMLItemInfo(), (TXMLItemInfo{X::xtiGlobal, X::xtiForNillable}));
    // The three are the first int, the second int and the alternate, which is listed as a type of
    // its own.
    EXPECT_EQ(types->GetTypes().size(), 3u);
    // not global: no alternate
    EXPECT_FALSE(types->AddType("int", FakeRegistry::kXS, {X::xtiElement})->GetAlternateType());
    // Both settings are global. The registry is a local object, so the global pointer has to be
    // reset before it goes out of scope, and changed flags would affect later tests.
    Global_WSDLGenFlags = saved;
    SetRemotableTypeRegistry(nullptr);
}

TEST(RegInfoAttribute, AsStringAsThePartGivesIt)
{
    TRegInfoAttribute a;
    EXPECT_FALSE(a.HasAttr());
    a.SetAttr(InfoAttribute::iaExternalName, "x");
    a.SetAttr(InfoAttribute::iaArrayItemName, "item");
    EXPECT_TRUE(a.HasAttr());
    EXPECT_EQ(a.AsString(false), "[ExtName=\"x\", ArrayItemName=\"item\"]");
    EXPECT_EQ(a.AsString(true), "[ExtName='x', ArrayItemName='item']");
    // Setting an attribute again replaces its value and keeps its place, so ExtName still comes
    // first.
    a.SetAttr(InfoAttribute::iaExternalName, "say \"hi\"");
    // The value contains the usual double quote, so it is wrapped in back-quotes. With single
    // quotes chosen the same value needs no such change. The quote is picked for each value, and
    // the second one keeps its double quotes.
    EXPECT_EQ(a.AsString(false), "[ExtName=`say \"hi\"`, ArrayItemName=\"item\"]");
    EXPECT_EQ(a.AsString(true), "[ExtName='say \"hi\"', ArrayItemName='item']");
    a.Reset();
    EXPECT_EQ(a.AsString(false), "[]");
}

TEST(RegInfoAttribute, Load)
{
    TRegInfoAttribute a;
    // Load answers the number of pairs it read. Attrs and Values run in parallel, so an attribute
    // and its value share an index.
    EXPECT_EQ(a.Load("[Namespace='urn:x']"), 1);
    ASSERT_EQ(a.Attrs.size(), 1u);
    EXPECT_EQ(a.Attrs[0], InfoAttribute::iaNamespace);
    EXPECT_EQ(a.Values[0], "urn:x");
    TRegInfoAttribute b;
    // Without the enclosing brackets nothing is read, even though the pair itself is well formed.
    EXPECT_EQ(b.Load("Namespace='urn:x'"), 0);
    EXPECT_EQ(b.Load("[]"), 0);
    // Blanks around the equals sign are skipped, each value may use its own kind of quote, and a
    // different quote inside a value is plain text.
    EXPECT_EQ(b.Load("[Namespace  =  `a'b`, Ignore=\"true\"]"), 2);
    EXPECT_EQ(b.Values[0], "a'b");
    EXPECT_EQ(b.Attrs[1], InfoAttribute::iaIgnoreItem);
    // An unclosed value is not a pair.
    TRegInfoAttribute c;
    EXPECT_EQ(c.Load("[ExtName=\"x]"), 0);
}

// Every value reads back as written, with both switches; values holding both
// the chosen quote and a back-quote included.
TEST(RegInfoAttribute, RoundTrip)
{
    const QString values[] = {"plain",
                              "",
                              "a\"b",
                              "a'b",
                              "a`b",
                              "a\"b`c",
                              "a'b`c",
                              "\"`'",
                              "``\"\"",
                              "x\"",
                              "Namespace=\"urn:evil\"",
                              "]",
                              "a, ExtName='y'"};
    for (bool weak : {false, true})
        for (const QString& v : values) {
            TRegInfoAttribute a;
            a.SetAttr(InfoAttribute::iaExternalName, v);
            a.SetAttr(InfoAttribute::iaNamespace, "urn:n");
            TRegInfoAttribute b;
            // A count of 2 shows that text such as "a, ExtName='y'" or "]" inside a value is not
            // taken for a further pair or the closing bracket. The second attribute proves that
            // reading resumed at the right place.
            ASSERT_EQ(b.Load(a.AsString(weak)), 2) << a.AsString(weak).toStdString();
            EXPECT_EQ(b.Values[0], v) << a.AsString(weak).toStdString();
            EXPECT_EQ(b.Values[1], "urn:n");
        }
}

} // namespace
