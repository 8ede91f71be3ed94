// The table producers' columns editor (HtColEdt.h).
#include "webdataeditors/HtColEdt.h"

#include "data/DataSet.h"
#include "hostbrowserhost/BrowserHost.h"
#include "hostnetdesign/NetDesign.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "webbrowser/WebBrowserEx.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace HtColEdt {

namespace {

// The event type of a deferred refresh, offset from QEvent::User to stay clear of Qt's own types.
// PostChange() posts it, AddAllFieldsExecute() sends it directly, and event() handles both.
const QEvent::Type kRefreshEvent = QEvent::Type(QEvent::User + WM_HTMLTableRefresh);

// Each window adds itself in its constructor and removes itself in its destructor. The list does
// not own the windows.
QList<QPointer<THTMLTableEditor>>& openEditors()
{
    static QList<QPointer<THTMLTableEditor>> editors;
    return editors;
}

// Edits that hold a number: the text of a number, anything else `bad`.
int numberOr(const QString& text, int bad)
{
    // Blanks around the number are accepted: " 80 " gives 80, while "50%" or an empty text gives
    // `bad`.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : bad;
}

} // namespace

// Returns the name of a new, empty file. The folder must end with a slash, because the name is
// simply appended: "/tmp/" gives "/tmp/htctmp1.html", or "/tmp/htctmp2.html" if the first is
// taken. The caller has to delete the file.
QString CreatePreviewFile(const QString& folder)
{
    // Created, never merely tested for: a name another process holds
    // (a file, a folder, a link) is passed over, and nothing that appears
    // meanwhile is opened or replaced.
    for (int k = 1; k < 100000; ++k) {
        const QString name = QStringLiteral("%1htctmp%2.html").arg(folder).arg(k);
        const QByteArray path = QFile::encodeName(name);
        // O_CREAT with O_EXCL makes the check and the creation one step and fails with EEXIST for
        // an existing name, even a dangling link. Mode 0600 keeps the file to its owner.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another try; a missing folder or a lack of rights would fail
        // the same way for every number.
        if (errno != EEXIST)
            throw Exception(QStringLiteral("Cannot create the preview file %1: %2")
                                .arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Reached when all 99999 names are taken.
    throw Exception(QStringLiteral("Cannot create a preview file in %1").arg(QDir::toNativeSeparators(folder)));
}

// ---- the producer-side link -----------------------------------------------------------------------------------

THTMLDSTableProducerEditor::THTMLDSTableProducerEditor(THTMLTableEditor* form, TDSTableProducer* producer)
    : TDSTableProducerEditor(producer), FHTMLTableEditor(form)
{
    // Links both ways: the producer's notifications reach the form, and the form can delete this
    // object when it closes first.
    if (form) form->FHTTPDSHandlerEditor = this;
}

// Runs when the link goes before the form. Both pointers are cleared first, so the form's
// destructor finds no link to delete a second time; the form itself is deleted later, from the
// event loop.
THTMLDSTableProducerEditor::~THTMLDSTableProducerEditor()
{
    if (THTMLTableEditor* form = FHTMLTableEditor) {
        FHTMLTableEditor = nullptr;
        form->FHTTPDSHandlerEditor = nullptr;
        form->deleteLater();
    }
}

// Refreshes the window at once, unlike PostChange(), which only queues a refresh.
void THTMLDSTableProducerEditor::Changed()
{
    if (FHTMLTableEditor) FHTMLTableEditor->ProducerChanged();
}

void THTMLDSTableProducerEditor::PostChange()
{
    if (FHTMLTableEditor) FHTMLTableEditor->PostChange();
}

// ---- the window -------------------------------------------------------------------------------------------

void CloseAllEditors()
{
    // Works on a copy, because each window's destructor removes its own entry from openEditors().
    // An entry whose window is already gone is null, and deleting null does nothing.
    const QList<QPointer<THTMLTableEditor>> editors = openEditors();
    for (const QPointer<THTMLTableEditor>& e : editors) delete e.data();
    openEditors().clear();
}

// Extends the collection editor's window: its splitter moves into a vertical one above the
// preview, and the table properties go in front of its list. Nothing is loaded here; FormCreate()
// fills the combos, opens the preview page and starts the timer.
THTMLTableEditor::THTMLTableEditor()
{
    openEditors().append(this);
    setObjectName(QStringLiteral("HTMLTableEditor"));
    resize(640, 520);

    // The list and the attributes above, the preview below.
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    // The splitter is taken out of the main layout before it gets a new parent, so the layout no
    // longer manages it.
    MainLayout->removeWidget(Splitter1);
    Splitter2->addWidget(Splitter1);
    MainLayout->addWidget(Splitter2, 1);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    TablePropertiesGroup = new QGroupBox(QStringLiteral("Table Properties"), panel);
    TablePropertiesGroup->setObjectName(QStringLiteral("TablePropertiesGroup"));
    auto* form = new QFormLayout(TablePropertiesGroup);
    auto edit = [this](const char* name) {
        // The text is set before any signal is connected, so it does not count as an edit.
        auto* e = new QLineEdit(QStringLiteral("-1"), TablePropertiesGroup);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    TableAlignCombo = new QComboBox(TablePropertiesGroup);
    TableAlignCombo->setObjectName(QStringLiteral("TableAlignCombo"));
    TableBorderEdit = edit("TableBorderEdit");
    TableBgColorCombo = new QComboBox(TablePropertiesGroup);
    TableBgColorCombo->setObjectName(QStringLiteral("TableBgColorCombo"));
    TableBgColorCombo->setEditable(true);
    TableBgColorCombo->setInsertPolicy(QComboBox::NoInsert);
    CellPaddingEdit = edit("CellPaddingEdit");
    CellSpacingEdit = edit("CellSpacingEdit");
    TableWidthEdit = edit("TableWidthEdit");
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, TablePropertiesGroup);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(QStringLiteral("A&lign:"), TableAlignCombo), TableAlignCombo);
    form->addRow(label(QStringLiteral("&Border:"), TableBorderEdit), TableBorderEdit);
    form->addRow(label(QStringLiteral("Bg&Color:"), TableBgColorCombo), TableBgColorCombo);
    form->addRow(label(QStringLiteral("Cell&padding:"), CellPaddingEdit), CellPaddingEdit);
    form->addRow(label(QStringLiteral("Cell&spacing:"), CellSpacingEdit), CellSpacingEdit);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(TableWidthEdit);
    widthRow->addWidget(new QLabel(QStringLiteral("%"), TablePropertiesGroup));
    form->addRow(label(QStringLiteral("&Width:"), TableWidthEdit), widthRow);
    panelLayout->addWidget(TablePropertiesGroup);
    panelLayout->addStretch();
    Splitter1->insertWidget(0, panel);

    WebBrowser = new TWebBrowserEx;
    WebBrowser->SetName(QStringLiteral("WebBrowser"));
    WebBrowser->SetUserMode(true);
    // A viewer: no scripts, no Java or ActiveX, no frames or images fetched.
    WebBrowser->SetDownloadControlFlags(DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS
                                        | DLCTL_NO_DLACTIVEXCTLS | DLCTL_NO_FRAMEDOWNLOAD | DLCTL_SILENT);
    Splitter2->addWidget(WebBrowser->Widget());
    Splitter2->setStretchFactor(1, 1);
    // The browser's event and the timer lead to the same handler. Its wait flag lets whichever
    // comes first do the work, and the other returns at once.
    WebBrowser->OnDocumentComplete = [this](TWebBrowserEx*, const QString&) { ActionCheckCompleteUpdate(); };

    // One QAction serves both the tool bar and the popup menu, so enabling it changes both. It
    // starts disabled until updateCommands() decides.
    auto action = [this](const QString& text, const char* name, const QString& hint) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setEnabled(false);
        ToolBar->addAction(a);
        PopupMenu->addAction(a);
        return a;
    };
    AddAllFieldsCmd = action(QStringLiteral("Add All &Fields"), "AddAllFieldsCmd", QStringLiteral("Add All Fields"));
    RestoreDefaultsCmd =
        action(QStringLiteral("&Restore Defaults"), "RestoreDefaultsCmd", QStringLiteral("Restore Defaults"));
    ActionCheckComplete = new QAction(this);
    ActionCheckComplete->setObjectName(QStringLiteral("ActionCheckComplete"));
    connect(AddAllFieldsCmd, &QAction::triggered, this, [this] { AddAllFieldsExecute(); });
    connect(RestoreDefaultsCmd, &QAction::triggered, this, [this] { RestoreDefaultsExecute(); });

    // Typing only marks the fields as modified. The event filter sees Return, Escape and the loss
    // of focus, which apply or drop the edit.
    for (QLineEdit* e : {TableBorderEdit, CellPaddingEdit, CellSpacingEdit, TableWidthEdit}) {
        connect(e, &QLineEdit::textChanged, this, [this] { TableDataChanged(); });
        e->installEventFilter(this);
    }
    for (QComboBox* c : {TableAlignCombo, TableBgColorCombo}) {
        // currentIndexChanged also fires when the code sets the index, so it only marks; activated
        // comes from the user's choice alone and applies it at once.
        connect(c, &QComboBox::currentIndexChanged, this, [this] { TableDataChanged(); });
        connect(c, &QComboBox::activated, this, [this] { TableDataClicked(); });
        c->installEventFilter(this);
    }
    connect(TableBgColorCombo, &QComboBox::editTextChanged, this, [this] { TableDataChanged(); });
    // In an editable combo the inner line edit holds the focus and receives the keys, so a filter
    // on the combo alone would miss them.
    TableBgColorCombo->lineEdit()->installEventFilter(this);

    // The action's update handler, polled while the window is open.
    poll_ = new QTimer(this);
    poll_->setInterval(100);
    connect(poll_, &QTimer::timeout, this, [this] { ActionCheckCompleteUpdate(); });
}

