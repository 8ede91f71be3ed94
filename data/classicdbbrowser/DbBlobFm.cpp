// The BLOB viewer window.
#include "classicdbbrowser/DbBlobFm.h"

#include "classicdbbrowser/DbFmMisc.h"

#include "data/DataSet.h"
#include "data/Fields.h"
#include "hostcore/Settings.h"
#include "loom/DBGrids.h"
#include "loom/ExceptionHandler.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace DbBlobFm {

namespace {

const QString kSection = QStringLiteral("RuDForm");
// These values serve twice: as the geometry without a state store, and as the fallback for each
// coordinate missing from it.
constexpr int kLeft = 200, kTop = 150, kWidth = 320, kHeight = 240;

// The window itself: it pops its menu up and frees its viewer when closed.
class TBlobWindow : public QWidget {
public:
    explicit TBlobWindow(TBlobForm* form) : form_(form)
    {
        setObjectName(QStringLiteral("BlobForm"));
        // The form owns this window and deletes it in its destructor, so Qt must not delete it on
        // close as well.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    TBlobForm* form_;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (form_->PopupMenu()) kx::popupMenuAt(form_->PopupMenu(), event->globalPos());
    }
    void closeEvent(QCloseEvent* event) override
    {
        // This runs while the form is still whole: pending input is written and the grid's columns
        // are reset before the delayed delete takes everything apart.
        form_->WindowClosing();
        QWidget::closeEvent(event);
        // Closing frees the viewer once the event is over.
        TBlobForm* form = form_;
        // The form's destructor deletes this window, so it cannot run inside the window's own
        // event handler. The queued call is bound to the window: if the form is deleted by other
        // means first, the window goes with it and Qt drops the call, which prevents a second
        // delete.
        QMetaObject::invokeMethod(
            this, [form] { delete form; }, Qt::QueuedConnection);
    }
};

// The picture: it takes the standard paste, copy, cut and delete keys.
class TBlobPicture : public QLabel {
public:
    TBlobPicture(TBlobForm* form, QWidget* parent) : QLabel(parent), form_(form) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Cut sets both flags, so it runs through the copy step and then the clear step.
        const bool copy = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut);
        const bool clear = event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Cut);
        if (event->matches(QKeySequence::Paste)) {
            const QImage picture = QApplication::clipboard()->image();
            // A clipboard without an image gives a null QImage. It must be stopped here, because
            // LoadPicture takes a null image as the request to clear the field.
            if (!picture.isNull()) form_->LoadPicture(picture);
        } else if (copy || clear) {
            // The copy has to come before the clear, which replaces the pixmap it reads.
            if (copy && !pixmap().isNull()) QApplication::clipboard()->setImage(pixmap().toImage());
            if (clear) form_->LoadPicture(QImage());
        } else {
            QLabel::keyPressEvent(event);
        }
    }

private:
    TBlobForm* form_;
};

// Sets a flag for the time of a scope.
struct TFlagScope {
    bool& flag;
    // The destructor sets false rather than the earlier value, so two scopes on the same flag must
    // not overlap: the end of the inner one would lift the guard of the outer one.
    explicit TFlagScope(bool& f) : flag(f) { flag = true; }
    ~TFlagScope() { flag = false; }
};

// Accepts null and answers false for it, so callers need no check of their own.
bool editing(const TDataSet* data) { return data && (data->State() == dsEdit || data->State() == dsInsert); }

} // namespace

// Builds the three pages (memo, picture, blank) and the menu, then restores the saved state. The
// menu has to exist before restoreState, because SetOnTop looks its item up by name to tick it,
// and checkShowType comes last because it ticks the item for the restored type.
TBlobForm::TBlobForm(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("BlobForm"));
    window_ = new TBlobWindow(this);
    window_->setWindowTitle(QStringLiteral("Blob Explorer"));
    stack_ = new QStackedWidget(window_);
    memo_ = new QPlainTextEdit(stack_);
    memo_->setObjectName(QStringLiteral("BlobMemo"));
    // Read-only until loadField finds a field in a data set that can be modified.
    memo_->setReadOnly(true);
    // Typing in the memo starts the data set's edit.
    QObject::connect(memo_, &QPlainTextEdit::textChanged, window_, [this] {
        // loadField and ShowBlob also change the text. Without the flag, merely showing a record
        // would put the data set into edit state.
        if (!loading_) startEdit();
    });
    graphic_ = new TBlobPicture(this, stack_);
    graphic_->setObjectName(QStringLiteral("BlobGraphic"));
    graphic_->setScaledContents(true);
    blank_ = new QFrame(stack_);
    blank_->setObjectName(QStringLiteral("BlankPanel"));
    blank_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stack_->addWidget(memo_);
    stack_->addWidget(graphic_);
    stack_->addWidget(blank_);
    stack_->setCurrentWidget(blank_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    makeMenu();
    restoreState();
    checkShowType();
}

