// The tag editor's rebuild of table parts: the browser control takes no new
// outer markup for cells, rows, sections and captions, so the edited part
// is re-created through the table object model from the panel's text,
// parsed again (TagEditorParse.cpp) into plain nodes.
//
// Beyond the literal rebuild: header cells stay header cells, an edited
// body section that is not the table's first is rebuilt in its place, and
// white space between table parts makes no cell, row or caption.
#include "webpagedesigner/TagEditorForm.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerCommands.h"

#include "DesignerLog.h"
#include "TagEditorParse.h"

#include "rtl/Exceptions.h"
#include "webbrowser/MarkupServices.h"
#include "webbrowser/WebBrowserEx.h"

using namespace Qt::Literals::StringLiterals;
using kx::designer::TTagEditorNode;

namespace {

enum teTTarget { teCellsKind, teRowsKind, teCaptionKind };

// Copies the attributes of a parsed node: class and style through their
// own properties, a cell's align ignoring errors, the others as written.
void teAddAttributes(THTMLElement* Element, const TTagEditorNode& Node)
{
    for (const auto& [name, value] : Node.Attributes) {
        if (name.compare(u"class"_s, Qt::CaseInsensitive) == 0) {
            Element->setClassName(value);
        } else if (name.compare(u"style"_s, Qt::CaseInsensitive) == 0) {
            Element->setAttribute(u"style"_s, value);
        } else if (name.compare(u"align"_s, Qt::CaseInsensitive) == 0 && Element->isTableCell()) {
            try {
                Element->setAttribute(u"align"_s, value);
            } catch (...) {
                qCDebug(lcWebPageDesigner) << "a cell's align" << value << "ignored:" << currentExceptionText();
            }
        } else {
            Element->setAttribute(name, value, 0);
        }
    }
}

// A comment with the node's text at the pointer, which then stands just
// after it.  The page keeps comments as comment nodes (what the control
// answers as comment elements, tag id 25).
void teCreateComment(THTMLMarkupServices& Services, const TTagEditorNode& Node, TMarkupPointer* Pointer)
{
    THTMLNode* container = nullptr;
    int index = 0;
    OleCheck(Pointer->Normalize(container, index));
    OleCheck(container->insertChild(index, Services.Document()->createComment(Node.Value)));
    OleCheck(Pointer->MoveToContainer(container, index + 1));
}

bool teIsCalled(const TTagEditorNode& Node, const char* Name)
{
    return Node.Name.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

} // namespace

// Creates cells, rows or the caption in Target from Nodes, starting at
// Index; comments go in at a pointer that starts where the first new item
// goes.
static void teCreateChildren(THTMLMarkupServices& Services, THTMLElement* Target, int Index, teTTarget Kind,
                             const QList<TTagEditorNode>& Nodes)
{
    const TMarkupPointer::Ptr pointer = Services.CreateMarkupPointer();
    std::vector<THTMLElement*> existing = Kind == teCellsKind ? Target->cells() : std::vector<THTMLElement*>();
    if (Kind == teRowsKind)
        for (THTMLElement* c : Target->children())
            if (c->isTableRow()) existing.push_back(c);
    if (Kind != teCaptionKind && Index >= 0 && Index < int(existing.size()))
        OleCheck(pointer->MoveAdjacentToElement(existing[size_t(Index)], ELEM_ADJ_BeforeBegin));
    else
        OleCheck(
            pointer->MoveAdjacentToElement(Target, Kind == teCaptionKind ? ELEM_ADJ_AfterBegin : ELEM_ADJ_BeforeEnd));
    for (const TTagEditorNode& node : Nodes) {
        if (node.Kind == TTagEditorNode::nkComment) {
            if (Kind == teCaptionKind) continue; // a table takes no comment before its caption
            teCreateComment(Services, node, pointer.get());
            continue;
        }
        if (node.Kind == TTagEditorNode::nkClose || node.Blank) continue;
        const bool header = Kind == teCellsKind && teIsCalled(node, "TH");
        if (node.Kind == TTagEditorNode::nkOpen) {
            const bool wanted = Kind == teCellsKind  ? teIsCalled(node, "TD") || header
                                : Kind == teRowsKind ? teIsCalled(node, "TR")
                                                     : teIsCalled(node, "CAPTION");
            if (!wanted) continue;
        }
        THTMLElement* item = nullptr;
        HRESULT hr = kx::web::S_OK;
        if (Kind == teCellsKind) {
            item = Target->insertCell(Index, &hr);
            if (item && header) {
                // insertCell makes data cells: a header cell takes its place.
                const THTMLElement::Ptr th = Services.Document()->createElement(u"th"_s);
                OleCheck(Target->insertBefore(th, item));
                OleCheck(item->removeNode(true));
                item = th.get();
            }
        } else if (Kind == teRowsKind) {
            item = Target->insertRow(Index, &hr);
        } else {
            item = Target->createCaption();
        }
        if (!item) OleCheck(kx::web::Failed(hr) ? hr : kx::web::E_FAIL);
        OleCheck(pointer->MoveAdjacentToElement(item, ELEM_ADJ_AfterEnd));
        teAddAttributes(item, node);
        if (Kind == teCellsKind && !node.Children.isEmpty()) OleCheck(item->setInnerHTML(node.InnerMarkup));
        if (Kind == teCaptionKind) OleCheck(item->setInnerHTML(node.InnerMarkup));
        if (Kind == teRowsKind && !node.Children.isEmpty())
            teCreateChildren(Services, item, 0, teCellsKind, node.Children);
        ++Index;
    }
}

void TTagEditorPanel::UpdateTableTags(THTMLElement* Element, const QString&, bool, bool& Pending, THTMLElement*& Parent)
{
    TWebBrowserEx* b = browser();
    if (!b || !Element || !FStartPointer || !FEditView) return;
    THTMLMarkupServices& services = b->MarkupServices();
    Parent = Element->parentElement();
    if (!Parent) return;
    const QList<TTagEditorNode> nodes =
        FParsing->Parse(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(FEditView.get())));
    if (Element->isTableCell()) {
        const int index = Element->cellIndex();
        OleCheck(services.Remove(FStartPointer.get(), FEndPointer.get()));
        teCreateChildren(services, Parent, index, teCellsKind, nodes);
    } else if (Element->isTableRow()) {
        int index = 0;
        for (THTMLElement* c : Parent->children()) {
            if (c == Element) break;
            if (c->isTableRow()) ++index;
        }
        OleCheck(services.Remove(FStartPointer.get(), FEndPointer.get()));
        teCreateChildren(services, Parent, index, teRowsKind, nodes);
    } else if (Element->isTableCaption()) {
        OleCheck(services.Remove(FStartPointer.get(), FEndPointer.get()));
        teCreateChildren(services, Parent, 0, teCaptionKind, nodes);
    } else if (Element->isTableSection()) {
        THTMLElement* section = nullptr;
        if (Element->isTag("thead")) {
            OleCheck(services.Remove(FStartPointer.get(), FEndPointer.get()));
            section = Parent->createTHead();
        } else if (Element->isTag("tfoot")) {
            OleCheck(services.Remove(FStartPointer.get(), FEndPointer.get()));
            section = Parent->createTFoot();
        } else {
            // The edited body itself keeps its place; its rows and its
            // attributes go.
            section = Element;
            while (kx::web::Succeeded(section->deleteRow(0))) {
            }
            std::vector<QString> names;
            for (const THTMLAttribute& a : section->attributes()) names.push_back(a.name);
            for (const QString& n : names) section->removeAttribute(n);
        }
        if (!section) OleCheck(kx::web::E_FAIL);
        for (const TTagEditorNode& node : nodes) {
            if (node.Kind != TTagEditorNode::nkOpen) continue;
            teAddAttributes(section, node);
            teCreateChildren(services, section, 0, teRowsKind, node.Children);
            break;
        }
    }
    // Columns are not rebuilt.
    Pending = false;
    HighlightActiveElement(GetActiveElement(), true, false);
    HTMLDesignerCommands()->StartSelectionTimer();
}
