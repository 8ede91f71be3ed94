// Tests of the markup tag and attribute model: interface ids, schema
// elements with their chains and filter windows, close-tag entries,
// attribute value windows, light tags, text nodes and character entities.
#include "markupcompletion/MLParserTags.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds a BODY element with one child per name, sorted and switched to the child view, so that
// GetTagCount, SetFilter and FindSymbol work on the children and not on the attributes. The
// children share the id 2, so tests tell them apart by name.
IPtr<THTMLTag> tagWith(const QStringList& Children, TMLSymbolManager* Manager = nullptr)
{
    IPtr<THTMLTag> t(new THTMLTag(QStringLiteral("BODY"), 1, Manager));
    for (const QString& c : Children) t->AddTag(IPtr<IOTAMLTag>(new THTMLTag(c, 2, Manager)));
    t->AlphaSort();
    t->SetShowAttributes(false);
    return t;
}

// Reads the children through the current filter window: GetTagCount is the window's length and
// index 0 its first entry, so the result depends on the last SetFilter and on the child view being
// on.
QStringList shown(IOTAMLTag* t)
{
    QStringList names;
    for (int i = 0; i < t->GetTagCount(); ++i) names << t->GetTags(i)->GetName();
    return names;
}

} // namespace

// An interface is asked for by its id, so two interfaces with the same id could not be told apart.
TEST(MarkupModel, EveryInterfaceIdDiffers)
{
    const TGUID ids[] = {IOTAMLMarkupPos::IID,
                         IOTAMLTag::IID,
                         IOTAMLNamedTag::IID,
                         IOTAMLDocTypeTag::IID,
                         IOTAMLXSLTag::IID,
                         IOTAMLCustomTag::IID,
                         IOTAMLClosingTag::IID,
                         IOTAMLWrapperTag::IID,
                         IOTAMLTagAttribute::IID,
                         IOTAMLTagAttributeEvent::IID,
                         IOTAMLUnknownTagAttribute::IID,
                         IOTAMLTextNode::IID,
                         IOTAMLComment::IID,
                         IOTAMLText::IID,
                         IOTAMLServerScript::IID,
                         IOTAMLProcessingInstruction::IID,
                         IOTAMLEntityReference::IID,
                         IMLBufferProducer::IID,
                         IMLBufferProducerInternal::IID};
    std::set<QString> seen;
    for (const TGUID& g : ids) EXPECT_TRUE(seen.insert(g.toString()).second) << g.toString().toStdString();
}

// Names are looked up without regard to case, and the first entry of a name wins: of TR, tr and
// TBODY two children remain, and the lookup of tR gives the very object added first. Removing must
// take an entry out of both the list and the lookup.
TEST(MarkupModel, ChildrenAndAttributesByHashChains)
{
    IPtr<THTMLTag> t(new THTMLTag(QStringLiteral("TABLE"), 7, nullptr));
    IPtr<IOTAMLTag> tr(new THTMLTag(QStringLiteral("TR"), 8, nullptr));
    t->AddTag(tr);
    t->AddTag(IPtr<IOTAMLTag>(new THTMLTag(QStringLiteral("tr"), 9, nullptr)));
    t->AddTag(IPtr<IOTAMLTag>(new THTMLTag(QStringLiteral("TBODY"), 10, nullptr)));
    t->SetShowAttributes(false);
    EXPECT_EQ(t->GetTagCount(), 2) << "a name that differs only in case adds nothing";
    EXPECT_EQ(t->LookupTag(QStringLiteral("tR")).get(), tr.get());
    EXPECT_FALSE(t->LookupTag(QStringLiteral("TD")));
    EXPECT_EQ(t->GetID(), 7);

    EXPECT_EQ(t->GetAttributeCount(), 0);
    EXPECT_FALSE(t->GetAttribute(0)) << "no attribute list";
    IPtr<IOTAMLTagAttribute> border(new THTMLAttribute(QStringLiteral("border"), 1));
    t->AddAttribute(border);
    t->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QStringLiteral("BORDER"), 2)));
    t->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QStringLiteral("align"), 3)));
    EXPECT_EQ(t->GetAttributeCount(), 2) << "the full count while children are shown";
    EXPECT_EQ(t->FindAttribute(QStringLiteral("Border")).get(), border.get());
    t->AlphaSort();
    // From here indexes and FindSymbol refer to attributes. Sorted they are align and border, so
    // BO, compared as a prefix without case, is found at 1, and index 2 lies outside.
    t->SetShowAttributes(true);
    EXPECT_EQ(t->GetAttribute(0)->GetName(), QStringLiteral("align"));
    EXPECT_FALSE(t->GetAttribute(2)) << "past the window's end";
    EXPECT_FALSE(t->GetAttribute(-1));
    EXPECT_EQ(t->FindSymbol(QStringLiteral("BO")), 1);
    EXPECT_EQ(t->FindSymbol(QStringLiteral("x")), -1);

    EXPECT_EQ(t->RemoveAttribute(QStringLiteral("BORDER")).get(), border.get());
    EXPECT_FALSE(t->FindAttribute(QStringLiteral("border")));
    EXPECT_FALSE(t->RemoveAttribute(QStringLiteral("border")));
    EXPECT_TRUE(t->RemoveTag(tr));
    EXPECT_FALSE(t->RemoveTag(tr));
    EXPECT_FALSE(t->LookupTag(QStringLiteral("TR"))) << "its chain node went with it";
    t->ClearTags();
    t->ClearAttrs();
    t->SetShowAttributes(false);
    EXPECT_EQ(t->GetTagCount(), 0);
    EXPECT_EQ(t->FindSymbol(QStringLiteral("T")), -1);
    EXPECT_FALSE(t->FindAttribute(QStringLiteral("align")));
}

