// The element dialogs' base (see BaseHTMLTagDlg.h).
#include "webpagedialogs/BaseHTMLTagDlg.h"

#include "WebPageDialogsLog.h"

#include "loom/WebColors.h"

// The wrappers' header reads the result codes unqualified.
using namespace kx::web;
#include "webbrowser/MarkupWrappers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// GetAttribute gives an empty value for a combo standing on this item, so the attribute is removed
// instead of being written as this text.
const QString sDefaultItem = QStringLiteral("<default>");
const QString sSelectImageTitle = QStringLiteral("Select Image");
// Label and pattern pairs, separated by bars; the patterns within one pair are separated by
// semicolons.
const QString sSelectImageFilter = QStringLiteral(
    "All Image Files "
    "(*.gif;*.jpg;*.jpeg;*.bmp;*.wmf;*.xbm;*.art;*.png)|*.gif;*.jpg;*.jpeg;*.bmp;*.wmf;*.xbm;*.art;*.png|"
    "JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF Files (*.gif)|*.gif|PNG Files (*.png)|*.png|All Files (*.*)|*.*");
const QString sNoWebBrowser = QStringLiteral("No web browser assigned");
const QString sNotEditable = QStringLiteral("The document is not open for editing");

namespace {

// Marks a control whose change signal ConnectControls has hooked, so a second run does not connect
// it twice and report each change double.
const char* const kConnected = "kxAttributeConnected";
// A control with this property set is passed over by ConnectControls, so its changes do not reach
// ControlChange from there.
const char* const kOwnHandler = "kxOwnHandler";

// Filters the keys of a digits field and fills a colour box when it gets the focus.
class TFieldFilter : public QObject {
public:
    // The dialog is the QObject parent too, so the filter is deleted along with it.
    TFieldFilter(TBaseHTMLTagDialog* Dialog) : QObject(Dialog), FDialog(Dialog) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress && Watched->property("kxDigits").toBool()) {
            auto* key = static_cast<QKeyEvent*>(Event);
            // Backspace has to pass before its text is looked at, or editing would stop at the
            // first typed digit.
            if (key->key() == Qt::Key_Backspace) return false;
            const QString text = key->text();
            // Returning true swallows the key. Keys without text, such as the arrows, and control
            // characters, such as Ctrl+C, are let through; a typed "a" is dropped, a typed "7"
            // goes on to the field.
            if (!text.isEmpty() && text[0].isPrint() && !TBaseHTMLTagDialog::CheckKeyPress(text[0])) return true;
        }
        if (Event->type() == QEvent::FocusIn) {
            if (auto* combo = qobject_cast<QComboBox*>(Watched); combo && combo->property("kxColor").toBool())
                FDialog->ColorComboEnter(combo);
        }
        // The focus event is watched but not consumed, so the control still handles it as usual.
        return false;
    }

private:
    TBaseHTMLTagDialog* FDialog;
};

// Elements selected as a control once they are made.
bool isControlElement(const THTMLElement* e)
{
    static const char* const kinds[] = {"img", "input",  "table",  "textarea", "select", "button",
                                        "hr",  "object", "applet", "iframe",   "embed",  "marquee"};
    for (const char* k : kinds)
        if (e->isTag(k)) return true;
    return false;
}

} // namespace

// Reads the number at the start of a value and ignores what follows: "120px" gives 120 and "50%"
// gives 50, while "", "abc" and "-5" give Default.
int LeadingNumber(const QString& Value, int Default)
{
    const QString v = Value.trimmed();
    // Nine digits are the limit because 999999999 still fits an int; "12345678901" is read as
    // 123456789. The test against 128 shuts out the non-ASCII digits that isDigit accepts.
    qsizetype n = 0;
    while (n < v.size() && n < 9 && v[n].isDigit() && v[n].unicode() < 128) ++n;
    return n == 0 ? Default : v.left(n).toInt();
}

