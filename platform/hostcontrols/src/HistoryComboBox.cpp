// History combo boxes over the environment's history lists, and the
// combo-box checks.
#include "hostcontrols/HistoryComboBox.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <QLineEdit>
#include <QSignalBlocker>

// Owned by the library: it goes when the library is unloaded with the last
// package that used it.
THistoryManager& EnvironmentHistory()
{
    // Built on the first call, so the key path is fixed from the settings file name at that
    // moment.
    static THistoryManager history(QStringLiteral("EnvironmentHistory"),
                                   AppIniFile()->FileName() + QStringLiteral("\\History Lists"));
    return history;
}

THistoryComboBox::THistoryComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(true);
    // Return must not let Qt add the typed text itself; the entries come from the history list
    // through RefreshItems.
    setInsertPolicy(QComboBox::NoInsert);
}

void THistoryComboBox::showPopup()
{
    // The hook runs before the list opens, so it can still change the entries.
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
}

void THistoryComboBox::focusInEvent(QFocusEvent* Event)
{
    QComboBox::focusInEvent(Event);
    if (OnEnter) OnEnter();
}

void THistoryComboBox::focusOutEvent(QFocusEvent* Event)
{
    QComboBox::focusOutEvent(Event);
    if (OnExit) OnExit();
}

void THistoryComboBox::SetHistoryList(const QString& ListName)
{
    listName_ = ListName;
    THistoryManager& history = EnvironmentHistory();
    history.AddList(ListName);
    history.LoadLists();
    RefreshItems();
}

void THistoryComboBox::UpdateHistory()
{
    if (listName_.isEmpty()) return;
    THistoryManager& history = EnvironmentHistory();
    history.LoadLists(); // another box may have stored its list meanwhile
    // An empty text is ignored and an equal entry moves to the front.
    history.Add(listName_, currentText());
    history.SaveLists();
    RefreshItems();
}

void THistoryComboBox::RefreshItems()
{
    // Saved first because clear() and the index change below also change the edit text;
    // setEditText puts it back last, with the box's signals blocked throughout.
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(EnvironmentHistory().Items(listName_));
    setCurrentIndex(-1);
    setEditText(text);
}

// Drops single "&" marks, keeps "&&" as one "&", then removes one trailing colon: "A && B :"
// becomes "A & B". The second trim takes off the space left before the colon.
QString FieldNameOfCaption(const QString& Caption)
{
    QString name;
    for (int i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&')) {
            if (i + 1 < Caption.size() && Caption[i + 1] == QLatin1Char('&')) name += Caption[++i];
            continue;
        }
        name += Caption[i];
    }
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

namespace {

void refuse(QComboBox* Box, const QString& Message)
{
    MessageDlg(Message, mtError, mbOK);
    Box->setFocus();
    // A box that is not editable has no line edit, so there is nothing to select.
    if (QLineEdit* edit = Box->lineEdit()) edit->selectAll();
}

} // namespace

bool VerifyIntInPropComboBox(QComboBox* Box, int Min, int Max, const QString& FieldName, int& Value)
{
    bool ok = false;
    // Parsed as 64 bits so that 3000000000 converts and then fails the range check; whatever
    // passes fits an int. Value stays untouched on failure.
    const qlonglong v = Box->currentText().trimmed().toLongLong(&ok);
    if (ok && v >= Min && v <= Max) {
        Value = int(v);
        return true;
    }
    refuse(Box, QStringLiteral("'%1' is not a valid value for %2. Enter a whole number from %3 to %4.")
                    .arg(Box->currentText(), FieldNameOfCaption(FieldName))
                    .arg(Min)
                    .arg(Max));
    return false;
}

bool VerifyNonBlankPropComboBox(QComboBox* Box, const QString& FieldName)
{
    if (!Box->currentText().trimmed().isEmpty()) return true;
    refuse(Box, QStringLiteral("%1 cannot be blank.").arg(FieldNameOfCaption(FieldName)));
    return false;
}