// The window is a range of the sorted child list, here A, TABLE, TBODY, TD, TH, TITLE. Filter T
// covers the last five, Ta narrows that to TABLE, and going back to T has to widen it again.
TEST(MarkupModel, FilterWindowNarrowsBumpsAndResets)
{
    IPtr<THTMLTag> t = tagWith({"TITLE", "TD", "TBODY", "TH", "TABLE", "A"});
    struct Step {
        const char* filter;
        QStringList expected;
        const char* stored;
    };
    // The steps run on one element in this order, each starting from the window the step before
    // left, so reordering them changes what is tested. The member stored is what GetFilter has to
    // return after the step.
    const Step steps[] = {
        {"T", {"TABLE", "TBODY", "TD", "TH", "TITLE"}, "T"},
        {"Ta", {"TABLE"}, "Ta"},
        {"T", {"TABLE", "TBODY", "TD", "TH", "TITLE"}, "T"}, // shorter: reset first
        {"X", {}, "X"},
        {"", {"A", "TABLE", "TBODY", "TD", "TH", "TITLE"}, ""},
        {"tz", {}, "tz"}, // nothing matched: the filter is kept as given
        {"a", {"A"}, "a"},
    };
    for (const Step& s : steps) {
        t->SetFilter(QString::fromLatin1(s.filter));
        EXPECT_EQ(shown(t.get()), s.expected) << s.filter;
        EXPECT_EQ(t->GetFilter(), QString::fromLatin1(s.stored)) << s.filter;
    }
    // An empty window still has a start index, 1 in this case, so whether anything matched is read
    // from the count and not from the start.
    t->SetFilter(QStringLiteral("X"));
    EXPECT_EQ(t->GetStartIndex(), 1);
    EXPECT_EQ(t->GetTagCount(), 0);

    // Here tz does match, two names in different case, and the stored filter then differs from the
    // one given; in the steps above, where tz matches nothing, it comes back unchanged.
    IPtr<THTMLTag> z = tagWith({"ZOO", "tzar", "TZ"});
    z->SetFilter(QStringLiteral("tz"));
    EXPECT_EQ(shown(z.get()), (QStringList{"TZ", "tzar"}));
    EXPECT_EQ(z->GetFilter(), QStringLiteral("tZ")) << "a final z is left as Z";

    // A longer filter narrows from the previous start.
    IPtr<THTMLTag> u = tagWith({"TABLE", "TBODY", "TD", "TEXTAREA", "TH"});
    u->SetFilter(QStringLiteral("TE"));
    EXPECT_EQ(shown(u.get()), QStringList{"TEXTAREA"});
    u->SetFilter(QStringLiteral("TEX"));
    EXPECT_EQ(shown(u.get()), QStringList{"TEXTAREA"});
    // FindSymbol counts from the start of the window while GetStartIndex counts in the whole list:
    // TEXTAREA is the fourth of the five sorted names, index 3, yet entry 0 of the window.
    EXPECT_EQ(u->FindSymbol(QStringLiteral("texta")), 0);
    EXPECT_EQ(u->GetStartIndex(), 3);
}