// Undoes the links in an order that keeps callbacks off half-destroyed members.
THTMLTableEditor::~THTMLTableEditor()
{
    openEditors().removeAll(QPointer<THTMLTableEditor>(this));
    // A late tick would call ActionCheckCompleteUpdate(), which uses the browser deleted below.
    poll_->stop();
    if (THTMLDSTableProducerEditor* link = FHTTPDSHandlerEditor) {
        FHTTPDSHandlerEditor = nullptr;
        // Cleared before the delete, otherwise the link's destructor would call deleteLater() on
        // the form that is already being destroyed.
        link->FHTMLTableEditor = nullptr;
        delete link;
    }
    // The callback captures this form, so it is detached before the browser goes.
    WebBrowser->OnDocumentComplete = nullptr;
    delete WebBrowser;
    if (!FTempFileName.isEmpty()) QFile::remove(FTempFileName);
}

// Null when there is no component or when it is not a table producer; the callers check for that.
TDSTableProducer* THTMLTableEditor::Producer() const { return dynamic_cast<TDSTableProducer*>(Component()); }

// Second stage of the setup. It throws if the preview file cannot be created, before the timer is
// started.
void THTMLTableEditor::FormCreate()
{
    // Filling the combos emits change signals; the flag keeps TableDataChanged() from taking them
    // for user edits.
    filling_ = true;
    // Items are added in enum order, so an index in the combo equals the THTMLAlign value.
    // UpdateTableAttributes() and UpdateTableComponent() rely on that.
    for (int i = 0; i < HTMLAlignCount; ++i) TableAlignCombo->addItem(HTMLAlignName(THTMLAlign(i)));
    TableBgColorCombo->addItems(HTMLColors());
    TableBgColorCombo->setCurrentIndex(-1);
    TableBgColorCombo->setEditText(QString());
    filling_ = false;
    QString folder = QDir::tempPath();
    // CreatePreviewFile() appends the name directly and needs the slash.
    if (!folder.endsWith(u'/')) folder += u'/';
    FTempFileName = CreatePreviewFile(folder);
    WebBrowser->Navigate(FTempFileName);
    // The content is written once the page has loaded. If loading completes before this flag is
    // set, the timer started next still notices it.
    FWaitDocumentComplete = true;
    poll_->start();
    updateCommands();
}