// ---- TUpDown ------------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* Associate, QWidget* Parent, const QString& Name, int AMin, int AMax)
    : QWidget(Parent), Min(AMin), Max(AMax), FAssociate(Associate)
{
    setObjectName(Name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (bool up : {true, false}) {
        auto* b = new QToolButton(this);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setObjectName(Name + (up ? QStringLiteral("Up") : QStringLiteral("Down")));
        b->setFixedSize(16, 10);
        QObject::connect(b, &QToolButton::clicked, this, [this, up] { Click(up); });
        layout->addWidget(b);
    }
}

// The position is not stored but read from the field each time, so typed text counts at once. With
// a range of 0 to 100, "250" reads as 100 and an empty field as 0. Min must not exceed Max, as
// std::clamp requires.
int TUpDown::Position() const { return std::clamp(LeadingNumber(FAssociate->text(), Min), Min, Max); }

// Writes a bare number, so a unit in the field is lost: stepping up from "50%" leaves "51". The
// new text raises textChanged, which carries the step to ControlChange once the field is
// connected.
void TUpDown::SetPosition(int Value) { FAssociate->setText(QString::number(std::clamp(Value, Min, Max))); }

// The field's text is left as it is; the new limits apply from the next reading or step. AMin must
// not be greater than AMax.
void TUpDown::SetRange(int AMin, int AMax)
{
    Min = AMin;
    Max = AMax;
}

// Steps from the clamped position, not from the raw text: with a range of 1 to 100, an empty field
// goes up to 2, and "250" goes down to 99.
void TUpDown::Click(bool Up)
{
    SetPosition(Position() + (Up ? 1 : -1));
    FAssociate->setFocus();
}

// ---- TBaseHTMLTagDialog ------------------------------------------------------------

TBaseHTMLTagDialog::TBaseHTMLTagDialog(QWidget* AOwner) : QDialog(AOwner)
{
    // The form.
    setObjectName(QStringLiteral("BaseHTMLTagDialog"));
    setWindowTitle(QStringLiteral("HTML Tag Dialog"));
    resize(504, 351);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // done ends the modal run with this result, which ShowModal then hands to FormClose to decide
    // whether the edits stay.
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    AttrGroupBox = new QGroupBox(QStringLiteral(" Attributes "), this);
    AttrGroupBox->setObjectName(QStringLiteral("AttrGroupBox"));
    PageControl1 = new QStackedWidget(AttrGroupBox);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    FirstTab = new QWidget;
    FirstTab->setObjectName(QStringLiteral("FirstTab"));
    // FirstTab is made without a parent; adding it here gives its ownership to the stack.
    PageControl1->addWidget(FirstTab);
    auto* groupLayout = new QVBoxLayout(AttrGroupBox);
    groupLayout->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AttrGroupBox);
    layout->addLayout(buttons);

    // The image chooser.
    BrowseImageAction = new QAction(QStringLiteral("&Browse..."), this);
    BrowseImageAction->setObjectName(QStringLiteral("BrowseImageAction"));
    BrowseImageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // An action's shortcut works when the action belongs to a widget, so it is added to the dialog
    // itself.
    addAction(BrowseImageAction);
    connect(BrowseImageAction, &QAction::triggered, this, [this] { BrowseImage(); });
    BrowseImageDialog.Title = sSelectImageTitle;
    BrowseImageDialog.Filter = sSelectImageFilter;

    // Must exist before AddDigitEdit or AddColorCombo is called, as both install it on the fields
    // they make.
    FFieldFilter = new TFieldFilter(this);

    // FormCreate: the swatches, one per web colour in the table's order.
    FNeedsUndoUnit = true;
    // Icon i belongs to WebNamedColor(i). ColorComboEnter pairs them by the same index, so both
    // loops must keep this order.
    for (int i = 0; i < WebNamedColorsCount; ++i) {
        QImage swatch(16, 16, QImage::Format_ARGB32);
        // The outermost pixel on each side stays transparent; the black square then shows as a
        // one-pixel frame around the colour.
        swatch.fill(Qt::transparent);
        QPainter p(&swatch);
        p.fillRect(1, 1, 14, 14, Qt::black);                             // the frame (1,1)-(15,15)
        p.fillRect(2, 2, 12, 12, ColorToQColor(WebNamedColor(i).Value)); // the colour (2,2)-(14,14)
        p.end();
        FSwatches.append(swatch);
        FImageList1.append(QIcon(QPixmap::fromImage(swatch)));
    }
    PageControl1->setCurrentWidget(FirstTab);
}

