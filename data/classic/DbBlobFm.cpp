// The BLOB viewer window.
#include "classicdbbrowser/DbBlobFm.h"

#include "classicdbbrowser/DbFmMisc.h"

#include "data/DataSet.h"
#include "data/Fields.h"
#include "hostcore/Settings.h"
#include "loom/DBGrids.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace DbBlobFm {

namespace {

const QString kSection = QStringLiteral("RuDForm");
// The geometry used when no state is stored, and the fallback for each single value that is
// missing.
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
        QWidget::closeEvent(event);
        // Closing frees the viewer once the event is over.
        TBlobForm* form = form_;
        // Deleting the form deletes this window too, which is still inside its own close handler
        // here; the queued call puts that off until the handler has returned.
        QMetaObject::invokeMethod(this, [form] { delete form; }, Qt::QueuedConnection);
    }
};

} // namespace

// The order of the last three calls matters. The menu must exist before restoreState, whose
// SetOnTop ticks an item in it, and checkShowType comes last because restoreState sets showType_
// directly, without ticking anything.
TBlobForm::TBlobForm(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("BlobForm"));
    // The window has no parent widget, so nothing but the form's destructor frees it.
    window_ = new TBlobWindow(this);
    window_->setWindowTitle(QStringLiteral("Blob Explorer"));
    stack_ = new QStackedWidget(window_);
    memo_ = new QPlainTextEdit(stack_);
    memo_->setObjectName(QStringLiteral("BlobMemo"));
    memo_->setReadOnly(true);
    graphic_ = new QLabel(stack_);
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

// The window goes last: ShowBlob still clears its controls, saveState reads its geometry, and the
// OnCloseNotify handler receives a form whose window is still there.
TBlobForm::~TBlobForm()
{
    ShowBlob(nullptr);
    saveState();
    if (OnCloseNotify) OnCloseNotify(this);
    delete window_;
}

void TBlobForm::makeMenu()
{
    popup_ = new TPopupMenu(this);
    popup_->SetName(QStringLiteral("BlobPopupMenu"));
    // The component names given here are the ones SetOnTop and checkShowType look up; a renamed
    // item would silently lose its check mark.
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
    } types[] = { { "BlobDefault", "Show as Default", 2910, ftUnknown, true },
                  { "BlobGraphicItem", "Show as Graphic", 2920, ftGraphic, true },
                  { "BlobText", "Show as Text", 2930, ftMemo, true },
                  { "BlobMemory", "Show as Memory", 2940, ftBlob, false } };
    // The type is captured by value because the local table is gone by the time an item is
    // clicked.
    for (const auto& t : types) add(t.name, t.caption, t.help, t.visible)->OnClick = [this, type = t.type](TComponent*) {
        SetShowType(type);
    };
    // The edit items stay hidden and do nothing.
    for (const char* name : { "&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Se&lect All", "Load From File...",
                              "Save to File..." }) {
        auto* item = new TMenuItem(this);
        item->SetCaption(QString::fromLatin1(name));
        item->SetVisible(false);
        item->SetEnabled(false);
        popup_->Items()->Add(item);
    }
    // This item is never seen; it exists to carry Alt+F10, which opens the popup menu from the
    // keyboard.
    TMenuItem* hotKey = add("BlobHotKey", "HotKey", 0, false);
    hotKey->SetShortCut(ShortCut(Qt::Key_F10, Qt::AltModifier));
    hotKey->OnClick = [this, hotKey](TComponent*) { DbFmMisc::HotKeyPopup(window_, hotKey); };
}

// Moves the viewer to another grid. The old connection is cut first, or the previous grid would go
// on refreshing the window, and the old contents are cleared before the new field is shown.
void TBlobForm::ShowBlob(TDBGrid* grid)
{
    if (follow_) QObject::disconnect(follow_);
    follow_ = {};
    memo_->clear();
    graphic_->clear();
    grid_ = grid;
    // A grid without a selection model is shown once but not followed. With window_ as the context
    // object, the connection also ends when the window is destroyed.
    if (grid && grid->selectionModel())
        follow_ = QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, window_,
                                   [this] { ShowField(); });
    ShowField();
}