TBlobForm::~TBlobForm()
{
    // What is pending goes into the record; nothing here may raise.
    try {
        // A null grid stops the following, writes what is pending and empties the pages.
        ShowBlob(nullptr);
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
    // Usually done by ShowBlob already, and then this does nothing. It matters when ShowBlob
    // raised before its own bind: the listener captures this form and must not stay registered.
    bind(nullptr);
    // The geometry is read from the window, so saving has to precede its deletion.
    saveState();
    if (OnCloseNotify) OnCloseNotify(this);
    delete window_;
}

void TBlobForm::makeMenu()
{
    popup_ = new TPopupMenu(this);
    popup_->SetName(QStringLiteral("BlobPopupMenu"));
    // Returns the new item so that the caller can attach the click handler or a shortcut. Names
    // matter, as SetOnTop and checkShowType find the items by them.
    auto add = [this](const char* name, const char* caption, int help, bool visible = true) {
        auto* item = new TMenuItem(this);
        item->SetName(QString::fromLatin1(name));
        item->SetCaption(QString::fromLatin1(caption));
        item->SetHelpContext(help);
        item->SetVisible(visible);
        popup_->Items()->Add(item);
        return item;
    };
    add("BlobOnTop", "Always On Top", 2900)->OnClick = [this](TComponent*) { SetOnTop(!onTop_); };
    add("BlobSep", "-", 0);
    const struct {
        const char* name;
        const char* caption;
        int help;
        TFieldType type;
        bool visible;
    } types[] = {{"BlobDefault", "Show as Default", 2910, ftUnknown, true},
                 {"BlobGraphicItem", "Show as Graphic", 2920, ftGraphic, true},
                 {"BlobText", "Show as Text", 2930, ftMemo, true},
                 {"BlobMemory", "Show as Memory", 2940, ftBlob, false}};
    // The type is copied into the handler because the table is local and gone by the time an item
    // is clicked.
    for (const auto& t : types)
        add(t.name, t.caption, t.help, t.visible)->OnClick = [this, type = t.type](TComponent*) { SetShowType(type); };
    // The edit items stay hidden and do nothing.
    for (const char* name :
         {"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Se&lect All", "Load From File...", "Save to File..."}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(QString::fromLatin1(name));
        item->SetVisible(false);
        item->SetEnabled(false);
        popup_->Items()->Add(item);
    }
    // A hidden item whose purpose is to carry the Alt+F10 shortcut.
    TMenuItem* hotKey = add("BlobHotKey", "HotKey", 0, false);
    hotKey->SetShortCut(ShortCut(Qt::Key_F10, Qt::AltModifier));
    hotKey->OnClick = [this, hotKey](TComponent*) { DbFmMisc::HotKeyPopup(window_, hotKey); };
}

void TBlobForm::ShowBlob(TDBGrid* grid)
{
    // The grid followed so far gets its handler back, with what is pending
    // written.
    if (follow_) QObject::disconnect(follow_);
    follow_ = {};
    // Must run before the pages and the field name are cleared, since it reads the text or picture
    // and the target field from them.
    WritePending();
    {
        // Clearing the memo emits textChanged, which would otherwise start an edit of the old
        // record.
        TFlagScope loading(loading_);
        memo_->clear();
        graphic_->clear();
    }
    // With no field name, the WritePending inside ShowField returns at once, so the emptied memo
    // cannot be written over the old field.
    fieldName_.clear();
    grid_ = grid;
    if (grid) {
        if (grid->selectionModel())
            follow_ = QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, window_,
                                       [this] { ShowField(); });
        // Its columns become persistent while they are followed.
        grid->SetColumnsState(csDefault);
        grid->SetColumnsState(csCustomized);
    }
    bind(grid ? grid->DataSet() : nullptr);
    ShowField();
}

void TBlobForm::WindowClosing()
{
    if (!grid_) return;
    // Written before the columns change, while the shown field still matches the input.
    WritePending();
    grid_->SetColumnsState(csDefault);
}

void TBlobForm::bind(TDataSet* data)
{
    // Returning for the same data set keeps a single registration per form; ShowField calls this
    // at each column change.
    if (data == data_) return;
    if (data_) data_->RemoveDataListener(this);
    data_ = data;
    if (data_) data_->AddDataListener(this, [this](TDataEvent event, int) { hear(event); });
}