TBaseHTMLTagDialog::~TBaseHTMLTagDialog()
{
    // A dialog freed without its close leaves no unit open in the control.
    closeUnit();
}

// The watch on the previous browser is dropped first, so that its later destruction does not clear
// the state kept for the new one. Null is accepted and leaves no watch.
void TBaseHTMLTagDialog::SetWebBrowser(TWebBrowserEx* AWebBrowser)
{
    if (FDestroyedConnection) disconnect(FDestroyedConnection);
    FWebBrowser = AWebBrowser;
    if (AWebBrowser)
        FDestroyedConnection = connect(AWebBrowser, &QObject::destroyed, this, [this] { browserDestroyed(); });
}

void TBaseHTMLTagDialog::browserDestroyed()
{
    // Its document, its undo units and the element went with it.
    FElement.reset();
    // With the flag down, a later closeUnit does not try to end a unit in an undo manager that is
    // gone.
    FUnitOpen = false;
}

// Null as long as no browser is assigned, so callers have to test the result.
THTMLMarkupServices* TBaseHTMLTagDialog::Services() const
{
    return FWebBrowser ? &FWebBrowser->MarkupServices() : nullptr;
}

bool TBaseHTMLTagDialog::EditableBrowser() const { return FWebBrowser && !FWebBrowser->UserMode(); }

// Keeps at most one unit open: a call while one is open does nothing, and the first title stands.
// SetHTMLTag and SetElement can therefore both ask for it.
void TBaseHTMLTagDialog::openUnit(const QString& Title)
{
    if (FUnitOpen || !FWebBrowser) return;
    TUndoManager& undo = FWebBrowser->UndoManager();
    OleCheck(undo.BeginUndoUnit(Title));
    FUnitOpen = true;
    // Kept for comparison after the unit is closed. If the count was 3 here and is 4 then, the
    // unit left a record that can be undone; if it is still 3, it left none.
    FUndoCountAtOpen = undo.UndoCount();
}

void TBaseHTMLTagDialog::closeUnit()
{
    if (!FUnitOpen) return;
    // Cleared before the unit is ended, so a repeated call, such as the destructor's after
    // FormClose, finds nothing to do.
    FUnitOpen = false;
    if (FWebBrowser) FWebBrowser->UndoManager().EndUndoUnit();
}

void TBaseHTMLTagDialog::FireChange()
{
    if (OnChange) OnChange(this);
}

void TBaseHTMLTagDialog::SetInsertionPoint(THTMLElement* ParentElement, int OffsetX, int OffsetY)
{
    FParentElement = ParentElement;
    FOffsetX = OffsetX;
    FOffsetY = OffsetY;
}

// Removes the element only while it hangs in the tree of the document the browser now shows; one
// already detached, or from a replaced document, is left alone. FElement keeps pointing to it, so
// the caller does the reset.
void TBaseHTMLTagDialog::DeleteElement()
{
    if (!FElement) return;
    if (FElement->parentNode() && FWebBrowser && FElement->ownerDocument() == FWebBrowser->Document())
        OleCheck(FElement->removeNode(true));
}