// Picks the control from the chosen show type and the field's own type. A choice of text or
// graphic is kept for any field; otherwise a BLOB-like field decides for itself, so ftFmtMemo
// appears in the memo, while an ordinary field ends on the blank panel.
void TBlobForm::ShowField()
{
    TDataSet* data = grid_ ? grid_->DataSet() : nullptr;
    const QModelIndex at = grid_ ? grid_->currentIndex() : QModelIndex();
    // The grid's column number is used directly as the field index, and the bounds check covers a
    // column beyond the last field.
    TDataSetField* field = data && at.isValid() && at.column() < data->FieldCount() ? data->Fields(at.column()) : nullptr;
    window_->setWindowTitle(QStringLiteral("%1 %2").arg(QStringLiteral("Column:"),
                                                        field ? field->FieldName() : QStringLiteral("<none>")));
    TFieldType type = showType_;
    if (field && type != ftMemo && type != ftGraphic) {
        const TFieldType own = field->DataType();
        if (own == ftBlob || own == ftMemo || own == ftGraphic || own == ftFmtMemo || own == ftWideMemo)
            type = own == ftGraphic ? ftGraphic : (own == ftMemo || own == ftFmtMemo || own == ftWideMemo) ? ftMemo : ftBlob;
    }
    const Variant value = field ? data->ValueAt(at.row(), at.column()) : Variant::null();
    if (field && type == ftMemo) {
        // A null value shows as empty text rather than leaving the previous row's text in place.
        memo_->setPlainText(value.isNull() ? QString() : value.toString());
        stack_->setCurrentWidget(memo_);
    } else if (field && type == ftGraphic) {
        // BLOB values travel as one character per byte; what is not a
        // picture shows an empty one.
        QImage picture;
        // Latin-1 maps each character up to 255 back to the one byte it stands for, so 0x89 stays
        // 0x89; UTF-8 would make two bytes of it and spoil the picture.
        if (!value.isNull()) picture.loadFromData(value.toString().toLatin1());
        graphic_->setPixmap(QPixmap::fromImage(picture));
        stack_->setCurrentWidget(graphic_);
    } else {
        blank_->setToolTip(QString());
        stack_->setCurrentWidget(blank_);
    }
}

QString TBlobForm::ShownControl() const { return stack_->currentWidget()->objectName(); }

QString TBlobForm::Caption() const { return window_->windowTitle(); }

void TBlobForm::SetOnTop(bool on)
{
    onTop_ = on;
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QStringLiteral("BlobOnTop")))) item->SetChecked(on);
}

// The type is stored before the two calls because both read showType_.
void TBlobForm::SetShowType(TFieldType type)
{
    showType_ = type;
    checkShowType();
    ShowField();
}

// Exactly one of the three items is ticked. Any type other than memo and graphic counts as
// default, so the initial ftBlob ticks "Show as Default" although that item itself sets ftUnknown.
void TBlobForm::checkShowType()
{
    auto check = [this](const char* name, bool on) {
        if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QString::fromLatin1(name)))) item->SetChecked(on);
    };
    check("BlobText", showType_ == ftMemo);
    check("BlobGraphicItem", showType_ == ftGraphic);
    check("BlobDefault", showType_ != ftMemo && showType_ != ftGraphic);
}

void TBlobForm::restoreState()
{
    // Set before the store is asked for, so the window has a usable place even when there is none.
    window_->setGeometry(kLeft, kTop, kWidth, kHeight);
    std::unique_ptr<TRegistryIniFile> state = DbFmMisc::ApplicationState();
    if (!state) return;
    window_->setGeometry(state->ReadInteger(kSection, QStringLiteral("BlobX.Left"), kLeft),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Top"), kTop),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Width"), kWidth),
                         state->ReadInteger(kSection, QStringLiteral("BlobX.Height"), kHeight));
    SetOnTop(state->ReadBool(kSection, QStringLiteral("BlobX.OnTop"), false));
    const int type = state->ReadInteger(kSection, QStringLiteral("BlobX.ShowType"), int(ftBlob));
    // The stored number may be anything, so only the four types the menu offers are accepted; any
    // other becomes ftBlob.
    showType_ = type == ftUnknown || type == ftBlob || type == ftMemo || type == ftGraphic ? TFieldType(type) : ftBlob;
    const int windowState = state->ReadInteger(kSection, QStringLiteral("BlobX.WindowState"), 0);
    // Only maximized is restored. A window saved as minimized (1) opens in its normal state, so it
    // does not start out of sight.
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
                        window_->isMaximized() ? 2 : window_->isMinimized() ? 1 : 0);
}

} // namespace DbBlobFm
