// The object inspector's view of one markup element: the selection the
// inspector is handed, the attribute rows and the body's layout row.
#include "webpagedesigner/HTMLPropInsp.h"
#include "webpagedesigner/TagEditorForm.h"

#include "DesignerUndoUnit.h"
#include "HTMLPropInspCode.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorIntf.h"
#include "loom/Dialogs.h"
#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLSymbolManager.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/WebBrowserEx.h"

#include <algorithm>

namespace htmlpropinsp {

// The static sits inside the function, so it exists on first use whatever order units are
// initialised in. SetTagEditorElementSource assigns through the returned reference and
// THTMLSelection::GetElement reads it; until something is assigned the source is empty and tests
// false.
TTagEditorElementSource& tagEditorSource()
{
    static TTagEditorElementSource source;
    return source;
}

// Tag and attribute names turn up in either case, so "BODY" has to match "body". B must be plain
// Latin-1 text.
bool same(const QString& A, const char* B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

IPtr<IOTAMLHintwiseManager> completion() { return MarkupLanguageManager(); }

IPtr<IOTAEditorServices> editorServices() { return Supports<IOTAEditorServices>(KestrixIDEServices()); }

// Null when there are no editor services. Callers can hand the result straight to the kx::designer
// functions, which do nothing on a null view.
IPtr<IOTAEditView> topView()
{
    const IPtr<IOTAEditorServices> editor = editorServices();
    return editor ? editor->GetTopView() : nullptr;
}

// The name a row of the list sorts by.
QString entryName(const IPtr<IInterface>& Entry)
{
    // The list mixes tag attributes with ready-made properties such as the layout row, so both
    // interfaces are asked. An entry that supports neither gets an empty name and sorts ahead of
    // the named ones.
    if (const auto attribute = Supports<IOTAMLTagAttribute>(Entry)) return attribute->GetName();
    if (const auto property = Supports<IProperty>(Entry)) return property->GetName();
    return {};
}

QString variantText(const QVariant& V) { return V.isNull() || !V.isValid() ? QString() : V.toString(); }

// The attribute's text as written in the element's markup: the text between
// ` name="` and the next double quote, empty when that is absent.
QString scanOuterHTML(THTMLElement* Element, const QString& Name)
{
    const QString html = Element->outerHTML();
    // The leading blank keeps the tail of a longer name from matching, so "src" does not find
    // data-src. For href in <A href="a.htm"> the pattern is found at 2 and is 7 long, the value
    // starts at 9, the closing quote is at 14, and "a.htm" comes back.
    const QString pattern = u' ' + Name + QStringLiteral("=\"");
    const qsizetype at = html.indexOf(pattern, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    const qsizetype from = at + pattern.size();
    const qsizetype to = html.indexOf(u'"', from);
    return to < 0 ? QString() : html.mid(from, to - from);
}

// Removes the attribute, or empties it when nothing was there to remove.
void removeOrEmpty(THTMLElement* Element, const QString& Name)
{
    if (!Element->removeAttribute(Name, 0)) Element->setAttribute(Name, QString(), 0);
}

QString currentFileName()
{
    // GetWideValue passes this name to FormatMarkup. With no current module a fixed page name
    // takes its place.
    const IPtr<TDocumentModule> module = kx::currentModule();
    return module ? module->FileName() : QStringLiteral("page.html");
}

std::shared_ptr<THTMLElement> holdElement(THTMLElement* E)
{
    // The result shares ownership, so a property object keeps its element alive for as long as the
    // inspector holds the row. A null element gives an empty pointer, which sends THTMLProperty to
    // the tag at the code editor's caret instead.
    return E ? std::static_pointer_cast<THTMLElement>(E->self()) : nullptr;
}

} // namespace htmlpropinsp

// The helpers' own namespace also keeps this unit out of the batches of
// units that see the markup parser, which shares names with the browser
// control.
using namespace htmlpropinsp;

// An empty Source brings back the check of the focused tag editor in THTMLSelection::GetElement.
void SetTagEditorElementSource(TTagEditorElementSource Source) { tagEditorSource() = std::move(Source); }

// ---- THTMLSelection ----

THTMLSelection::THTMLSelection() : FArrangeMode(kx::InspectorArrangeMode())
{
    // The callback captures this, so the cookie must be kept for the destructor to take the
    // callback out again.
    FOptionsCookie = kx::InspectorOptionsChanged().Add([this] { SetArrangeMode(kx::InspectorArrangeMode()); });
}

THTMLSelection::~THTMLSelection()
{
    // Without this a later change of the inspector options would call into a destroyed selection.
    kx::InspectorOptionsChanged().Remove(FOptionsCookie);
    FAttrList.clear();
}

// An installed source is asked first; without one, the active tag editor's element counts, but
// only while that editor has the focus. If neither gives an element, the designer's current
// element is used. The pointer is not owned; property objects take their own hold on it through
// holdElement.
THTMLElement* THTMLSelection::GetElement()
{
    if (const TTagEditorElementSource& source = tagEditorSource()) {
        if (THTMLElement* e = source()) return e;
    } else {
        bool focused = false;
        if (THTMLElement* e = TagEditorActiveElement(&focused); e && focused) return e;
    }
    return HTMLDesignerCommands()->GetCurrentElement();
}

QString THTMLSelection::GetTagName()
{
    // A live browser means the designer is in charge and the element decides. Without one the name
    // comes from the tag the completion manager has at the caret. An empty name makes GetCount
    // report no rows.
    if (HTMLDesignerCommands()->WebBrowser()) {
        THTMLElement* e = GetElement();
        return e ? e->tagName() : QString();
    }
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    const IPtr<IOTAMLTag> tag = manager ? manager->GetCurrentTag() : nullptr;
    return tag ? tag->GetName() : QString();
}

// Rebuilds the list from scratch on each call: the tag's attributes, then the hidden ones, then
// filtering and sorting. GetItem and GetDropDownName work on the FAttrList and FTag left here, so
// this has to run before them and again after the selection changes.
int THTMLSelection::GetCount()
{
    FAttrList.clear();
    FTag = nullptr;
    const QString name = GetTagName();
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    if (name.isEmpty() || !manager) return 0;
    // The designer may show a page before any markup was parsed: the mode's
    // schema is then made the active one.
    if (TMLSymbolManager* symbols = SharedMLSymbolManager(); symbols && symbols->GetSchemaFile().isEmpty())
        symbols->SetSchemaFile(QString());
    FTag = manager->LookupTag(name);
    if (FTag) {
        const bool shown = FTag->GetShowAttributes();
        // The attributes are counted and fetched with the flag switched on. Its former value is
        // put back both after the loop and when a call throws, so the tag is left as it was found.
        FTag->SetShowAttributes(true);
        try {
            for (int i = 0; i < FTag->GetAttributeCount(); ++i) FAttrList << IPtr<IInterface>(FTag->GetAttribute(i));
        } catch (...) {
            FTag->SetShowAttributes(shown);
            throw;
        }
        FTag->SetShowAttributes(shown);
    }
    for (int i = 0; i < manager->GetHiddenAttrCount(); ++i) FAttrList << IPtr<IInterface>(manager->GetHiddenAttrs(i));
    // Nulls must be gone before the filter and the sort look at the entries.
    FAttrList.removeAll(nullptr);
    // Runs before the sort because it may append the PageLayout row, which then falls into its
    // alphabetical place among the attributes.
    FilterProperties(FAttrList);
    std::sort(FAttrList.begin(), FAttrList.end(), [](const IPtr<IInterface>& A, const IPtr<IInterface>& B) {
        return entryName(A).compare(entryName(B), Qt::CaseInsensitive) < 0;
    });
    return int(FAttrList.size());
}

// Index refers to the sorted list of the last GetCount; one outside it gives null. An attribute
// entry is wrapped in a new property bound to the element current at this moment, while an entry
// that is already a property is returned as it is.
IPtr<IProperty> THTMLSelection::GetItem(int Index)
{
    if (Index < 0 || Index >= FAttrList.size()) return nullptr;
    const IPtr<IInterface>& entry = FAttrList.at(Index);
    if (const auto attribute = Supports<IOTAMLTagAttribute>(entry))
        return CreateHTMLProperty(GetElement(), FTag, attribute);
    return Supports<IProperty>(entry);
}

// The layout row writes the body's positioning, so it is offered for the body alone.
bool THTMLSelection::SupportsLayoutProperty() { return IsDocumentSelected(); }

void THTMLSelection::FilterProperties(QList<IPtr<IInterface>>& List)
{
    if (SupportsLayoutProperty())
        List << IPtr<IInterface>(static_cast<IProperty80*>(new THTMLLayoutProperty(GetElement())));
    // The body test is repeated here because SupportsLayoutProperty answers a separate question,
    // and the title must go by the selected element.
    if (!IsDocumentSelected()) return;
    // The page's title is the head's, not the body's.
    for (qsizetype i = List.size() - 1; i >= 0; --i) {
        // The layout row is not a tag attribute, so the cast gives null for it and it is passed
        // over. The loop ends at the first title found, so the removal cannot upset the index.
        const auto attribute = Supports<IOTAMLTagAttribute>(List.at(i));
        if (attribute && same(attribute->GetName(), "title")) {
            List.removeAt(i);
            break;
        }
    }
}

IPtr<IProperty> THTMLSelection::CreateHTMLProperty(THTMLElement* Element, const IPtr<IOTAMLTag>& Tag,
                                                   const IPtr<IOTAMLTagAttribute>& Attribute)
{
    // The tag and attribute describe the row and the element holds its value. With a null Element
    // the property reads and writes the tag at the code editor's caret.
    return IPtr<IProperty>(static_cast<IProperty80*>(new THTMLProperty(Element, Tag, Attribute)));
}

// The condition covers both tests: no element, or the body selected, gives one entry. Another
// element gives two, DOCUMENT and the element's own tag.
int THTMLSelection::GetDropDownCount() { return !GetElement() || IsDocumentSelected() ? 1 : 2; }

QString THTMLSelection::GetDropDownName(int Index)
{
    // DOCUMENT takes index 0 when there is an element. Without one, index 0 falls through to the
    // caret's tag, which matches the single entry GetDropDownCount reports.
    if (Index == 0 && GetElement()) return QStringLiteral("DOCUMENT");
    return FTag ? FTag->GetName() : QString();
}

QString THTMLSelection::GetDropDownItem(int Index) { return GetDropDownName(Index) + u'=' + GetDropDownValue(Index); }

void THTMLSelection::SetItemIndex(int Index)
{
    // Index 1 stands for the element that is selected already, so it needs no action. Without an
    // element index 0 is the caret's tag, and there is no document to select.
    if (Index == 0 && GetElement()) SelectDocument();
}

// Shows the id when there is one and the tag name otherwise, while the body reads as DOCUMENT.
// GetActiveValue is its counterpart and must follow the same choice: an IMG with id "Logo" gives
// "Logo" here and <IMG> there, and without an id it gives the tag name here and nothing there.
QString THTMLSelection::GetActiveName()
{
    if (IsDocumentSelected()) return QStringLiteral("DOCUMENT");
    if (HTMLDesignerCommands()->WebBrowser()) {
        THTMLElement* e = GetElement();
        if (!e) return {};
        return e->id().isEmpty() ? e->tagName() : e->id();
    }
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    if (!manager) return {};
    const QString id = manager->GetCurrentTagAttrValueByName(QStringLiteral("ID"));
    return id.isEmpty() ? GetTagName() : id;
}

QString THTMLSelection::GetActiveValue()
{
    // DOCUMENT stands alone, with no tag beside it.
    if (IsDocumentSelected()) return {};
    if (HTMLDesignerCommands()->WebBrowser()) {
        THTMLElement* e = GetElement();
        return e && !e->id().isEmpty() ? QStringLiteral("<%1>").arg(e->tagName()) : QString();
    }
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    if (!manager || manager->GetCurrentTagAttrValueByName(QStringLiteral("ID")).isEmpty()) return {};
    // Reached only when the caret's tag has an ID, since otherwise GetActiveName already shows the
    // tag name and it would appear twice.
    return QStringLiteral("<%1>").arg(GetTagName().toUpper());
}

QString THTMLSelection::GetActiveValueW()
{
    // Without a browser the type test is skipped, because the completion manager hands the ID over
    // as text anyway.
    if (HTMLDesignerCommands()->WebBrowser() && !IsDocumentSelected()) {
        // An "ID" that is not text counts as none.
        THTMLElement* e = GetElement();
        const QVariant id = e ? e->getAttribute(QStringLiteral("id"), 0) : QVariant();
        if (id.typeId() != QMetaType::QString || id.toString().isEmpty()) return {};
    }
    return GetActiveValue();
}

void THTMLSelection::SetArrangeMode(TInspArrangeMode Mode)
{
    FArrangeMode = Mode;
    // The options callback comes here with the mode already in force, and the comparison keeps it
    // from being set a second time.
    if (kx::InspectorArrangeMode() != Mode) kx::SetInspectorArrangeMode(Mode);
}

void THTMLSelection::SelectDocument()
{
    if (CanSelectDocument()) HTMLDesignerCommands()->SelectDocument();
}

bool THTMLSelection::CanSelectDocument() { return GetElement() != nullptr; }

// The body element stands for the whole document throughout this class. No element counts as not
// selected.
bool THTMLSelection::IsDocumentSelected()
{
    THTMLElement* e = GetElement();
    return e && same(e->tagName(), "body");
}

// ---- THTMLProperty ----

THTMLProperty::THTMLProperty(THTMLElement* Element, const IPtr<IOTAMLTag>& Tag,
                             const IPtr<IOTAMLTagAttribute>& Attribute)
    : FElement(holdElement(Element)), FTag(Tag), FAttribute(Attribute)
{}

THTMLProperty::~THTMLProperty() = default;

THTMLElement* THTMLProperty::Element() const { return FElement.get(); }

QString THTMLProperty::GetName() { return FAttribute ? FAttribute->GetName() : QString(); }

// Without an element the input's type is not at hand, so just an input's align is locked. With
// one, elements that are not inputs stay editable, and for inputs the answer depends on the type:
// checked is open to check boxes and radio buttons, align to images, and type itself is locked.
bool THTMLProperty::isReadOnly()
{
    const QString name = GetName();
    if (!FElement) return FTag && same(FTag->GetName(), "input") && same(name, "align");
    if (!FElement->isInput()) return false;
    const QString type = FElement->type();
    if (same(name, "checked")) return !same(type, "checkbox") && !same(type, "radio");
    if (same(name, "type")) return true;
    if (same(name, "align")) return !same(type, "image");
    // Text and password inputs take no image map, image or width in
    // characters from here either.
    return same(name, "usemap") || same(name, "src") || same(name, "size");
}

// A single value that names an attribute editor gives a dialog button; a single ordinary value
// still gives a list. The read-only flags are added to these rather than replacing them.
TPropertyAttributes THTMLProperty::GetAttributes()
{
    TPropertyAttributes result;
    const int values = FAttribute ? FAttribute->GetCount() : 0;
    if (values == 1 && IdentIsAttributeEditor(FAttribute->GetValue(0))) result << paDialog;
    else if (values >= 1) result << paValueList;
    if (isReadOnly()) result << paReadOnly << paDisplayReadOnly;
    return result;
}

void THTMLProperty::GetValues(const TGetStrProc& Proc)
{
    if (!FAttribute) return;
    for (int i = 0; i < FAttribute->GetCount(); ++i) Proc(FAttribute->GetValue(i));
}

bool THTMLProperty::GetWideEditValue(QString& Value)
{
    // The answer is true even for an empty value, so an empty text is a valid value and not a
    // failure.
    Value = GetWideValue();
    return true;
}

// Reads the caret's tag when there is no element. Otherwise the names that need their own way of
// reading are tested first and the plain getAttribute comes last, so a new special case belongs
// above the try block. SetAttributeValue has matching branches for class, style and a table cell's
// align.
QString THTMLProperty::GetWideValue()
{
    const QString name = GetName();
    if (!FElement) {
        const IPtr<IOTAMLHintwiseManager> manager = completion();
        return manager ? manager->GetCurrentTagAttrValueByName(name) : QString();
    }
    THTMLElement* e = FElement.get();
    const QString tag = e->tagName();
    if (same(name, "class")) return e->className();
    if ((same(name, "href") && same(tag, "A")) || (same(name, "src") && same(tag, "IMG"))) {
        // The address as written, not resolved; the markup is read when the
        // element cannot answer it.
        const QVariant written = e->getAttribute(name, 2);
        return written.isValid() && !written.isNull() ? written.toString() : scanOuterHTML(e, name);
    }
    if (same(name, "object") && same(tag, "APPLET")) return {};
    if (same(name, "value") && e->isButton()) {
        int caret = -1;
        // A button's caption is run through the markup formatter, which returns UTF-8 bytes. The
        // caret argument has to be supplied but is not used afterwards.
        return QString::fromUtf8(FormatMarkup(currentFileName(), e->value(), e, caret));
    }
    if (same(name, "style")) return e->style().cssText();
    if (same(name, "align") && e->isTableCell()) return e->attributeText(QStringLiteral("align"));
    try {
        // An attribute that throws when read shows as empty, so one of them does not keep the
        // other rows from being shown.
        return variantText(e->getAttribute(name, 0));
    } catch (...) {
        return {};
    }
}

// With an element the change goes to the page in the designer, inside an undo unit. Without one it
// goes to the text of the code editor's top view.
void THTMLProperty::SetWideValue(const QString& Value)
{
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    if (FElement) {
        const IPtr<IHTMLSelectionManager> manager = commands->HTMLSelectionManager();
        // Updates stay off while the element changes. The Finally destructor marks the page
        // modified, lets the selection catch up and turns updates on again last, on every way out
        // of this block, including the early return and an exception.
        manager->SetAllowUpdates(false);
        struct Finally {
            THTMLDesignerCommands* commands;
            IPtr<IHTMLSelectionManager> manager;
            ~Finally()
            {
                BrowserModified(true);
                commands->SelectionTimerTimer(true);
                manager->SetAllowUpdates(true);
            }
        } finally{commands, manager};
        TWebBrowserEx* browser = commands->WebBrowser();
        std::unique_ptr<TDesignerUndoUnit> unit;
        // Declared after finally and so destroyed before it: the undo unit is closed by the time
        // the page is marked modified and the selection is refreshed. Without a browser there is
        // no unit, but the value is still written.
        if (browser) unit = std::make_unique<TDesignerUndoUnit>(browser, QStringLiteral("SetValue"));
        // An applet's object reads as empty in GetWideValue and is not written here either.
        if (same(FElement->tagName(), "APPLET") && same(GetName(), "object")) return;
        SetAttributeValue(Value);
        return;
    }
    if (!FAttribute || !editorServices()) return;
    struct Finally {
        THTMLDesignerCommands* commands;
        // Runs after the write below, so the inspector is refreshed from the text as it then
        // stands.
        ~Finally() { commands->HTMLSelectionManager()->UpdatePropertyInspector(); }
    } finally{commands};
    kx::designer::writeCaretTagAttribute(topView(), GetName(), Value);
}

// Expects FElement to be set, which SetWideValue checks. The special names come before the general
// rule at the end, where a text is set as it is and an empty one removes the attribute.
void THTMLProperty::SetAttributeValue(const QString& Value)
{
    THTMLElement* e = FElement.get();
    const QString name = GetName();
    if (same(name, "class")) {
        e->setClassName(Value);
    } else if (same(name, "dir")) {
        // setDir judges the value itself; its refusal is shown to the user as a message and does
        // not travel up as an exception.
        if (e->setDir(Value) == kx::web::E_INVALIDARG)
            MessageDlg(QStringLiteral("Invalid property value"), mtError, mbOK);
    } else if (same(name, "style")) {
        THTMLStyle style = e->style();
        // Replaces the element's inline style as a whole, just as GetWideValue reads it as a
        // whole.
        style.setCssText(Value);
    } else if (e->isTableCell() && same(name, "align")) {
        if (Value.isEmpty()) e->removeAttribute(QStringLiteral("align"));
        else e->setAttribute(QStringLiteral("align"), Value);
    } else if (e->isInput() && same(name, "checked")) {
        // In HTML the presence of checked is what ticks the box, whatever its text, so "false" has
        // to take it away and not be stored as a word. Text other than "true" or "false" changes
        // nothing.
        if (same(Value, "false")) removeOrEmpty(e, name);
        else if (same(Value, "true")) e->setAttribute(name, Value, 0);
    } else if (e->getAttribute(name, 0).typeId() == QMetaType::Bool && same(Value, "false")) {
        // For an attribute whose present value is a bool, "false" is stored as an empty text in
        // place of the word. This must be tested before the general branch, which would store the
        // word.
        e->setAttribute(name, QString(), 0);
    } else if (!Value.isEmpty()) {
        e->setAttribute(name, Value, 0);
    } else {
        removeOrEmpty(e, name);
    }
}

// With an element, the attribute editor registered for this name and tag is run and its result set
// on the element. Without one the work is left to editCaretTagAttribute. Both ways need the editor
// services, and both end by parsing the top view again.
void THTMLProperty::Edit(const IPtr<IPropertyHost>&, bool DblClick)
{
    if (!FAttribute || isReadOnly() || !editorServices()) return;
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    if (!manager) return;
    const QString name = GetName();
    if (FElement) {
        // Built before the flag is switched on, so the flag goes off again even if the editor
        // throws. Its scope ends with this branch, ahead of the reparse at the end.
        struct Replacing {
            IPtr<IOTAMLHintwiseManager> m;
            ~Replacing() { m->SetReplaceAttributeValue(false); }
        } replacing{manager};
        manager->SetReplaceAttributeValue(true);
        TMLSymbolManager* symbols = SharedMLSymbolManager();
        IPtr<IOTAMLTagAttribute> attribute;
        const IPtr<IOTAMLEditor> editor =
            symbols ? symbols->GetAttributeEditorFromHashList(name, attribute, FElement->tagName()) : nullptr;
        // The lookup hands back the editor and, through its second argument, the attribute to run
        // it on; both are needed. If Execute returns false the element is left alone and no undo
        // unit is opened.
        if (editor && attribute && editor->Execute(attribute, 0)) {
            TWebBrowserEx* browser = HTMLDesignerCommands()->WebBrowser();
            {
                std::unique_ptr<TDesignerUndoUnit> unit;
                // One unit covers the removal and the new value. The inner block closes it before
                // BrowserModified is called.
                if (browser) unit = std::make_unique<TDesignerUndoUnit>(browser, QStringLiteral("Edit"));
                removeOrEmpty(FElement.get(), name);
                FElement->setAttribute(name, editor->GetValue(), 0);
            }
            BrowserModified(true);
        }
    } else {
        // The double click counts just for event attributes; for another attribute the flag passed
        // is false.
        kx::designer::editCaretTagAttribute(topView(), name, DblClick && Supports<IOTAMLTagAttributeEvent>(FAttribute));
    }
    kx::designer::reparseToCaret(topView());
}

// ---- THTMLLayoutProperty ----

THTMLLayoutProperty::THTMLLayoutProperty(THTMLElement* Element)
    : FElement(holdElement(Element)), FAttributeName(QStringLiteral("ms_positioning")),
      FPropertyName(QStringLiteral("PageLayout")), FValues{QStringLiteral("FlowLayout"), QStringLiteral("GridLayout")}
{}

THTMLLayoutProperty::~THTMLLayoutProperty() = default;

// The row is called PageLayout but reads and writes the body's ms_positioning attribute. A body
// without it shows an empty value, and FDefaultValue is used when there is no element at all.
QString THTMLLayoutProperty::GetValue()
{
    return FElement ? variantText(FElement->getAttribute(FAttributeName, 0)) : FDefaultValue;
}

void THTMLLayoutProperty::GetValues(const TGetStrProc& Proc)
{
    for (const QString& v : FValues) Proc(v);
}

void THTMLLayoutProperty::SetValue(const QString& Value)
{
    if (!FElement) return;
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    {
        TWebBrowserEx* browser = commands->WebBrowser();
        std::unique_ptr<TDesignerUndoUnit> unit;
        // The block ends the undo unit before the page is repainted and marked modified.
        if (browser) unit = std::make_unique<TDesignerUndoUnit>(browser, QStringLiteral("Edit"));
        FElement->setAttribute(FAttributeName, Value, 0);
    }
    // The grid follows the body's positioning.
    TWebBrowserEx* browser = commands->WebBrowser();
    if (commands->GridBehavior() && browser && browser->Widget()) browser->Widget()->update();
    BrowserModified(true);
}

// There is no editor to run for the layout, whose choices come from GetValues. What remains is
// parsing the view up to its caret with value replacement switched on, then off again when the
// guard goes.
void THTMLLayoutProperty::Edit(const IPtr<IPropertyHost>&, bool)
{
    const IPtr<IOTAMLHintwiseManager> manager = completion();
    const IPtr<IOTAEditView> view = editorServices() ? topView() : nullptr;
    if (!manager || !view) return;
    manager->SetReplaceAttributeValue(true);
    struct Off {
        IPtr<IOTAMLHintwiseManager> m;
        ~Off() { m->SetReplaceAttributeValue(false); }
    } off{manager};
    kx::designer::reparseToCaret(view);
}