void TBlobForm::hear(int event)
{
    // Reactions to the data set. deUpdateRecord moves pending input into the record. deDestroyed
    // just drops the pointer, so that a later bind does not call RemoveDataListener on a dead
    // object.
    switch (event) {
    case deUpdateRecord: WritePending(); break;
    case deDestroyed: data_ = nullptr; break;
    case deRecordChange:
    case deStateChange:
        // The record's own value again: after a post or cancel, or a
        // change made elsewhere while nothing here is pending.
        if (!loading_ && (!editing(data_) || (!memo_->document()->isModified() && !pictureModified_))) loadField();
        break;
    default: break;
    }
}

void TBlobForm::ShowField()
{
    // Comes first, while fieldName_ and shownType_ still describe the field being left.
    WritePending();
    TDataSet* data = grid_ ? grid_->DataSet() : nullptr;
    bind(data);
    TDataSetField* field = grid_ ? grid_->SelectedField() : nullptr;
    window_->setWindowTitle(
        QStringLiteral("%1 %2").arg(QStringLiteral("Column:"), field ? field->FieldName() : QStringLiteral("<none>")));
    // A chosen ftMemo or ftGraphic wins over the field's own type. Otherwise the field decides:
    // with showType_ ftUnknown, an ftWideMemo field gives ftMemo and so the memo page, while an
    // ftBlob field gives the blank panel.
    TFieldType type = showType_;
    if (field && type != ftMemo && type != ftGraphic) {
        const TFieldType own = field->DataType();
        if (own == ftBlob || own == ftMemo || own == ftGraphic || own == ftFmtMemo || own == ftWideMemo)
            type = own == ftGraphic                                           ? ftGraphic
                   : (own == ftMemo || own == ftFmtMemo || own == ftWideMemo) ? ftMemo
                                                                              : ftBlob;
    }
    fieldName_ = field ? field->FieldName() : QString();
    // Without a field the type is ftUnknown; other types than memo and graphic, such as a number
    // field's untouched ftUnknown, become ftBlob. Both end on the blank page.
    if (!field) shownType_ = ftUnknown;
    else shownType_ = type == ftMemo || type == ftGraphic ? type : ftBlob;
    loadField();
    if (shownType_ == ftMemo) stack_->setCurrentWidget(memo_);
    else if (shownType_ == ftGraphic) stack_->setCurrentWidget(graphic_);
    else {
        blank_->setToolTip(QString());
        stack_->setCurrentWidget(blank_);
    }
}

void TBlobForm::loadField()
{
    TFlagScope loading(loading_);
    // The field is looked up by name at each load, so no field pointer is kept while the data set
    // closes or reopens. A missing field or inactive data set yields a null value and an empty
    // page.
    TDataSetField* field = data_ && data_->Active() && !fieldName_.isEmpty() ? data_->FindField(fieldName_) : nullptr;
    const Variant value = field ? data_->CurrentValue(field->Index()) : Variant::null();
    const bool writable = field && data_->CanModify();
    if (shownType_ == ftMemo) {
        memo_->setPlainText(value.isNull() || value.isEmpty() ? QString() : value.toString());
        // Marks the text as unpending, which lets hear reload it and keeps WritePending from
        // storing it back.
        memo_->document()->setModified(false);
        memo_->setReadOnly(!writable);
    } else if (shownType_ == ftGraphic) {
        // BLOB values travel as one character per byte; what is not a
        // picture shows an empty one.
        QImage picture;
        // toLatin1 turns each character back into its byte, for instance U+0089 into 0x89, and
        // loadFromData detects the picture format from those bytes.
        if (!value.isNull() && !value.isEmpty()) picture.loadFromData(value.toString().toLatin1());
        graphic_->setPixmap(QPixmap::fromImage(picture));
        // An undecodable value also counts as unmodified, so its empty picture is not written over
        // the stored bytes.
        pictureModified_ = false;
    }
}

void TBlobForm::startEdit()
{
    if (!data_ || editing(data_)) return;
    try {
        // Edit can report a state change, and hear would then reload the field and wipe the
        // character just typed. The scope ends before the catch block, so loadField can set the
        // flag afresh.
        TFlagScope starting(loading_);
        data_->Edit();
    } catch (const std::exception& e) {
        // A record that cannot be edited shows its value again.
        memo_->document()->setModified(false);
        pictureModified_ = false;
        loadField();
        kx::HandleException(e);
    }
}

void TBlobForm::LoadPicture(const QImage& picture)
{
    // A null picture passes this test too: it is the clear request from the Cut and Delete keys.
    if (shownType_ != ftGraphic || !data_ || !data_->CanModify()) return;
    startEdit();
    // startEdit handles its exception itself, so the state is the sign of whether the edit began.
    if (!editing(data_)) return;
    graphic_->setPixmap(QPixmap::fromImage(picture));
    pictureModified_ = true;
}

