/*
 * Holds walkers that check, log or repair a document instead of writing it. One collects the ids
 * of server controls and stops at the first that is not closed, and another logs nodes as debug
 * lines. The close tag fixup works in two steps, first gathering elements during the walk and then
 * inserting their end tags once it is over.
 */
#include "webpagedesigner/MLDOMUtils.h"

#include "DesignerLog.h"

bool TASPNETValidator::Validate()
{
    FIDList.clear();
    FIsValidASPMarkup = true;
    WalkDOM();
    return FIsValidASPMarkup;
}

// Walks the document anew on each call. After a failed validation the list ends at the control
// that was not closed, and the next call refills the same array.
const TNodeIDItemArray& TASPNETValidator::IDList()
{
    Validate();
    return FIDList;
}

int TASPNETValidator::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    // Set anew for each node. False still reaches Validate, because a stop among children passes
    // up through the parents and ends the whole walk.
    FIsValidASPMarkup = true;
    const auto isID = [](const IPtr<IDOMNode>& A) {
        return A->Get_TagType() == ttAttribute && A->NameRef().compare(u"id", Qt::CaseInsensitive) == 0;
    };
    // An attribute handed over alone (the root's).
    if (isID(Node) && IsASPTag(Node->ParentNode()))
        FIDList.append({QString::fromUtf8(StripQuotes(Node->Get_NodeValue())), Node->ParentNode()});
    const bool server = IsASPTag(Node);
    if (Node->Get_TagType() == ttOpen && server) FIsValidASPMarkup = Node->Get_Closed();
    Stop = !FIsValidASPMarkup;
    // A server control's ids, in their order, before what is below it.
    if (server && !Stop)
        if (const TDOMNodeList* attrs = Node->Get_Attributes())
            for (const IPtr<IDOMNode>& a : *attrs)
                if (a && isID(a)) FIDList.append({QString::fromUtf8(StripQuotes(a->Get_NodeValue())), Node});
    return 0;
}

int THTMLAccessibilityValidator::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    (void)Node->Get_TagType();
    return 0;
}

int THTMLFormatterEx::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    if (Node == Root()) return 0;
    QString line;
    if (Node->Get_NodeType() == ntAttribute) {
        line = Node->Name() + u'=' + QString::fromUtf8(Node->Get_NodeValue());
    } else {
        line = QStringLiteral("<");
        switch (Node->Get_TagType()) {
        case ttComment: line += QStringLiteral("!--") + Node->Name() + QStringLiteral("-->"); break;
        case ttOpen: line += Node->Name(); break;
        case ttClose: line += u'/' + Node->Name(); break;
        case ttText: line += Node->Name(); break;
        default: break;
        }
        line += u'>';
    }
    // noquote keeps the debug stream from putting the line in quotes and escaping its characters.
    qCDebug(lcWebPageDesigner).noquote() << line;
    return 0;
}

// Only gathers the elements: inserting here would shift the child lists the walker is stepping
// through.
int TDOMCloseTagFixup::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    if (Node->Get_NodeType() == ntNode && Node->Get_TagType() == ttOpen && !Node->Get_Closed()
        && Node->FindAttribute(QStringLiteral("kest_closetagfmt")) >= 0)
        FPending.append(Node);
    return 0;
}

void TDOMCloseTagFixup::WalkDOM()
{
    FPending.clear();
    TMLDOMWalker::WalkDOM();
    for (const IPtr<IDOMNode>& element : std::exchange(FPending, {})) {
        const IPtr<IDOMNode> parent = element->ParentNode();
        // Without a parent there is no child list to put the end tag into.
        if (!parent) continue;
        IPtr<IDOMNode> close = NewDOMNode();
        close->Reset();
        close->Set_Name(element->Name());
        close->Set_Hash(element->Get_Hash());
        close->Set_Parent(parent);
        close->Set_Level(element->Get_Level());
        close->Set_OpeningNode(element);
        close->Set_TagType(ttClose);
        close->Set_NodeType(ntNode);
        close->Set_Closed(true);
        if (const TDOMNodeList* children = element->Get_Children(); children && !children->isEmpty()) {
            const IPtr<IDOMNode> last = children->last();
            if (last->Get_TagType() == ttText && last->Name().endsWith(QStringLiteral("\r\n")))
                last->Set_Name(last->Name().chopped(2));
        }
        int index = 0;
        // The end tag goes right behind its element: for an element at index 4 it is added at 5.
        parent->AddChildNode(close, element->Get_ChildIndex() + 1, index);
        // Keeps a second fixup, or a writer's AfterWalkNode, from adding the end tag again.
        element->Set_Closed(true);
    }
}