// Replaces the dialog's element: the current one is removed, then a new one is created and
// inserted. An empty tag stops after the removal, and without a browser just the name is kept, for
// HTML.
void TBaseHTMLTagDialog::SetHTMLTag(const QString& Tag)
{
    FHTMLTag = Tag;
    if (!FWebBrowser) return;
    if (FElement) {
        DeleteElement();
        FElement.reset();
    }
    if (Tag.isEmpty()) return;
    // Remembered here because the flag is cleared below; the error path needs it to let a later
    // try open a unit of its own.
    const bool openedHere = FNeedsUndoUnit;
    try {
        if (!EditableBrowser()) throw Exception(sNotEditable);
        THTMLMarkupServices& services = FWebBrowser->MarkupServices();
        const TElementTagId id = services.GetTagIDForName(Tag);
        if (FNeedsUndoUnit) {
            openUnit(QStringLiteral("Kestrix_SetHTMLTag"));
            // A further call with another tag then joins the unit already open, so the whole run
            // of the dialog can be undone as one.
            FNeedsUndoUnit = false;
        }
        THTMLElement::Ptr element;
        OleCheck(services.CreateElement(id, GetDefaultAttributes(), element));
        const TMarkupPointer::Ptr start = services.CreateMarkupPointer();
        const TMarkupPointer::Ptr finish = services.CreateMarkupPointer();
        bool handled = false;
        // The host's handler has the first say. If it sets handled, the start stays where the
        // handler put it; otherwise a positioned caret decides.
        if (OnGetInsertionPoint) OnGetInsertionPoint(this, start.get(), handled);
        if (!handled && FWebBrowser->Caret() && FWebBrowser->Caret()->IsPositioned())
            OleCheck(start->MoveToPointer(FWebBrowser->Caret().get()));
        TMarkupServices wrapper(FWebBrowser);
        OleCheck(wrapper.ValidateInsertablePosition(start.get()));
        // The end follows the start where validation moved it: the new
        // element takes in nothing of the document.
        OleCheck(finish->MoveToPointer(start.get()));
        OleCheck(services.InsertElement(element, start.get(), finish.get()));
        FElement = element;
        // Comes after FElement is set, since ElementCreated reads the new element from there.
        ElementCreated();
    } catch (const EAbort&) {
        // An abort passes on without a message. This handler has to stand before the one for
        // Exception, because the first match is taken.
        throw;
    } catch (const Exception& e) {
        FElement.reset();
        qCWarning(lcWebPageDialogs).noquote() << "could not insert a" << Tag << "element:" << e.Message();
        TMarkupServices::ShowElementCreateError(Tag, e.Message());
        // Nothing of the failed run stays: what the unit holds is taken back.
        if (FUnitOpen && FWebBrowser) {
            TUndoManager& undo = FWebBrowser->UndoManager();
            // The comma operator closes the unit before the count is read, as an open unit's
            // record is judged by the count after its end. Undoing without a new record would take
            // back an earlier edit.
            const bool recorded = (closeUnit(), undo.UndoCount() > FUndoCountAtOpen);
            if (recorded) undo.Undo();
        }
        if (openedHere) FNeedsUndoUnit = true;
        // The message has been shown, so the caller is left by a silent abort; ExecHTMLDlg turns
        // it into mrCancel.
        Abort();
    }
}

// Selects a new element of the listed kinds as a control. Others leave the selection as it is, and
// so does a document without a body.
void TBaseHTMLTagDialog::ElementCreated()
{
    if (!FElement || !FWebBrowser || !isControlElement(FElement.get())) return;
    const auto doc = FWebBrowser->Document();
    if (!doc || !doc->body()) return;
    const TControlRange::Ptr range = FWebBrowser->CreateControlRange();
    // A refused add is not treated as an error: the element stays inserted, merely unselected.
    if (Succeeded(range->add(FElement.get()))) range->select();
}

