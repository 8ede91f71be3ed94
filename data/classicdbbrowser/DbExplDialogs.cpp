// The small dialogs of the main window: new alias, Save As, about and the
// query options; and the help of the package's dialogs.
#include "classicdbbrowser/DbExplDialogs.h"

#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDb.h"
#include "classicdbbrowser/ExplMisc.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace DbExplDialogs {

namespace {

// OK, Cancel and Help in a row, named as the dialogs name them.
QDialogButtonBox* buttonRow(QDialog* dialog, bool help = true)
{
    // OK is left without a handler so that each dialog can decide what accepting means; the
    // constructors find the button again by its name OKBtn. Cancel needs no such choice and ends
    // the dialog here with mrCancel. Help is connected later by ShowDialog, which looks for the
    // name HelpBtn, so a change to any of these names has to be made in both places.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(mrCancel); });
    if (help) {
        QPushButton* h = box->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
        h->setObjectName(QStringLiteral("HelpBtn"));
    }
    return box;
}

// The layout makes inner a child of the group box and the box belongs to the dialog, so the caller
// only has to place the returned box.
QGroupBox* framed(QDialog* dialog, const QString& caption, QWidget* inner)
{
    auto* box = new QGroupBox(caption, dialog);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(inner);
    return box;
}

} // namespace

// ---- help

void ShowHelp(int context)
{
    // Help is optional: when the host offers no IOTAHelpServices the call does nothing.
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(context);
}

TModalResult ShowDialog(QDialog* dialog, int context)
{
    // The buttons read the context as the dialog holds it now, so a dialog
    // shown again under another context shows that one's topic.
    static const char* const kContext = "helpContext";
    // An unset dynamic property reads back as an invalid QVariant, so its presence doubles as the
    // mark that the Help buttons are already connected. It has to be read before the next line
    // sets it; otherwise no button would ever be wired. A second showing then finds it valid and
    // adds no second connection, which would open the topic twice.
    const bool wired = dialog->property(kContext).isValid();
    dialog->setProperty(kContext, context);
    if (!wired) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>(QStringLiteral("HelpBtn")))
            QObject::connect(button, &QAbstractButton::clicked, dialog,
                             [dialog] { ShowHelp(dialog->property(kContext).toInt()); });
    }
    return ShowModalForm(dialog, context);
}

// Asks again after each Help answer, once the topic has been shown, so the caller never receives
// mrHelp and need not handle it.
TModalResult MessageDlgHelp(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int context)
{
    for (;;) {
        const TModalResult result = MessageDlg(message, type, buttons, context);
        if (result != mrHelp) return result;
        ShowHelp(context);
    }
}

// ---- new alias

TNewAliasForm::TNewAliasForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewAliasForm"));
    setWindowTitle(QStringLiteral("New Database Alias"));
    driverList_ = new QComboBox(this);
    driverList_->setObjectName(QStringLiteral("DriverList"));
    driverList_->addItems(Session().GetDriverNames());
    // Selects the first driver, or nothing (-1) when the session reports none.
    driverList_->setCurrentIndex(driverList_->count() > 0 ? 0 : -1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed(this, QStringLiteral("Database Driver Name"), driverList_));
    QDialogButtonBox* buttons = buttonRow(this);
    // There is nothing to validate, as the user can only pick from the list, so OK closes the
    // dialog at once.
    QObject::connect(buttons->findChild<QPushButton*>(QStringLiteral("OKBtn")), &QPushButton::clicked, this,
                     [this] { done(mrOk); });
    layout->addWidget(buttons);
}

// Writes driver only after OK; on Cancel the caller's string keeps its value.
bool AskNewAliasDriver(QString& driver)
{
    TNewAliasForm form;
    if (ShowDialog(&form, 2030) != mrOk) return false;
    driver = form.DriverList()->currentText();
    return true;
}

// ---- Save As