void THTMLTableEditor::FormShow()
{
    if (!Locked()) UpdateTableAttributes();
}

// Applies a pending edit when the window loses activation, just as leaving a field does.
void THTMLTableEditor::FormDeactivate() { TableDataExit(); }

// Shows the index with the title, else the field name, else the class name. A column at 0 without
// a title but with the field "Name" reads "0 - Name"; with neither it reads "0 -
// THTMLTableColumn".
QString THTMLTableEditor::ItemCaption(int index)
{
    TDSTableProducer* p = Producer();
    // Without a producer, or past its last column, the base class supplies the caption.
    if (!p || index >= p->Columns().Count()) return TCollectionEditor::ItemCaption(index);
    const THTMLTableColumn* c = p->Columns().Items(index);
    const QString text = c->Title().isEmpty() ? c->FieldName() : c->Title();
    return QStringLiteral("%1 - %2").arg(index).arg(text.isEmpty() ? QStringLiteral("THTMLTableColumn") : text);
}

// ---- the preview ------------------------------------------------------------------------------------------

void THTMLTableEditor::ActionCheckCompleteUpdate()
{
    if (!FWaitDocumentComplete || WebBrowser->ReadyState() != READYSTATE_COMPLETE) return;
    // Cleared before the update, because SetHTMLContent() may set it again to wait for another
    // load.
    FWaitDocumentComplete = false;
    // Each hook is tried again on later loads until it has succeeded once.
    if (!FHaveUIHandler) FHaveUIHandler = SetWebBrowserUIHandler(WebBrowser);
    if (!FHaveSubclass) FHaveSubclass = SubclassWebBrowserInputWindow(WebBrowser);
    UpdateHTMLView();
}