void TBlobForm::WritePending()
{
    // Input is stored just in edit or insert state; otherwise it stays on the page.
    if (!editing(data_) || fieldName_.isEmpty()) return;
    TDataSetField* field = data_->FindField(fieldName_);
    if (!field) return;
    if (shownType_ == ftMemo && memo_->document()->isModified()) {
        // Storing the value may report a record change. The flag keeps hear from reloading in the
        // middle; the modified mark is cleared after the store, so a raised error leaves the text
        // pending.
        TFlagScope loading(loading_);
        const QString text = memo_->toPlainText();
        // An emptied memo is stored as null, not as an empty string.
        data_->SetFieldValue(field->Index(), text.isEmpty() ? Variant::null() : Variant(text));
        memo_->document()->setModified(false);
    } else if (shownType_ == ftGraphic && pictureModified_) {
        TFlagScope loading(loading_);
        // The picture is stored as PNG whatever its earlier format. A cleared picture leaves the
        // buffer empty and so becomes null.
        QByteArray png;
        const QPixmap shown = graphic_->pixmap();
        if (!shown.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            shown.toImage().save(&buffer, "PNG");
        }
        // One character per byte again, the reverse of the toLatin1 in loadField.
        data_->SetFieldValue(field->Index(), png.isEmpty() ? Variant::null() : Variant(QString::fromLatin1(png)));
        pictureModified_ = false;
    }
}

// Gives the object name of the current page: BlobMemo, BlobGraphic or BlankPanel.
QString TBlobForm::ShownControl() const { return stack_->currentWidget()->objectName(); }

QString TBlobForm::Caption() const { return window_->windowTitle(); }

void TBlobForm::SetOnTop(bool on)
{
    onTop_ = on;
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QStringLiteral("BlobOnTop")))) item->SetChecked(on);
}

void TBlobForm::SetShowType(TFieldType type)
{
    showType_ = type;
    checkShowType();
    // Shows the same field under the new type. Its first step still sees the old shownType_, so
    // pending input is written before the page changes.
    ShowField();
}

void TBlobForm::checkShowType()
{
    auto check = [this](const char* name, bool on) {
        if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QString::fromLatin1(name)))) item->SetChecked(on);
    };
    check("BlobText", showType_ == ftMemo);
    check("BlobGraphicItem", showType_ == ftGraphic);
    // Ticked for ftUnknown and ftBlob alike, since both let the field's own type decide.
    check("BlobDefault", showType_ != ftMemo && showType_ != ftGraphic);
}

void TBlobForm::restoreState()
{
    window_->setGeometry(kLeft, kTop, kWidth, kHeight);
    std::unique_ptr<TRegistryIniFile> state = DbFmMisc::ApplicationState();
    if (!state) return;
    window_->setGeometry(state->ReadInteger(kSection, QStringLiteral("BlobX.Left"), kLeft),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Top"), kTop),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Width"), kWidth),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Height"), kHeight));
    SetOnTop(state->ReadBool(kSection, QStringLiteral("BlobX.OnTop"), false));
    const int type = state->ReadInteger(kSection, QStringLiteral("BlobX.ShowType"), int(ftBlob));
    // A stored number outside the four known types falls back to ftBlob, so a damaged setting
    // cannot select an unhandled type.
    showType_ = type == ftUnknown || type == ftBlob || type == ftMemo || type == ftGraphic ? TFieldType(type) : ftBlob;
    const int windowState = state->ReadInteger(kSection, QStringLiteral("BlobX.WindowState"), 0);
    // Value 2 is maximized. The 1 that saveState writes for a minimized window is not applied, so
    // the viewer then opens normally.
    if (windowState == 2) window_->setWindowState(Qt::WindowMaximized);
}

void TBlobForm::saveState()
{
    std::unique_ptr<TRegistryIniFile> state = DbFmMisc::ApplicationState();
    if (!state) return;
    const QRect r = window_->geometry();
    state->WriteInteger(kSection, QStringLiteral("BlobX.Left"), r.left());
    state->WriteInteger(kSection, QStringLiteral("BlobX.Top"), r.top());
    state->WriteInteger(kSection, QStringLiteral("BlobX.Width"), r.width());
    state->WriteInteger(kSection, QStringLiteral("BlobX.Height"), r.height());
    state->WriteBool(kSection, QStringLiteral("BlobX.OnTop"), onTop_);
    state->WriteInteger(kSection, QStringLiteral("BlobX.ShowType"), int(showType_));
    state->WriteInteger(kSection, QStringLiteral("BlobX.WindowState"),
                        window_->isMaximized()   ? 2
                        : window_->isMinimized() ? 1
                                                 : 0);
}

} // namespace DbBlobFm