TSaveAsForm::TSaveAsForm(DbExplIF::TExploreObject* object, QWidget* parent) : QDialog(parent), object_(object)
{
    // The form only keeps a pointer to the object, which must stay alive while the dialog is open
    // because OkClick asks it to judge the name.
    setObjectName(QStringLiteral("SaveAsForm"));
    setWindowTitle(QStringLiteral("Save %1 as").arg(object->Name()));
    saveName_ = new QLineEdit(object->Name(), this);
    saveName_->setObjectName(QStringLiteral("SaveName"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed(this, QStringLiteral("New Name"), saveName_));
    QDialogButtonBox* buttons = buttonRow(this);
    // OkClick throws when the name is refused. The exception has to be caught inside this slot,
    // because Qt does not support exceptions that travel out of a slot through its event loop.
    QObject::connect(buttons->findChild<QPushButton*>(QStringLiteral("OKBtn")), &QPushButton::clicked, this, [this] {
        try {
            OkClick();
        } catch (...) {
            // The name is refused: the dialog stays open.
            DbFmMisc::ShowCurrentException();
        }
    });
    layout->addWidget(buttons);
}

// Works on a local copy of the field and writes it back whether or not the name is accepted, so
// any change ValidateName makes to it shows in the field. The dialog closes only when nothing was
// thrown, so the text AskSaveAsName reads afterwards is the validated one.
void TSaveAsForm::OkClick()
{
    QString name = saveName_->text();
    try {
        object_->ValidateName(name);
    } catch (...) {
        // Done before the rethrow, so the field already shows the name being refused when the
        // message appears.
        saveName_->setText(name);
        throw;
    }
    saveName_->setText(name);
    done(mrOk);
}

// Leaves name untouched on Cancel. After OK it reads the field and not the object, as the dialog
// itself renames nothing.
bool AskSaveAsName(DbExplIF::TExploreObject* object, QString& name)
{
    TSaveAsForm form(object);
    if (ShowDialog(&form, 2040) != mrOk) return false;
    name = form.SaveName()->text();
    return true;
}

// ---- about

TAboutDbExplorer::TAboutDbExplorer(const QString& productName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDbExplorer"));
    setWindowTitle(QStringLiteral("About %1").arg(productName));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // The form sets no icon of its own, so Qt supplies the one of a parent or, failing that, of
    // the application.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    productName_ = new QLabel(productName, this);
    productName_->setObjectName(QStringLiteral("ProductName"));
    productName_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(productName_);
    auto* version = new QLabel(QStringLiteral("Version 4.00"), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignHCenter);
    layout->addWidget(version);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void ShowAbout(const QString& productName)
{
    // Goes straight to ShowModalForm and not through ShowDialog, since this dialog has neither a
    // Help button nor a help context.
    TAboutDbExplorer about(productName);
    ShowModalForm(&about);
}

// ---- query options

namespace {

// The character a notation names; false when the text names none.
bool readChar(const QString& text, QChar& c)
{
    c = ExplMisc::StrToChar(text);
    // Store narrows the character to a single char for the scanner, so codes above 255 are refused
    // here.
    if (c.unicode() > 255) return false;
    // A zero from StrToChar is ambiguous for text that is not empty, as it may be a written zero
    // or a failure. Empty text is accepted and stands for no character.
    if (c.unicode() != 0 || text.isEmpty()) return true;
    // Only a written zero reads as zero.
    bool ok = false;
    // The prefix #$ is tested before # because it also starts with #. For example #$00 is read as
    // hexadecimal 00 and #0 as decimal 0, and both are accepted; text with neither prefix gives -1
    // and is refused, and so is a # followed by something that is no number, because ok stays
    // false.
    const int code = text.startsWith(QLatin1String("#$")) ? text.mid(2).toInt(&ok, 16)
                     : text.startsWith(QLatin1Char('#'))  ? text.mid(1).toInt(&ok, 10)
                                                          : -1;
    return ok && code == 0;
}

// Turns a label into the name used in a message: "&Stmt delimiter:" becomes "Stmt delimiter".
QString plainLabel(QString label) { return label.remove(QLatin1Char('&')).remove(QLatin1Char(':')); }

// These two labels serve both the form rows and the error messages, so a message names the field
// as the user sees it.
const QString kStmtLabel = QStringLiteral("&Stmt delimiter:");
const QString kEscapeLabel = QStringLiteral("&Escape char:");

} // namespace

TQueryOptionsForm::TQueryOptionsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QueryOptionsForm"));
    setWindowTitle(QStringLiteral("Query Options"));
    requestLive_ = new QCheckBox(QStringLiteral("&Request live queries"), this);
    requestLive_->setObjectName(QStringLiteral("RequestLive"));
    auto* results = new QGroupBox(QStringLiteral("Query results"), this);
    (new QVBoxLayout(results))->addWidget(requestLive_);
    lineDelimit_ = new QLineEdit(this);
    lineDelimit_->setObjectName(QStringLiteral("LineDelimit"));
    stmtDelimit_ = new QLineEdit(this);
    stmtDelimit_->setObjectName(QStringLiteral("StmtDelimit"));
    // Four characters have room for a code such as #255 or #$FF, the top of the range readChar
    // lets through.
    stmtDelimit_->setMaxLength(4);
    escape_ = new QLineEdit(this);
    escape_->setObjectName(QStringLiteral("EscapeChar"));
    escape_->setMaxLength(4);
    escapeQuote_ = new QCheckBox(QStringLiteral("Escaped &quotes"), this);
    escapeQuote_->setObjectName(QStringLiteral("EscapeQuote"));
    comments_ = new QPlainTextEdit(this);
    comments_->setObjectName(QStringLiteral("Comments"));
    auto* script = new QGroupBox(QStringLiteral("Query script"), this);
    auto* form = new QFormLayout(script);
    form->addRow(QStringLiteral("&Line delimiter:"), lineDelimit_);
    form->addRow(kStmtLabel, stmtDelimit_);
    form->addRow(kEscapeLabel, escape_);
    form->addRow(escapeQuote_);
    form->addRow(QStringLiteral("&Comment styles:"), comments_);
    // Builds a slot for one field. The inner lambda holds its own copies of the pointer and the
    // label, because it runs long after the constructor's locals are gone, and it catches the
    // refusal so that no exception leaves the slot.
    auto guardedNormalize = [this](QLineEdit* edit, const QString& label) {
        return [this, edit, label] {
            try {
                NormalizeChar(edit, label);
            } catch (...) {
                DbFmMisc::ShowCurrentException();
            }
        };
    };
    // editingFinished comes on Enter or when the field loses focus, so an accepted entry is
    // rewritten in its normal notation before the user presses OK.
    QObject::connect(stmtDelimit_, &QLineEdit::editingFinished, this, guardedNormalize(stmtDelimit_, kStmtLabel));
    QObject::connect(escape_, &QLineEdit::editingFinished, this, guardedNormalize(escape_, kEscapeLabel));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(results);
    layout->addWidget(script);
    QDialogButtonBox* buttons = buttonRow(this);
    QObject::connect(buttons->findChild<QPushButton*>(QStringLiteral("OKBtn")), &QPushButton::clicked, this, [this] {
        try {
            // Both fields are checked again because a value refused on leaving the field stays in
            // it. The first refusal skips the rest, so done(mrOk) is reached only when both hold
            // acceptable characters.
            NormalizeChar(stmtDelimit_, kStmtLabel);
            NormalizeChar(escape_, kEscapeLabel);
            done(mrOk);
        } catch (...) {
            // The dialog stays open on the refused value.
            DbFmMisc::ShowCurrentException();
        }
    });
    layout->addWidget(buttons);
}

// Throws with the field left as typed, or rewrites it in the notation of CharToStr. A refused xyz
// in the escape field gives "Escape char cannot have a value of xyz".
void TQueryOptionsForm::NormalizeChar(QLineEdit* edit, const QString& label) const
{
    QChar c;
    if (!readChar(edit->text(), c))
        throw DbExplIF::ERuDError(QStringLiteral("%1 cannot have a value of %2").arg(plainLabel(label), edit->text()));
    edit->setText(ExplMisc::CharToStr(c));
}

// These two read the fields without checking them; the check is made by NormalizeChar on the way
// through OK.
QChar TQueryOptionsForm::StmtDelimitChar() const { return ExplMisc::StrToChar(stmtDelimit_->text()); }
QChar TQueryOptionsForm::EscapeChar() const { return ExplMisc::StrToChar(escape_->text()); }

void TQueryOptionsForm::Load(TQueryScript* query)
{
    ExplMisc::TScanner& scanner = query->Script();
    requestLive_->setChecked(query->RequestLive());
    lineDelimit_->setText(QString::fromLatin1(scanner.LineDelimit()));
    // The detour through uchar keeps bytes above 127 in range where char is signed: 0xA7 would be
    // -89 and widen to 0xFFA7, which readChar refuses, while uchar gives 167. The escape character
    // below needs the same.
    stmtDelimit_->setText(ExplMisc::CharToStr(QChar(uchar(scanner.StmtDelimit()))));
    escape_->setText(ExplMisc::CharToStr(QChar(uchar(scanner.Escape()))));
    escapeQuote_->setChecked(scanner.EscapeQuote());
    // One comment style per line; Store splits the text at the same character.
    comments_->setPlainText(scanner.Comments().join(QLatin1Char('\n')));
}

void TQueryOptionsForm::Store(TQueryScript* query) const
{
    ExplMisc::TScanner& scanner = query->Script();
    query->SetRequestLive(requestLive_->isChecked());
    scanner.SetLineDelimit(lineDelimit_->text().toLatin1());
    // The narrowing to char loses nothing after OK, because NormalizeChar has refused codes above
    // 255.
    scanner.SetStmtDelimit(char(StmtDelimitChar().unicode()));
    scanner.SetEscape(char(EscapeChar().unicode()));
    scanner.SetEscapeQuote(escapeQuote_->isChecked());
    // Empty lines at the end are dropped, but those in between stay: a, empty, b, empty gives a,
    // empty, b. An empty memo splits into one empty string, which the loop removes, leaving an
    // empty list.
    QStringList styles = comments_->toPlainText().split(QLatin1Char('\n'));
    while (!styles.isEmpty() && styles.last().isEmpty()) styles.removeLast();
    scanner.SetComments(styles);
}

// The form edits its own copies of the options, so Cancel leaves the query as it was. Store runs
// only after OK has accepted both characters.
bool EditQueryOptions(TQueryScript* query)
{
    TQueryOptionsForm form;
    form.Load(query);
    if (ShowDialog(&form, 2050) != mrOk) return false;
    form.Store(query);
    return true;
}

} // namespace DbExplDialogs