// Has the producer generate its HTML and shows it. A producer without a data set gives an empty
// page.
void THTMLTableEditor::UpdateHTMLView()
{
    TDSTableProducer* p = Producer();
    if (!p) return;
    // Moving the data set and producing the content may notify this window. While locked,
    // ProducerChanged() and PostChange() return at once, so the update does not start itself
    // again.
    LockState();
    p->BeginUpdate();
    try {
        if (TDataSet* ds = p->DataSet()) {
            // Rewinds an active data set that stands beyond its first record; this moves the data
            // set's own cursor.
            if (ds->Active() && ds->RecNo() > 1) ds->First();
            if (WebBrowser->ReadyState() != READYSTATE_UNINITIALIZED) SetHTMLContent(p->Content());
        } else {
            SetHTMLContent(QString());
        }
    } catch (...) {
        // The producer's update and the window's lock must both be closed on an error too, or the
        // window would ignore later changes.
        p->EndUpdate();
        UnlockState();
        throw;
    }
    p->EndUpdate();
    UnlockState();
}

// Writes into the page only when it is fully loaded. In any other state the text is dropped, and
// the wait flag makes the timer call UpdateHTMLView() later, which generates it anew.
void THTMLTableEditor::SetHTMLContent(const QString& html)
{
    if (WebBrowser->ReadyState() != READYSTATE_UNINITIALIZED) {
        if (WebBrowser->ReadyState() == READYSTATE_COMPLETE) {
            THTMLElement* body = WebBrowser->Document()->body();
            // A missing body is turned into an exception through the usual result check.
            if (!body) OleCheck(kx::web::E_POINTER);
            OleCheck(body->setInnerHTML(html));
            WebBrowser->Refresh();
        } else {
            // The page is still loading; no new navigation is needed, just the wait.
            FWaitDocumentComplete = true;
        }
    } else if (!FWaitDocumentComplete) {
        // No page has been opened yet, so the preview file is loaded first. If a load is already
        // awaited, nothing is started.
        WebBrowser->Navigate(FTempFileName);
        FWaitDocumentComplete = true;
    }
}

// ---- table attributes ---------------------------------------------------------------------------------------

