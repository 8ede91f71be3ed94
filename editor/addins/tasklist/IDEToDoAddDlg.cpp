// The Add/Edit To-Do Item dialog (IDEToDoAddDlg.h).
#include "tasklist/IDEToDoAddDlg.h"

#include "tasklist/IDEToDoMgr.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Lets the user write or change one to-do item in a modal dialog. Add and Edit load the fields,
// run the form through ShowModalForm and read the fields back when it ends with mrOk; showEvent
// runs in between and refills the two combo boxes. OKButtonClick is the gate: it checks the
// priority, then remembers the accepted values for the next Add and stores the window size under
// these keys. One form object is shared and reused, so values live on between uses.
const QString sToDoSection = QStringLiteral("ToDo List");
const QString sHeightKey = QStringLiteral("AddTodoDialogHeight");
const QString sWidthKey = QStringLiteral("AddTodoDialogWidth");

// The QPointer turns null by itself when the form is deleted, so the accessor below can tell that
// a new one is needed. Being a function-local static, it is built on first use.
QPointer<TAddToDoItemForm>& taForm()
{
    static QPointer<TAddToDoItemForm> form;
    return form;
}

} // namespace

TAddToDoItemForm::TAddToDoItemForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AddToDoItemForm"));
    setWindowTitle(QStringLiteral("Add To-Do Item"));
    setMinimumSize(389, 211);
    resize(381, 177);
    auto* grid = new QGridLayout(this);
    // The buddy makes the label's Alt key move the focus to its field, so the fields have to exist
    // before the labels are made.
    auto label = [this](const QString& Text, QWidget* Buddy) {
        auto* l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->installEventFilter(this);
    PriorityEdit = new QLineEdit(QStringLiteral("0"), this);
    PriorityEdit->setObjectName(QStringLiteral("PriorityEdit"));
    PriorityUpDown = new QSpinBox(this);
    PriorityUpDown->setObjectName(QStringLiteral("PriorityUpDown"));
    PriorityUpDown->setRange(0, 5);
    PriorityUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // A width equal to the height leaves little more than the arrows, so the spin box looks like a
    // stepper attached to PriorityEdit.
    PriorityUpDown->setFixedWidth(PriorityUpDown->sizeHint().height());
    // PriorityEdit is the field that gets read back. The spin box writes its value there when it
    // changes, for example a step from 2 to 3 puts "3" in the edit.
    connect(PriorityUpDown, &QSpinBox::valueChanged, this,
            [this](int V) { PriorityEdit->setText(QString::number(V)); });
    cbOwner = new QComboBox(this);
    cbOwner->setObjectName(QStringLiteral("cbOwner"));
    cbOwner->setEditable(true);
    cbCategory = new QComboBox(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setEditable(true);
    CheckedBox = new QCheckBox(QStringLiteral("&Done"), this);
    CheckedBox->setObjectName(QStringLiteral("CheckedBox"));
    OKButton = new QPushButton(QStringLiteral("O&K"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));

    grid->addWidget(label(QStringLiteral("&Text:"), Memo), 0, 0, 1, 4);
    grid->addWidget(Memo, 1, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("&Priority:"), PriorityEdit), 2, 0);
    grid->addWidget(label(QStringLiteral("&Owner:"), cbOwner), 2, 1);
    grid->addWidget(label(QStringLiteral("&Category:"), cbCategory), 2, 2);
    auto* priority = new QHBoxLayout;
    priority->setSpacing(0);
    priority->addWidget(PriorityEdit);
    priority->addWidget(PriorityUpDown);
    grid->addLayout(priority, 3, 0);
    grid->addWidget(cbOwner, 3, 1);
    grid->addWidget(cbCategory, 3, 2);
    grid->addWidget(CheckedBox, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    grid->addLayout(buttons, 4, 0, 1, 4);
    // Extra height goes to the memo's row; the other rows keep their natural height.
    grid->setRowStretch(1, 1);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Returns a reference so that other code can install the function that supplies the owner names.
// It is shared by all forms of this class and may stay empty, in which case the list has no
// entries.
std::function<QStringList()>& TAddToDoItemForm::OwnersSource()
{
    static std::function<QStringList()> source;
    return source;
}

std::function<QStringList()>& TAddToDoItemForm::CategoriesSource()
{
    static std::function<QStringList()> source;
    return source;
}

// Reads the priority as typed: " 3 " gives 3, while an empty field or "abc" gives -1. The range is
// not checked here; OKButtonClick rejects anything outside 0 to 5, so after mrOk the value is
// within it.
int TAddToDoItemForm::PriorityPosition() const
{
    bool ok = false;
    const int v = PriorityEdit->text().trimmed().toInt(&ok);
    return ok ? v : -1;
}

// Starts from the values last accepted with OK and returns the formatted item text, or an empty
// string when the dialog is cancelled. A new item is always formatted as not done, so the check
// box is hidden and cleared.
QString TAddToDoItemForm::Add()
{
    setWindowTitle(QStringLiteral("Add To-Do Item"));
    CheckedBox->hide();
    CheckedBox->setChecked(false);
    Memo->setPlainText(FLastText);
    PriorityEdit->setText(QString::number(FLastPriority));
    cbOwner->setEditText(FLastOwner);
    cbCategory->setEditText(FLastCategory);
    if (ShowModalForm(this, 6013) != mrOk) return {};
    return kx::FormatItem(Memo->toPlainText(), cbOwner->currentText(), cbCategory->currentText(), PriorityPosition(),
                          false);
}

// Returns true when the dialog was accepted, and false for a null item or a cancel, which leave
// the item untouched. An item that is not a TSourceToDoItem shows no owner or category, and only
// its check mark is written back.
bool TAddToDoItemForm::Edit(const IPtr<INTAToDoItem>& Item)
{
    if (!Item) return false;
    setWindowTitle(QStringLiteral("Edit To-Do Item"));
    CheckedBox->show();
    CheckedBox->setChecked(Item->GetChecked());
    Memo->setPlainText(Item->GetText());
    PriorityEdit->setText(QString::number(Item->GetPriority()));
    auto* source = dynamic_cast<TSourceToDoItem*>(Item.get());
    cbOwner->setEditText(source ? source->GetOwner() : QString());
    cbCategory->setEditText(source ? source->GetCategory() : QString());
    if (ShowModalForm(this, 6013) != mrOk) return false;
    // The memo gives line feeds; the comment's own line breaks are kept when
    // the text is the same apart from them.
    QString text = Memo->toPlainText();
    // An item holding "a\r\nb" comes back from the memo as "a\nb"; the two compare equal after the
    // replacement, so the original string is passed on and the line breaks do not count as an
    // edit.
    if (QString(Item->GetText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) == text) text = Item->GetText();
    if (source) {
        source->ApplyChanges({.Text = text,
                              .Owner = cbOwner->currentText(),
                              .Category = cbCategory->currentText(),
                              .Priority = PriorityPosition(),
                              .Checked = CheckedBox->isChecked()});
    } else {
        Item->SetChecked(CheckedBox->isChecked());
    }
    return true;
}

// Runs after Add or Edit has set the fields. Clearing and refilling an editable combo box changes
// its edit text, so the text is saved first and put back last. The stored size is applied on each
// show, with the present size as the default for a missing key.
void TAddToDoItemForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    auto fill = [](QComboBox* Box, const std::function<QStringList()>& Source) {
        const QString current = Box->currentText();
        Box->clear();
        if (Source) Box->addItems(Source());
        Box->setEditText(current);
    };
    fill(cbCategory, CategoriesSource());
    fill(cbOwner, OwnersSource());
    Memo->setFocus();
    Memo->selectAll();
    if (TRegistryIniFile* ini = AppIniFile())
        resize(ini->ReadInteger(sToDoSection, sWidthKey, width()),
               ini->ReadInteger(sToDoSection, sHeightKey, height()));
}

void TAddToDoItemForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool TAddToDoItemForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Escape closes the dialog also while the memo has the focus.
    if (Watched == Memo && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        // Returning true consumes the key, so the memo does not also handle it.
        done(mrCancel);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// A bad priority shows an error and returns without calling done, so the dialog stays open with
// the wrong value selected. Edit comes through here as well, so the next Add starts with the
// values last accepted in either mode.
void TAddToDoItemForm::OKButtonClick()
{
    const int position = PriorityPosition();
    if (position < 0 || position > 5) {
        MessageDlg(QStringLiteral("Priority must be between 0 and 5."), mtError, mbOK);
        PriorityEdit->setFocus();
        PriorityEdit->selectAll();
        return;
    }
    FLastText = Memo->toPlainText();
    FLastPriority = position;
    FLastOwner = cbOwner->currentText();
    FLastCategory = cbCategory->currentText();
    // Without a settings file the size is simply not remembered; the dialog still closes normally.
    if (TRegistryIniFile* ini = AppIniFile()) {
        ini->WriteInteger(sToDoSection, sHeightKey, height());
        ini->WriteInteger(sToDoSection, sWidthKey, width());
    }
    done(mrOk);
}

// Creates the form on first use and again if it has been deleted since. It has no parent, so
// FreeAddToDoItemForm has to delete it.
TAddToDoItemForm* AddToDoItemForm()
{
    if (!taForm()) taForm() = new TAddToDoItemForm;
    return taForm();
}

// Deleting a null pointer does nothing, so this may be called when the form was never made.
void FreeAddToDoItemForm() { delete taForm().data(); }