// Takes an existing element for editing instead of inserting one. SetWebBrowser must have been
// called first and the document must be open for editing, or this throws. Null gives a dialog
// without an element.
void TBaseHTMLTagDialog::SetElement(THTMLElement* AElement)
{
    // self supplies the shared pointer, so the dialog shares ownership and does not rest on the
    // caller's raw pointer.
    FElement = AElement ? std::static_pointer_cast<THTMLElement>(AElement->self()) : nullptr;
    FElementChanged = false;
    if (!FWebBrowser) throw Exception(sNoWebBrowser);
    if (FWebBrowser->UserMode()) throw Exception(sNotEditable);
    openUnit(QStringLiteral("Kestrix_InsertHTMLTag"));
    FNeedsUndoUnit = false;
    // Makes FormShow fill the fields from the element; until that has happened, ControlChange
    // ignores the controls.
    FLoadAttributes = true;
}

void TBaseHTMLTagDialog::FormShow()
{
    if (FLoadAttributes) {
        LoadAttributes();
        // Set after the loading, not before: the signals raised while the fields are filled are
        // dropped by ControlChange, so loading neither writes to the element nor marks it changed.
        FAttributesLoaded = true;
    }
}

// Ends the run's undo unit and, unless OK was chosen, takes its edits back.
void TBaseHTMLTagDialog::FormClose(int ModalResult)
{
    // Read before closeUnit clears the flag.
    const bool hadUnit = FUnitOpen;
    closeUnit();
    if (ModalResult == mrOk || !FWebBrowser || !hadUnit) return;
    // An element handed in and left unchanged has nothing to take back. For an inserted one this
    // test does not apply, because the insertion itself must be undone.
    if (FLoadAttributes && !FElementChanged) return;
    // Only the dialog's own unit is taken back: a run that changed nothing
    // left none, and the unit before it is another edit's.
    TUndoManager& undo = FWebBrowser->UndoManager();
    if (undo.UndoCount() > FUndoCountAtOpen) FWebBrowser->Undo();
}

// The order matters: the fields are filled before the form appears, and the undo unit stays open
// until the form has closed.
int TBaseHTMLTagDialog::ShowModal()
{
    FormShow();
    const int result = ShowModalForm(this, HelpContext);
    FormClose(result);
    return result;
}

// A leading underscore in the object name is what makes a widget an attribute field. The search is
// recursive, so fields in nested rows and on the pages of the stack are found too.
QList<QWidget*> TBaseHTMLTagDialog::AttributeControls() const
{
    QList<QWidget*> result;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1Char('_'))) result.append(w);
    return result;
}

// Drops the first character without testing it: "_width" names the attribute "width".
QString TBaseHTMLTagDialog::AttributeName(const QWidget* Control) { return Control->objectName().mid(1); }

// Tells whether a field takes part, also before the dialog is shown, when isVisible would be false
// for every field. A field drops out if it is disabled or if it or a parent below the dialog was
// hidden explicitly.
bool TBaseHTMLTagDialog::IsActiveControl(const QWidget* Control) const
{
    if (!Control || !Control->isEnabled()) return false;
    for (const QWidget* w = Control; w && w != this; w = w->parentWidget()) {
        // The stack itself hides the pages behind the current one. That hiding is disregarded, so
        // fields on those pages are still loaded and still appear in HTML.
        const bool pageOfControl = qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
        if (!pageOfControl && w->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && w->testAttribute(Qt::WA_WState_Hidden))
            return false;
    }
    return true;
}

// Stricter than IsActiveControl: each stack above the control must also have the control's page in
// front.
bool TBaseHTMLTagDialog::IsOnScreen(const QWidget* Control) const
{
    if (!IsActiveControl(Control)) return false;
    for (const QWidget* w = Control; w && w != this; w = w->parentWidget())
        if (auto* pages = qobject_cast<const QStackedWidget*>(w->parentWidget()); pages && pages->currentWidget() != w)
            return false;
    return true;
}

