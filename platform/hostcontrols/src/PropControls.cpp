// The controls bound to property-set fields.
#include "hostcontrols/PropControls.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TPropCheckBox::TPropCheckBox(QWidget* parent) : QCheckBox(parent)
{
    // The field is used again at each toggle, so it must stay alive for as long as it is bound
    // here.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (field_) field_->SetValue(on);
    });
}

// Binding null leaves the box as it last looked, and later toggles go nowhere.
void TPropCheckBox::SetField(TBooleanPropField* field)
{
    field_ = field;
    UpdateControl();
}

void TPropCheckBox::UpdateControl()
{
    if (!field_) return;
    // Keeps the refresh one-way: without it, setChecked would emit toggled and report the field's
    // own value as if the user had set it.
    const QSignalBlocker block(this);
    setChecked(field_->Value());
}

TPropEdit::TPropEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

void TPropEdit::SetField(TStringPropField* field)
{
    stringField_ = field;
    // At most one of the two pointers is set; Commit and UpdateControl test the string field first
    // and would ignore the other.
    integerField_ = nullptr;
    UpdateControl();
}

void TPropEdit::SetField(TIntegerPropField* field)
{
    integerField_ = field;
    stringField_ = nullptr;
    UpdateControl();
}

// An integer field with no value assigned shows as empty text rather than 0.
void TPropEdit::UpdateControl()
{
    const QSignalBlocker block(this);
    if (stringField_) setText(stringField_->Value());
    else if (integerField_) setText(integerField_->Assigned() ? QString::number(integerField_->Value()) : QString());
}

// Writes the text to the bound field and returns whether it was accepted. For an integer, " 42 "
// is taken as 42, while empty text, "abc" or a number the field refuses puts the field's present
// value back and returns false.
bool TPropEdit::Commit()
{
    if (stringField_) {
        stringField_->SetValue(text());
        return true;
    }
    if (integerField_) {
        bool ok = false;
        const int v = text().trimmed().toInt(&ok);
        if (ok && integerField_->SetValue(v)) return true;
        UpdateControl();
        return false;
    }
    return false;
}

TPropComboBox::TPropComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // The activated signal comes from the user's choice, not from setCurrentIndex. A refused value
    // makes the box show the field's value again.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (field_ && (index < 0 || !field_->SetValue(itemData(index).toInt()))) UpdateControl();
    });
}

// Each entry carries its ordinal as item data, so ordinals need not match positions. Captions
// replace the value names by position; with one caption for three values, the last two show their
// own names.
void TPropComboBox::SetField(TEnumPropField* field, const QStringList& captions)
{
    const QSignalBlocker block(this);
    clear();
    field_ = field;
    if (!field_) return;
    const auto& values = field_->Values();
    for (int i = 0; i < values.size(); ++i)
        addItem(i < captions.size() ? captions[i] : values[i].first, values[i].second);
    UpdateControl();
}

void TPropComboBox::UpdateControl()
{
    if (!field_) return;
    const QSignalBlocker block(this);
    // An ordinal not in the list gives -1, which leaves the box without a selection.
    setCurrentIndex(findData(field_->Value()));
}

TPropRadioGroup::TPropRadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        // By now the clicked button is already checked, so a refusal has to move the mark back.
        if (field_ && !field_->SetValue(id)) UpdateControl();
    });
}

void TPropRadioGroup::SetField(TEnumPropField* field, const QStringList& captions)
{
    // The loop runs over a copy of the button list, so removing from the group does not disturb
    // it.
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    field_ = field;
    if (!field_) return;
    const auto& values = field_->Values();
    for (int i = 0; i < values.size(); ++i) {
        auto* b = new QRadioButton(i < captions.size() ? captions[i] : values[i].first, this);
        layout()->addWidget(b);
        // The ordinal serves as the button's id; it comes back in idClicked and finds the button
        // in UpdateControl.
        buttons_->addButton(b, values[i].second);
    }
    UpdateControl();
}

// Returns a position, not an ordinal: with ordinals 10 and 20, the second button is 1. Nothing
// checked gives -1.
int TPropRadioGroup::ItemIndex() const
{
    const QList<QAbstractButton*> list = buttons_->buttons();
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->isChecked()) return i;
    return -1;
}

void TPropRadioGroup::SetItemIndex(int index)
{
    const QList<QAbstractButton*> list = buttons_->buttons();
    if (index < 0 || index >= list.size()) return;
    // A click, unlike setChecked, emits idClicked, and that is what writes the field.
    list[index]->click();
}

void TPropRadioGroup::UpdateControl()
{
    if (!field_) return;
    // No signal block is needed, because setChecked does not emit idClicked.
    if (QAbstractButton* b = buttons_->button(field_->Value())) b->setChecked(true);
}

THistoryPropComboBox::THistoryPropComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The entries come from the history alone; the box must not add typed text by itself.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int) { Commit(); });
    // One entry may arrive through both signals. The second Commit changes nothing: the field
    // ignores an equal value and the text is already first in the list.
    if (lineEdit()) connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { Commit(); });
}

void THistoryPropComboBox::SetField(TStringPropField* field, THistoryManager* history, const QString& listName)
{
    field_ = field;
    history_ = history;
    listName_ = listName;
    if (history_) history_->AddList(listName_);
    UpdateControl();
}

void THistoryPropComboBox::UpdateControl()
{
    const QSignalBlocker block(this);
    clear();
    if (history_) addItems(history_->Items(listName_));
    // Set last, since clearing and filling the list also changes the edit text.
    setEditText(field_ ? field_->Value() : QString());
}

void THistoryPropComboBox::Commit()
{
    // Taken before SetValue, whose OnChange handler could refresh this box and replace the text.
    const QString text = currentText();
    if (field_) field_->SetValue(text);
    if (history_ && !text.isEmpty()) history_->Add(listName_, text);
    UpdateControl();
}