TEST(MarkupModel, CloseTagEntriesAreTakenOutAndPutBackAtTheWindowStart)
{
    TMLSymbolManager manager;
    IPtr<THTMLTag> t = tagWith({"TABLE", "TBODY", "TD", "P"}, &manager);
    // SetFilter puts these entries into the element's own child list, at the start of the window,
    // though their names do not begin with the filter.
    manager.ClosedTags() = {IPtr<IOTAMLTag>(new TClosingTag(QStringLiteral("</TD>"), -1, &manager)),
                            IPtr<IOTAMLTag>(new TClosingTag(QStringLiteral("</TR>"), -1, &manager))};
    t->SetFilter(QStringLiteral("T"));
    EXPECT_EQ(shown(t.get()), (QStringList{"</TR>", "</TD>", "TABLE", "TBODY", "TD"}))
        << "in reverse order at the start";
    EXPECT_EQ(t->NonPureTagCount(), 2);
    EXPECT_EQ(t->GetPureTagCount(), 3);
    t->SetFilter(QStringLiteral("TB"));
    EXPECT_EQ(shown(t.get()), (QStringList{"</TR>", "</TD>", "TBODY"}));
    EXPECT_EQ(t->GetPureTagCount(), 1);
    // 4 children and 2 close-tag entries. The second SetFilter took the first pair out before
    // inserting; without that the list would hold 8.
    EXPECT_EQ(t->TagList().size(), 6) << "no entry doubled";
    manager.ClosedTags().clear();
    t->SetFilter(QString());
    EXPECT_EQ(shown(t.get()), (QStringList{"P", "TABLE", "TBODY", "TD"}));
    EXPECT_EQ(t->NonPureTagCount(), 0);

    manager.SetTagCase(tcLowerCase);
    // The element was built as BODY before the case changed, so the case is applied when the name
    // is read.
    EXPECT_EQ(t->GetName(), QStringLiteral("body")) << "names in the owner's tag case";
    manager.SetTagCase(tcUpperCase);
    EXPECT_EQ(IPtr<IOTAMLTag>(new TNamedTag(QStringLiteral("x:Foo"), -1, &manager))->GetName(),
              QStringLiteral("X:FOO"));
}

// The values sort as Center, justify, left, right, the second left being dropped. Filter l gives a
// window of one entry at list index 2, so GetValue(1) reads list index 3, right, and GetValue(9)
// lies past the list and gives an empty string.
TEST(MarkupModel, AttributeValueWindowsKeepALoneTypeWordOrMarker)
{
    IPtr<IOTAMLTagAttribute> align(new THTMLAttribute(QStringLiteral("align"), 3));
    EXPECT_EQ(align->GetCount(), 0);
    align->SetFilter(QStringLiteral("x")); // no value list: nothing
    EXPECT_EQ(align->GetFilter(), QString());
    for (const char* v : {"right", "left", "Center", "LEFT", "justify"}) align->AddValue(QString::fromLatin1(v));
    EXPECT_EQ(align->GetCount(), 4) << "a value already present (without case) is ignored";
    EXPECT_EQ(align->GetValue(0), QStringLiteral("Center")) << "sorted";
    align->SetFilter(QStringLiteral("l"));
    ASSERT_EQ(align->GetCount(), 1);
    EXPECT_EQ(align->GetValue(0), QStringLiteral("left"));
    EXPECT_EQ(align->GetValue(1), QStringLiteral("right")) << "indexes past the window read the list";
    EXPECT_EQ(align->GetValue(9), QString());
    align->SetFilter(QStringLiteral("le"));
    EXPECT_EQ(align->GetCount(), 1) << "a lone ordinary value is still filtered";
    align->SetFilter(QStringLiteral("lx"));
    EXPECT_EQ(align->GetCount(), 0);
    align->SetFilter(QString());
    EXPECT_EQ(align->FindSymbol(QStringLiteral("RI")), 3);
    // SetValue replaces in place and does not sort again: middle stays at 0, ahead of justify.
    align->SetValue(0, QStringLiteral("middle"));
    EXPECT_EQ(align->GetValue(0), QStringLiteral("middle"));

    // As the sole value, one of these words describes what may be typed, so filtering it by the
    // typed text would hide it. SetFilter leaves the window and the stored filter alone: #ff gives
    // count 1 and an empty filter.
    for (const char* lone : {"color...", "URI...", "CDATA", "NUMBER"}) {
        IPtr<IOTAMLTagAttribute> a(new THTMLAttribute(QStringLiteral("a"), 4));
        a->AddValue(QString::fromLatin1(lone));
        a->SetFilter(QStringLiteral("#ff"));
        EXPECT_EQ(a->GetCount(), 1) << lone << " stays offered whatever is typed";
        EXPECT_EQ(a->GetFilter(), QString()) << lone;
    }
    IPtr<IOTAMLTagAttribute> plain(new THTMLAttribute(QStringLiteral("a"), 5));
    plain->AddValue(QStringLiteral("cdata"));
    plain->SetFilter(QStringLiteral("#"));
    EXPECT_EQ(plain->GetCount(), 0) << "type words compare with case";
}