// Routes the changes of the attribute fields to ControlChange. It can be run again after more
// fields are added; those already connected are skipped.
void TBaseHTMLTagDialog::ConnectControls()
{
    for (QWidget* w : AttributeControls()) {
        if (w->property(kConnected).toBool() || w->property(kOwnHandler).toBool()) continue;
        w->setProperty(kConnected, true);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            connect(box, &QCheckBox::toggled, this, [this, box] { ControlChange(box); });
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { ControlChange(combo); });
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { ControlChange(edit); });
    }
}

QLineEdit* TBaseHTMLTagDialog::AddDigitEdit(const QString& Name, QWidget* Parent)
{
    QLineEdit* edit = AddEdit(Name, Parent);
    // The event filter recognises the field by this property; without it, letters would pass.
    edit->setProperty("kxDigits", true);
    edit->installEventFilter(FFieldFilter);
    return edit;
}

// The list starts empty and is filled when the box first gets the focus or when LoadColorValue
// needs it.
QComboBox* TBaseHTMLTagDialog::AddColorCombo(const QString& Name, QWidget* Parent)
{
    QComboBox* combo = AddTextCombo(Name, Parent);
    combo->setProperty("kxColor", true);
    combo->installEventFilter(FFieldFilter);
    return combo;
}

QLineEdit* TBaseHTMLTagDialog::AddEdit(const QString& Name, QWidget* Parent)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    return edit;
}

QComboBox* TBaseHTMLTagDialog::AddTextCombo(const QString& Name, QWidget* Parent)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setEditable(true);
    // Pressing Enter on typed text must not add that text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QComboBox* TBaseHTMLTagDialog::AddListCombo(const QString& Name, const QStringList& Items, QWidget* Parent)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->addItems(Items);
    return combo;
}

// Puts a field and up to two companions side by side; null ones are left out. The layout makes the
// row their parent, and the row itself has none until the caller places it.
QWidget* TBaseHTMLTagDialog::FieldRow(QWidget* Field, QWidget* Extra1, QWidget* Extra2)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : {Field, Extra1, Extra2})
        if (x) h->addWidget(x);
    return w;
}

// Double quotes inside the value are escaped so that they do not end it early: a"b becomes
// "a&quot;b". The copy is needed because replace works in place.
QString TBaseHTMLTagDialog::QuoteValue(const QString& Value)
{
    return QLatin1Char('"') + QString(Value).replace(QLatin1Char('"'), QLatin1String("&quot;")) + QLatin1Char('"');
}

void TBaseHTMLTagDialog::ControlChange(QWidget* Sender)
{
    if (!Sender) return;
    // While an element's attributes are still to be loaded, a change comes from filling the fields
    // and not from the user, so it is neither written nor reported.
    if (FLoadAttributes && !FAttributesLoaded) return;
    UpdateAttribute(Sender, GetAttribute(Sender));
    FireChange();
}

QString TBaseHTMLTagDialog::GetAttribute(QWidget* Control)
{
    // A button yields its own attribute name, as in nowrap="nowrap". Its checked state is not
    // looked at here; UpdateAttribute and HTML test it themselves.
    if (qobject_cast<QAbstractButton*>(Control)) return AttributeName(Control);
    if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        // Both the chosen item and the shown text must be the default entry, since in an editable
        // box the text can be typed over while the index still points to the item.
        if (combo->currentIndex() >= 0
            && combo->itemText(combo->currentIndex()).compare(sDefaultItem, Qt::CaseInsensitive) == 0
            && combo->currentText().compare(sDefaultItem, Qt::CaseInsensitive) == 0)
            return QString();
        return combo->currentText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) return edit->text();
    return QString();
}

QString TBaseHTMLTagDialog::GetDefaultAttributes() { return QString(); }

QString TBaseHTMLTagDialog::GetInnerHTML() { return QString(); }

void TBaseHTMLTagDialog::AddColor(const QString&, int) {}

void TBaseHTMLTagDialog::RemoveAttribute(const QString& Name)
{
    if (FElement) FElement->removeAttribute(Name);
}