void THTMLTableEditor::UpdateTableAttributes()
{
    TDSTableProducer* p = Producer();
    if (!p) return;
    const THTMLTableAttributes a = p->TableAttributes();
    // Setting the fields emits their change signals, which must not mark them as modified.
    filling_ = true;
    TableAlignCombo->setCurrentIndex(int(a.Align));
    TableBgColorCombo->setEditText(a.BgColor);
    TableBorderEdit->setText(QString::number(a.Border));
    TableWidthEdit->setText(QString::number(a.Width));
    CellPaddingEdit->setText(QString::number(a.CellPadding));
    CellSpacingEdit->setText(QString::number(a.CellSpacing));
    filling_ = false;
}

// The opposite direction: writes the fields to the producer as one update.
void THTMLTableEditor::UpdateTableComponent()
{
    TDSTableProducer* p = Producer();
    if (!p) return;
    p->BeginUpdate();
    // Starts from the present attributes, so whatever these fields do not cover keeps its value.
    THTMLTableAttributes a = p->TableAttributes();
    const int align = TableAlignCombo->currentIndex();
    // With no valid choice, such as index -1, the producer keeps its alignment.
    if (align >= 0 && align < HTMLAlignCount) a.Align = THTMLAlign(align);
    // Text that is not a number becomes -1 here and for the padding and spacing, but 100 for the
    // width.
    a.Border = numberOr(TableBorderEdit->text(), -1);
    a.BgColor = TableBgColorCombo->currentText();
    a.CellPadding = numberOr(CellPaddingEdit->text(), -1);
    a.CellSpacing = numberOr(CellSpacingEdit->text(), -1);
    a.Width = numberOr(TableWidthEdit->text(), 100);
    // Cleared before the attributes are set, so a focus change during that call finds nothing left
    // to apply.
    FModified = false;
    p->SetTableAttributes(a);
    p->EndUpdate();
}

void THTMLTableEditor::TableDataChanged()
{
    if (!filling_) FModified = true;
}

void THTMLTableEditor::TableDataExit()
{
    // Without a pending edit the producer is left alone, so merely passing through a field changes
    // nothing.
    if (FModified) UpdateTableComponent();
}

// A choice from a combo's list is complete in itself and is applied without waiting for Return or
// the loss of focus.
void THTMLTableEditor::TableDataClicked()
{
    if (filling_) return;
    FModified = true;
    UpdateTableComponent();
}

// Returns true when the key was used up. Return and Enter apply the pending edit, Escape restores
// the producer's values.
bool THTMLTableEditor::TableDataKeyPress(QWidget* field, int key)
{
    // With nothing modified these keys keep their normal meaning in the window.
    if (!FModified || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) return false;
    if (key == Qt::Key_Escape) {
        UpdateTableAttributes();
        FModified = false;
        return true;
    }
    UpdateTableComponent();
    // Selects the text so that the next typing replaces it. A combo is skipped if it has no line
    // edit or its list is open.
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit() && !c->view()->isVisible())
        c->lineEdit()->selectAll();
    FModified = false;
    return true;
}

bool THTMLTableEditor::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* field = qobject_cast<QWidget*>(watched);
    // The colour combo's inner line edit stands for the combo itself, so the key handler sees the
    // combo as the field.
    if (field && field == TableBgColorCombo->lineEdit()) field = TableBgColorCombo;
    if (event->type() == QEvent::KeyPress) {
        // A used key stops here and does not reach the field or the window.
        if (TableDataKeyPress(field, static_cast<QKeyEvent*>(event)->key())) return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Applies the edit but lets the event pass on, since the widget needs its own focus
        // handling.
        TableDataExit();
    }
    return TCollectionEditor::eventFilter(watched, event);
}

// ---- changes ----------------------------------------------------------------------------------------------

void THTMLTableEditor::ProducerChanged()
{
    // Changes made by this window's own locked operations are skipped; those operations refresh
    // what they need themselves.
    if (Locked()) return;
    UpdateListbox();
    UpdateHTMLView();
    UpdateTableAttributes();
    DesignerModified();
}