TEST(MarkupModel, KindsOfAttributesAndXmlIds)
{
    IPtr<IOTAMLTagAttribute> ev(new THTMLAttributeEvent(QStringLiteral("onclick"), 1));
    EXPECT_TRUE(Supports<IOTAMLTagAttributeEvent>(ev));
    EXPECT_FALSE(Supports<IOTAMLUnknownTagAttribute>(ev));
    IPtr<IOTAMLTagAttribute> unknown(new TUnknownHTMLAttribute(QStringLiteral("data-x")));
    EXPECT_TRUE(Supports<IOTAMLUnknownTagAttribute>(unknown));
    EXPECT_EQ(unknown->GetID(), -1);
    EXPECT_FALSE(
        Supports<IOTAMLTagAttributeEvent>(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QStringLiteral("a"), 1))));
    // NewID draws from a running counter, so nothing else may draw an id between this line and the
    // checks. If it returns 10, the attribute given -1 gets 11, the one given 40 keeps 40 and
    // draws none, and the element given -1 gets 12.
    const int next = NewID() + 1;
    EXPECT_EQ(IPtr<IOTAMLTagAttribute>(new TXMLAttribute(QStringLiteral("a"), -1))->GetID(), next);
    EXPECT_EQ(IPtr<IOTAMLTagAttribute>(new TXMLAttributeEvent(QStringLiteral("a"), 40))->GetID(), 40);
    IPtr<THTMLTag> xml(new TXMLElement(QStringLiteral("root"), -1, nullptr));
    EXPECT_EQ(xml->GetID(), next + 1);
    EXPECT_TRUE(xml->GetRequiresClosingTag() && xml->GetRequiresOpeningTag() && xml->GetAny());
    EXPECT_FALSE(xml->GetEmpty());
    ev->SetAttributeValueStartOffset(12);
    ev->SetFixedValue(QStringLiteral("v"));
    ev->SetRequired(true);
    EXPECT_EQ(ev->GetAttributeValueStartOffset(), 12);
    EXPECT_TRUE(ev->GetRequired());
    EXPECT_EQ(ev->GetFixedValue(), QStringLiteral("v"));
}