// Writes one field's value through to the live element. Nothing happens without an element, when
// the element is not of the browser's current document, or when the control is not an attribute
// field.
void TBaseHTMLTagDialog::UpdateAttribute(QWidget* Control, const QString& Value)
{
    if (!FElement || !FWebBrowser || FElement->ownerDocument() != FWebBrowser->Document()) return;
    if (!Control->objectName().startsWith(QLatin1Char('_'))) return;
    const QString name = AttributeName(Control);
    const QString value = Value.trimmed();
    // Class and style go through the element's own members for them, as LoadAttributes also reads
    // them; an empty style value clears the style text.
    if (name == QLatin1String("class")) {
        if (value.isEmpty()) FElement->removeAttribute(name);
        else FElement->setClassName(value);
    } else if (name == QLatin1String("style")) {
        FElement->style().setCssText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(Control); button && !button->isChecked()) {
        // Unchecking takes the attribute away: the input's checked and
        // read-only states through their properties, any other by removal.
        if (FElement->isInput() && name == QLatin1String("checked")) FElement->setChecked(false);
        else if (FElement->isInput() && name == QLatin1String("readonly")) FElement->setReadOnly(false);
        else FElement->removeAttribute(name);
    } else if (!value.isEmpty()) {
        FElement->setAttribute(name, value);
    } else {
        // An emptied field removes its attribute; one the removal cannot
        // take away is left with an empty value.
        FElement->removeAttribute(name);
        if (FElement->hasAttribute(name)) FElement->setAttribute(name, QString());
    }
    // Set by each write, even one that repeats the old value. FormClose reads it to decide whether
    // a cancelled edit has to be undone.
    FElementChanged = true;
}

void TBaseHTMLTagDialog::UpdateControl(QWidget* Control, const QString& Value)
{
    {
        // Signals are blocked in this inner scope so that a connected field does not report the
        // change itself. The call after it reports exactly once, even when the value equals the
        // old one and no signal would have come.
        const QSignalBlocker block(Control);
        if (auto* combo = qobject_cast<QComboBox*>(Control)) {
            if (combo->isEditable()) combo->setEditText(Value);
            else combo->setCurrentIndex(combo->findText(Value, Qt::MatchFixedString));
        } else if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
            edit->setText(Value);
        }
    }
    ControlChange(Control);
}

// Fills the active fields from the element. FormShow calls it before the loaded flag is set, which
// keeps the values from being written straight back.
void TBaseHTMLTagDialog::LoadAttributes()
{
    if (!FElement) return;
    for (QWidget* w : AttributeControls()) {
        if (!IsActiveControl(w)) continue;
        const QString name = AttributeName(w);
        QVariant value;
        if (name == QLatin1String("class")) value = FElement->className();
        else if (name == QLatin1String("style")) value = FElement->style().cssText();
        else value = FElement->getAttribute(name);
        // A null value leaves the control in the state it was built with.
        if (value.isNull()) continue;
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // QVariant reads the text "checked" as true, and empty text, "0" and "false" as false.
            box->setChecked(value.toBool());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // An editable box takes any value. A fixed list is searched without regard to case, so
            // "LEFT" finds "left"; a value not in the list leaves nothing selected.
            if (combo->isEditable()) combo->setEditText(value.toString());
            else combo->setCurrentIndex(combo->findText(value.toString(), Qt::MatchFixedString));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(value.toString());
        }
    }
}