void THTMLTableEditor::PostChange()
{
    // Several changes in a row lead to one refresh: the first posts the event, the others find
    // postPending_ set.
    if (Locked() || postPending_) return;
    postPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(kRefreshEvent));
}

// Like ProducerChanged(), but without reporting a modification to the designer.
void THTMLTableEditor::refreshAll()
{
    UpdateListbox();
    UpdateTableAttributes();
    UpdateHTMLView();
}

bool THTMLTableEditor::event(QEvent* e)
{
    if (e->type() == kRefreshEvent) {
        // Cleared before the refresh, so that a change arriving during it can queue the next one.
        postPending_ = false;
        refreshAll();
        return true;
    }
    return TCollectionEditor::event(e);
}

// The base class handles its list first; the preview is then rebuilt if a producer is there.
void THTMLTableEditor::ItemsModified(const IPtr<IDesigner>& designer)
{
    TCollectionEditor::ItemsModified(designer);
    if (Producer()) UpdateHTMLView();
}

// ---- commands ---------------------------------------------------------------------------------------------

void THTMLTableEditor::updateCommands()
{
    TDSTableProducer* p = Producer();
    TDataSet* ds = p ? p->DataSet() : nullptr;
    AddAllFieldsCmd->setEnabled(ds && ds->FieldCount() > 0);
    RestoreDefaultsCmd->setEnabled(ListView->count() > 0);
}

void THTMLTableEditor::SelectionUpdate()
{
    // The base class sets its commands first, so the restrictions below have the last word.
    TCollectionEditor::SelectionUpdate();
    TDSTableProducer* p = Producer();
    // In the csDefault state the columns can be neither deleted nor moved.
    if (p && p->Columns().State() == csDefault) {
        DeleteCmd->setEnabled(false);
        MoveUpCmd->setEnabled(false);
        MoveDownCmd->setEnabled(false);
    }
    updateCommands();
}

// Replaces the columns with those of the data set or appends one per field, depending on the
// answer.
void THTMLTableEditor::AddAllFieldsExecute()
{
    TDSTableProducer* p = Producer();
    TDataSet* ds = p ? p->DataSet() : nullptr;
    if (!ds || ds->FieldCount() == 0) return;
    THTMLTableColumns& columns = p->Columns();
    TModalResult answer = mrYes;
    // The question is put only when there are columns outside the csDefault state; otherwise the
    // answer stays Yes and they are rebuilt without asking.
    if (columns.Count() > 0 && columns.State() != csDefault)
        answer = MessageDlg(sDeleteColumnsQuestion, mtConfirmation, mbYesNoCancel);
    // Remembered now, because refilling the list below may lose it.
    const QList<int> selection = GetSelection();
    // Holds back the window's reactions while many columns change; the refresh is done explicitly
    // in each branch.
    LockState();
    try {
        if (answer == mrYes) {
            columns.RebuildColumns();
            QEvent refresh(kRefreshEvent);
            // Sent, not posted, so refreshAll() has run before the lock is released and the
            // selection is set again.
            QCoreApplication::sendEvent(this, &refresh);
        } else if (answer == mrNo) {
            // Appends without removing anything: two columns and a data set of three fields give
            // five columns, even if a field already had one.
            columns.BeginUpdate();
            for (int i = 0; i < ds->FieldCount(); ++i) columns.Add()->SetFieldName(ds->Fields(i)->FieldName());
            columns.EndUpdate();
            UpdateListbox();
        }
    } catch (...) {
        UnlockState();
        throw;
    }
    UnlockState();
    SetSelection(selection);
    DesignerModified();
}

void THTMLTableEditor::RestoreDefaultsExecute()
{
    TDSTableProducer* p = Producer();
    if (!p || ListView->count() == 0) return;
    p->Columns().BeginUpdate();
    // Affects the selected rows only. The list may hold more rows than the producer has columns,
    // so the index is checked.
    for (int row : GetSelection())
        if (row < p->Columns().Count()) p->Columns().Items(row)->RestoreDefaults();
    p->Columns().EndUpdate();
    DesignerModified();
}

} // namespace HtColEdt