TEST(MarkupModel, LightTagsWrappersAndTextNodes)
{
    IPtr<IOTAMLTag> empty(new TEmptyTag(QString(), 3, nullptr));
    EXPECT_TRUE(empty->GetEmpty());
    EXPECT_EQ(empty->FindSymbol(QStringLiteral("a")), -1);
    EXPECT_FALSE(empty->GetIsChild());
    EXPECT_FALSE(Supports<IOTAMLNamedTag>(empty));
    IPtr<IOTAMLTag> named(new TNamedTag(QString(), 4, nullptr));
    EXPECT_FALSE(named->GetRequiresClosingTag()) << "empty name";
    Supports<IOTAMLNamedTag>(named)->SetName(QStringLiteral("blink"));
    EXPECT_TRUE(named->GetRequiresClosingTag());
    EXPECT_FALSE(named->GetEmpty());
    IPtr<IOTAMLTag> doctype(new TDocTypeTag(QStringLiteral("HTML"), 5, nullptr));
    EXPECT_TRUE(doctype->GetEmpty());
    EXPECT_TRUE(Supports<IOTAMLDocTypeTag>(doctype) && Supports<IOTAMLNamedTag>(doctype));
    IPtr<IOTAMLTag> closing(new TClosingTag(QStringLiteral("</P>"), -1, nullptr));
    EXPECT_TRUE(Supports<IOTAMLClosingTag>(closing) && Supports<IOTAMLCustomTag>(closing));
    Supports<IOTAMLCustomTag>(closing)->SetLineNumber(9);
    EXPECT_EQ(Supports<IOTAMLCustomTag>(closing)->GetLineNumber(), 9);

    IPtr<THTMLTag> img = tagWith({"X"});
    for (const char* a : {"src", "alt", "width"})
        img->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QString::fromLatin1(a), 1)));
    img->SetFilter(QStringLiteral("X"));
    IPtr<IOTAMLTag> wrapper(new TTagWrapper(IPtr<IOTAMLTag>(img), 6, nullptr));
    EXPECT_EQ(wrapper->GetName(), QStringLiteral("BODY"));
    EXPECT_EQ(wrapper->GetAttributeCount(), 3);
    EXPECT_TRUE(wrapper->GetIsChild());
    // No child or attribute begins with zz, yet the wrapper answers 0, so a 0 from it does not
    // prove a match. The call works on the wrapped element and must leave it in the child view.
    EXPECT_EQ(wrapper->FindSymbol(QStringLiteral("zz")), 0);
    EXPECT_FALSE(img->GetShowAttributes()) << "the view goes back";
    EXPECT_EQ(img->GetTagCount(), 1) << "its window was reset";
    EXPECT_TRUE(Supports<IOTAMLWrapperTag>(wrapper));
    EXPECT_TRUE(Supports<IOTAMLXSLTag>(IPtr<IOTAMLTag>(new TXSLTag(IPtr<IOTAMLTag>(img), 7, nullptr))));

    IPtr<IOTAMLTextNode> comment(new TMLComment(QStringLiteral(" c ")));
    EXPECT_EQ(comment->GetID(), -1);
    EXPECT_TRUE(Supports<IOTAMLComment>(comment));
    EXPECT_FALSE(Supports<IOTAMLText>(comment));
    for (IPtr<IOTAMLTextNode> n :
         {IPtr<IOTAMLTextNode>(new TMLText), IPtr<IOTAMLTextNode>(new TMLServerScript),
          IPtr<IOTAMLTextNode>(new TMLProcessingInstruction), IPtr<IOTAMLTextNode>(new TMLEntityReference)}) {
        n->SetText(QStringLiteral("t"));
        n->SetOffsetStart(2);
        n->SetOffsetEnd(3);
        EXPECT_EQ(n->GetText() + QString::number(n->GetOffsetStart() + n->GetOffsetEnd()), QStringLiteral("t5"));
    }
    TTagAttributeValue v;
    // 0 stands for no quote: the parser's test of current tag values expects it for y=2, whose
    // value is unquoted.
    EXPECT_EQ(v.FStrType, 0);
    EXPECT_EQ(v.FStrTypeEnd, 0);
}

TEST(MarkupModel, AsciiCharListWindow)
{
    TAsciiCharList list;
    EXPECT_EQ(list.FontName(), QStringLiteral("Tahoma"));
    list.AddEntity(QStringLiteral("nbsp"), 160);
    list.AddEntity(QStringLiteral("amp"), 38);
    // The first two entities are sorted by this call; the later AddEntity calls have to insert in
    // order, giving Aacute, amp, lt, nbsp, with each code staying beside its name.
    list.AlphaSort();
    list.AddEntity(QStringLiteral("Aacute"), 193);
    list.AddEntity(QStringLiteral("lt"), 60);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItem(0), QStringLiteral("Aacute")) << "kept sorted after AlphaSort";
    EXPECT_EQ(list.GetAsciiVal(3), 160);
    // FindIndex gives the first name that does not sort before the text, ignoring case: Aacute and
    // amp come before B, lt at 2 does not. After nbsp there is none, hence -1 for z.
    EXPECT_EQ(list.FindIndex(QStringLiteral("B")), 2);
    EXPECT_EQ(list.FindIndex(QStringLiteral("z")), -1);
    list.SetFilter(QStringLiteral("a"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(1), QStringLiteral("amp"));
    list.SetFilter(QStringLiteral("am"));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAsciiVal(0), 38);
    list.SetFilter(QStringLiteral("q"));
    EXPECT_EQ(list.GetCount(), 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), QString());
}
