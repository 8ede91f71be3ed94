// The engine error dialog and the script error dialog.
#include "classicdbbrowser/DbExcept.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "loom/ExceptionHandler.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace DbExcept {

namespace {

QString hex2(int value)
{
    // The padding applies to the digits alone and uses a space: 10 gives the prefix and " A", 33
    // gives the prefix and "21". Longer values are not cut.
    return HexDisplayPrefix + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char(' '));
}

QLineEdit* readOnlyEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

QString CategorySubcodeText(const TDBError& error)
{
    // Category 33 with subcode 5 becomes "[21] [ 5]", with the display prefix before each number.
    return QStringLiteral("[%1] [%2]").arg(hex2(error.Category()), hex2(error.SubCode()));
}

// Builds the dialog with its details hidden. The texts are filled later: ShowException sets the
// message, and ShowError fills the details for one entry of the error's list. The script dialog
// derives from this one and alters its buttons, so the button panel and its layout are kept
// reachable.
TDbEngineErrorDlg::TDbEngineErrorDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DbEngineErrorDlg"));
    setWindowTitle(QStringLiteral("Database Engine Error"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    errorText_ = new QLabel(this);
    errorText_->setObjectName(QStringLiteral("ErrorText"));
    errorText_->setWordWrap(true);
    errorText_->setMinimumWidth(320);
    top->addWidget(errorText_, 1);
    layout->addLayout(top);

    buttonPanel_ = new QWidget(this);
    buttonPanel_->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(buttonPanel_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    detailsButton_ = new QPushButton(QStringLiteral("&Details"), buttonPanel_);
    detailsButton_->setObjectName(QStringLiteral("DetailsButton"));
    // Automatic default is switched off on the other buttons, so that moving the focus to one does
    // not take the default role from Next.
    detailsButton_->setAutoDefault(false);
    okButton_ = new QPushButton(QStringLiteral("OK"), buttonPanel_);
    okButton_->setObjectName(QStringLiteral("OKBtn"));
    okButton_->setAutoDefault(false);
    buttons->addWidget(detailsButton_);
    buttons->addWidget(okButton_);
    layout->addWidget(buttonPanel_);

    detailsPanel_ = new QWidget(this);
    detailsPanel_->setObjectName(QStringLiteral("DetailsPanel"));
    auto* grid = new QGridLayout(detailsPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    dbMessageText_ = new QPlainTextEdit(detailsPanel_);
    dbMessageText_->setObjectName(QStringLiteral("DbMessageText"));
    dbMessageText_->setReadOnly(true);
    grid->addWidget(dbMessageText_, 0, 0, 1, 4);
    vqeLabel_ = new QLabel(QStringLiteral("VQE Error:"), detailsPanel_);
    dbResult_ = readOnlyEdit(QStringLiteral("DbResult"), detailsPanel_);
    dbCatSub_ = readOnlyEdit(QStringLiteral("DbCatSub"), detailsPanel_);
    grid->addWidget(vqeLabel_, 1, 0);
    grid->addWidget(dbResult_, 1, 1);
    grid->addWidget(dbCatSub_, 1, 2, 1, 2);
    serverLabel_ = new QLabel(QStringLiteral("Server Error:"), detailsPanel_);
    nativeResult_ = readOnlyEdit(QStringLiteral("NativeResult"), detailsPanel_);
    grid->addWidget(serverLabel_, 2, 0);
    grid->addWidget(nativeResult_, 2, 1);
    backButton_ = new QPushButton(QStringLiteral("< &Back"), detailsPanel_);
    backButton_->setObjectName(QStringLiteral("BackBtn"));
    backButton_->setAutoDefault(false);
    nextButton_ = new QPushButton(QStringLiteral("Next >"), detailsPanel_);
    nextButton_->setObjectName(QStringLiteral("NextBtn"));
    nextButton_->setDefault(true);
    grid->addWidget(backButton_, 2, 2);
    grid->addWidget(nextButton_, 2, 3);
    // The details sit above the button panel, which stays at the bottom.
    layout->insertWidget(1, detailsPanel_);

    connect(okButton_, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(backButton_, &QPushButton::clicked, this, [this] { ShowError(index_ - 1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { ShowError(index_ + 1); });
    // Opening the details starts at the first entry, since the panel is not filled while hidden.
    connect(detailsButton_, &QPushButton::clicked, this, [this] {
        SetDetailsShown(!DetailsShown());
        if (DetailsShown()) ShowError(0);
    });

    // The plain caption has to be taken before SetDetailsShown, which adds the arrows to the
    // button's text.
    detailsCaption_ = detailsButton_->text();
    SetDetailsShown(false);
    okButton_->setFocus();
}

TDbEngineErrorDlg::~TDbEngineErrorDlg()
{
    // The installed handler captures this dialog and must not outlive it. What returns is the
    // handler found at hooking time, so one installed later has to be removed before this dialog
    // goes.
    if (hooked_) kx::applicationExceptionHandler() = previousHandler_;
}

void TDbEngineErrorDlg::HookExceptions()
{
    // Saved on the first call alone. A second save would store this dialog's own handler as the
    // previous one, and handle would call itself without end.
    if (!hooked_) previousHandler_ = kx::applicationExceptionHandler();
    hooked_ = true;
    kx::applicationExceptionHandler() = [this](const std::exception& E) { handle(E); };
}

void TDbEngineErrorDlg::handle(const std::exception& E)
{
    const auto* engine = dynamic_cast<const EDBEngineError*>(&E);
    // An engine error raised while the dialog is already open cannot use it again, so it goes to
    // the previous handler like other exceptions, as does one during application shutdown.
    if (engine && !shown_ && !QCoreApplication::closingDown()) {
        ShowException(*engine);
        return;
    }
    if (previousHandler_) {
        // A copy: the handler may replace the one in place.
        const auto previous = previousHandler_;
        previous(E);
        return;
    }
    MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
}

TModalResult TDbEngineErrorDlg::ShowException(const EDBEngineError& error)
{
    // shown_ has two roles: it holds the error for paging during the modal loop, and its presence
    // tells handle that the dialog is busy.
    shown_.emplace(error);
    errorText_->setText(error.Message());
    index_ = 0;
    // Details left open from an earlier error still hold its entries and are refilled here.
    if (DetailsShown()) ShowError(0);
    TModalResult result = mrCancel;
    try {
        result = ShowModalForm(this);
    } catch (...) {
        // Without this reset a failed display would leave the dialog marked busy, and handle would
        // pass later engine errors on.
        shown_.reset();
        throw;
    }
    shown_.reset();
    return result;
}

// Tests isHidden rather than isVisible, because a child reports itself as not visible while its
// dialog is closed, even when the panel is switched on.
bool TDbEngineErrorDlg::DetailsShown() const { return !detailsPanel_->isHidden(); }

void TDbEngineErrorDlg::SetDetailsShown(bool shown)
{
    detailsPanel_->setVisible(shown);
    // Rebuilt from the saved caption, so repeated toggling does not pile up arrows: "<< &Details"
    // when open, "&Details >>" when closed.
    detailsButton_->setText(shown ? QStringLiteral("<< %1").arg(detailsCaption_)
                                  : QStringLiteral("%1 >>").arg(detailsCaption_));
    adjustSize();
}

void TDbEngineErrorDlg::ShowError(int index)
{
    // Without a current error, or with one that has no entries, the fields are emptied and paging
    // is disabled. This also keeps the upper bound count - 1 below from becoming -1.
    const int count = shown_ ? shown_->ErrorCount() : 0;
    if (count == 0) {
        index_ = 0;
        backButton_->setEnabled(false);
        nextButton_->setEnabled(false);
        dbMessageText_->clear();
        dbResult_->clear();
        dbCatSub_->clear();
        nativeResult_->clear();
        serverLabel_->setEnabled(false);
        return;
    }
    // Callers pass index_ - 1 or index_ + 1 unchecked. With 3 entries, a request for 3 stays at 2
    // and one for -1 at 0.
    index_ = qBound(0, index, count - 1);
    const TDBError& entry = shown_->Errors(index_);
    backButton_->setEnabled(index_ > 0);
    nextButton_->setEnabled(index_ < count - 1);
    dbMessageText_->setPlainText(entry.Message);
    vqeLabel_->setEnabled(true);
    dbResult_->setText(QString::number(entry.ErrorCode));
    dbCatSub_->setText(CategorySubcodeText(entry));
    // A native error of 0 counts as no server error: the label is greyed and the field emptied.
    serverLabel_->setEnabled(entry.NativeError != 0);
    if (entry.NativeError != 0) nativeResult_->setText(QString::number(entry.NativeError));
    else nativeResult_->clear();
}

void TDbEngineErrorDlg::keyPressEvent(QKeyEvent* event)
{
    // Handled here so that a derived dialog can choose the result through escapeResult_; QDialog
    // would reject the dialog instead.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(escapeResult_);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns a reference, so the same function serves for setting and reading the shared dialog. The
// pointer is null until it is assigned.
TDbEngineErrorDlg*& DbEngineErrorDlg()
{
    static TDbEngineErrorDlg* instance = nullptr;
    return instance;
}

TScriptErrorDlg::TScriptErrorDlg(QWidget* parent) : TDbEngineErrorDlg(parent)
{
    setObjectName(QStringLiteral("ScriptErrorDlg"));
    setWindowTitle(QStringLiteral("SQL Script Error"));
    nextButton_->setText(QStringLiteral("&Next >"));
    okButton_->setText(QStringLiteral("&Abort"));
    // The base constructor connected this button to done(mrOk). That link has to go, or a click on
    // Abort would first end the dialog with the result used for Ignore All.
    disconnect(okButton_, &QPushButton::clicked, this, nullptr);
    connect(okButton_, &QPushButton::clicked, this, [this] { done(mrAbort); });
    escapeResult_ = mrAbort;
    auto* buttons = static_cast<QHBoxLayout*>(buttonPanel_->layout());
    ignoreButton_ = new QPushButton(QStringLiteral("&Ignore"), buttonPanel_);
    ignoreButton_->setObjectName(QStringLiteral("IgnoreBtn"));
    ignoreButton_->setAutoDefault(false);
    ignoreAllButton_ = new QPushButton(QStringLiteral("Ignore A&ll"), buttonPanel_);
    ignoreAllButton_->setObjectName(QStringLiteral("IgnoreAllBtn"));
    ignoreAllButton_->setAutoDefault(false);
    // The position is looked up again for each insertion. OK sits at 2 after the stretch and
    // Details; Ignore takes 2 and moves it to 3, then Ignore All takes 3. The order is Details,
    // Ignore, Ignore All, Abort.
    buttons->insertWidget(buttons->indexOf(okButton_), ignoreButton_);
    buttons->insertWidget(buttons->indexOf(okButton_), ignoreAllButton_);
    connect(ignoreButton_, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    connect(ignoreAllButton_, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// Shows the error and translates the dialog's result into what the script does next. eaNone is
// preset, so both ways of ignoring continue past this error; Ignore leaves the handler in place
// and the next error asks again.
void TScriptErrorDlg::ScriptException(TQueryScript* sender, const EDBEngineError& error, TExceptAction& action)
{
    action = TExceptAction::eaNone;
    switch (ShowException(error)) {
    case mrOk:
        // Later errors of this run follow the query's own handling.
        if (sender) sender->SetOnException({});
        break;
    case mrIgnore:
    case mrCancel: break;
    case mrAbort: action = TExceptAction::eaAbort; break;
    default: action = TExceptAction::eaRaise; break;
    }
}

namespace {
TScriptErrorDlg* scriptErrorDlg = nullptr;
}

TScriptErrorDlg* ScriptErrorDlg()
{
    // Created at first use and without a parent; finalization deletes it.
    if (!scriptErrorDlg) scriptErrorDlg = new TScriptErrorDlg();
    return scriptErrorDlg;
}

} // namespace DbExcept

namespace ScrptErr {

void initialization()
{
    // The callback puts the dialog's handler on the query of each explorer window it is given;
    // other senders and windows without a query are passed over. The handler keeps the plain
    // dialog pointer, so finalization belongs after the last script run.
    DbFmMisc::RegisterRuDAddOn(QString(), [](TComponent* sender) {
        auto* window = dynamic_cast<DbExplFm::TDbExplorerForm*>(sender);
        if (!window || !window->DbQuery()) return;
        DbExcept::TScriptErrorDlg* dialog = DbExcept::ScriptErrorDlg();
        window->DbQuery()->SetOnException(
            [dialog](TQueryScript* query, const EDBEngineError& error, TExceptAction& action) {
                dialog->ScriptException(query, error, action);
            });
    });
}

void finalization()
{
    delete DbExcept::scriptErrorDlg;
    // Reset to null so that a later ScriptErrorDlg call creates a new dialog instead of returning
    // the deleted one.
    DbExcept::scriptErrorDlg = nullptr;
}

} // namespace ScrptErr