// Builds the markup from the fields, not from the element, so it also works without a browser. Tag
// "p" with "_align" set to center and an empty "_id" gives <p align="center"></p>.
QString TBaseHTMLTagDialog::HTML()
{
    QString attributes;
    for (QWidget* w : AttributeControls()) {
        if (!IsActiveControl(w)) continue;
        // An unchecked box stands for an absent attribute.
        if (auto* box = qobject_cast<QCheckBox*>(w); box && !box->isChecked()) continue;
        const QString value = GetAttribute(w);
        if (value.isEmpty()) continue;
        attributes += AttributeName(w) + QLatin1Char('=') + QuoteValue(value) + QLatin1Char(' ');
    }
    attributes = attributes.trimmed();
    const QString inner = GetInnerHTML();
    // An element handed in has no tag of the dialog's: its own names it.
    const QString tag = FHTMLTag.isEmpty() && FElement ? FElement->tagName() : FHTMLTag;
    if (attributes.isEmpty()) return QStringLiteral("<%1>%2</%1>").arg(tag, inner);
    // The three arguments are put in by one call, so a "%1" inside an attribute value or the inner
    // text is not mistaken for a placeholder.
    return QStringLiteral("<%1 %2>%3</%1>").arg(tag, attributes, inner);
}

// Fills the colour list once, on first need; a box that already has items is left alone.
void TBaseHTMLTagDialog::ColorComboEnter(QComboBox* Combo)
{
    if (!Combo || Combo->count() > 0) return;
    // Adding to an empty box selects the first item and overwrites the typed text. The signals are
    // held back meanwhile, and the selection and text are restored at the end, so the element sees
    // no change.
    const QSignalBlocker block(Combo);
    const QString text = Combo->currentText();
    for (int i = 0; i < WebNamedColorsCount; ++i) Combo->addItem(FImageList1[i], WebNamedColor(i).Name.mid(5));
    Combo->setCurrentIndex(-1);
    Combo->setEditText(text);
}

// Replaces a colour value by its name in the list when it has one there; otherwise the text stays
// as written.
void TBaseHTMLTagDialog::LoadColorValue(QComboBox* Combo)
{
    if (!Combo || Combo->currentText().isEmpty()) return;
    // The list must be filled before the search. The name is then cut by the same five characters
    // as the items were, or it would match none.
    ColorComboEnter(Combo);
    const QString name = WebColorToName(WebColorStrToColor(Combo->currentText())).mid(5);
    const int index = name.isEmpty() ? -1 : Combo->findText(name, Qt::MatchFixedString);
    if (index >= 0) Combo->setCurrentIndex(index);
}

// Accepts the ASCII digits and character 8, the backspace.
bool TBaseHTMLTagDialog::CheckKeyPress(QChar Key)
{
    return (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QChar(8);
}

void TBaseHTMLTagDialog::HelpButtonClick()
{
    // The host's help viewer is not here: the help context is kept on the
    // form (HelpContext) and in the dialog service's record of the run.
}

// Runs before each browse, so a changed Path takes effect the next time the chooser opens.
void TBaseHTMLTagDialog::BrowseImageActionBeforeExecute() { BrowseImageDialog.InitialDir = Path; }

// The chosen name goes to the handler and nowhere else; a cancelled chooser or an absent handler
// leaves everything as it was.
void TBaseHTMLTagDialog::BrowseImage()
{
    BrowseImageActionBeforeExecute();
    if (BrowseImageDialog.Execute() && OnBrowseImageAccept) OnBrowseImageAccept(BrowseImageDialog.FileName);
}

// Runs a dialog for a new element from start to end. When it returns mrOk the element stays in the
// document; after a cancel, FormClose has already taken the insertion back.
int ExecHTMLDlg(TBaseHTMLDlgClass DialogClass, QWidget* Owner, TWebBrowserEx* WebBrowser, const QString& HTMLTag)
{
    // Freed on every way out, including an exception, rather than waiting for Owner to delete it.
    const std::unique_ptr<TBaseHTMLTagDialog> dialog(DialogClass(Owner));
    // Has to come before SetHTMLTag, which without a browser would store the tag and insert
    // nothing.
    dialog->SetWebBrowser(WebBrowser);
    try {
        dialog->SetHTMLTag(HTMLTag);
    } catch (const EAbort&) {
        // The insertion was aborted and any error already shown, so the form does not appear and
        // the caller sees a plain cancel.
        return mrCancel;
    }
    return dialog->ShowModal();
}
