/*
 * Shows a connection's properties in an editable table and hands the changed set back on OK.
 * FProperties holds the real values, while the table and the memo show masked ones as asterisks.
 * Edits in the value column reach FProperties through UpdateProperty, which then refreshes the
 * memo. FWriting marks the form's own writes to the table, so that they are not taken for edits.
 * FOrigProps remembers the names and values the form started with, for Reset1Click and CanRemove.
 */
#include "dbviewquilldriver/ModifyConnectionAdvancedForm.h"

#include "dbviewquilldriver/VeVizerivObjects.h"
#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ModifyConnectionAdvancedForm {

TModifyAdvancedForm::TModifyAdvancedForm(QWidget* AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Advanced Properties"));
    auto* layout = new QVBoxLayout(this);
    ValueListEditor1 = new QTableWidget(0, 2, this);
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ValueListEditor1, 1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
    auto* buttons = new QHBoxLayout();
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    setMinimumSize(311, 414);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ValueListEditor1, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // cellChanged fires for changes made by code too; without the FWriting test, asterisks
        // written for display would be stored as the value.
        if (FWriting || col != 1) return;
        UpdateProperty(ValueListEditor1->item(row, 0)->text(), ValueListEditor1->item(row, 1)->text());
    });
    connect(ValueListEditor1, &QTableWidget::cellClicked, this, [this] { ValueListEditor1Click(); });
    connect(ValueListEditor1, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
        if (item->column() != 1) return;
        // The editor starts from the real value, not the asterisks.
        const QSignalBlocker quiet(ValueListEditor1);
        item->setText(ValueListEditor1GetEditText(item->row()));
    });
}

TModifyAdvancedForm::~TModifyAdvancedForm() = default;

void TModifyAdvancedForm::ShowProperties(VeVizerivObjects::TConnectionObject* AConnObj, const QStringList& AProperties,
                                         const QStringList& AMaskedProperties,
                                         std::function<void(const QString&)> ASetNewConnStrProc)
{
    QStringList names;
    // The driver may offer no properties; then only the connection's own are listed.
    if (const auto offered = AConnObj->GetDriverProperties())
        for (const QStringList& group : *offered) names << group;
    ShowProperties(AConnObj->GetName(), names, AProperties, AMaskedProperties, std::move(ASetNewConnStrProc));
}

// Lists the driver's property names together with the connection's own values. With driver names
// Host and Port and the single property Port=5, the table shows an empty Host and Port 5, but
// FProperties holds only Port=5. A driver property enters the result only once it is edited.
void TModifyAdvancedForm::ShowProperties(const QString& AConnectionName, const QStringList& ADriverNames,
                                         const QStringList& AProperties, const QStringList& AMaskedProperties,
                                         std::function<void(const QString&)> ASetNewConnStrProc)
{
    FSetNewConnStrProc = std::move(ASetNewConnStrProc);
    FMaskedProperties = AMaskedProperties;
    setWindowTitle(windowTitle() + QStringLiteral(": ") + AConnectionName);
    FProperties.Clear();
    FProperties.AddStrings(AProperties);
    FOrigProps.clear();
    TStringList display;
    for (const QString& name : ADriverNames) {
        if (name.isEmpty() || FOrigProps.contains(name)) continue;
        FOrigProps.insert(name, QString());
        display.Add(name + u'=');
    }
    for (int i = 0; i < FProperties.Count(); ++i) {
        const QString name = FProperties.Names(i);
        if (name.isEmpty()) continue;
        // Replaces the empty value recorded for a driver name, so a reset brings back the
        // connection's own value.
        FOrigProps.insert(name, FProperties.ValueFromIndex(i));
        const int at = display.IndexOfName(name);
        if (at >= 0) display.SetValueFromIndex(at, FProperties.ValueFromIndex(i));
        else display.Add(FProperties[i]);
    }
    QStringList lines;
    for (int i = 0; i < display.Count(); ++i) lines << display[i];
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Without this, filling the rows would run UpdateProperty and add the empty driver properties
    // to FProperties.
    const QSignalBlocker quiet(ValueListEditor1);
    ValueListEditor1->setRowCount(0);
    // Split at the first "=" only: "Opts=a=b" gives the name Opts and the value a=b.
    for (const QString& line : std::as_const(lines)) AddProperty(line.section(u'=', 0, 0), line.section(u'=', 1));
    refreshMemo();
}

// One asterisk per character, so "abcd" reads "****" and an empty value stays visibly empty.
QString TModifyAdvancedForm::shown(const QString& AName, const QString& AValue) const
{
    return FMaskedProperties.contains(AName) ? QString(AValue.size(), u'*') : AValue;
}

void TModifyAdvancedForm::AddProperty(const QString& AName, const QString& AValue)
{
    const int row = ValueListEditor1->rowCount();
    ValueListEditor1->insertRow(row);
    auto* key = new QTableWidgetItem(AName);
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    ValueListEditor1->setItem(row, 0, key);
    auto* value = new QTableWidgetItem(shown(AName, AValue));
    // A tooltip would show the masked value in full, so masked rows get none.
    value->setToolTip(FMaskedProperties.contains(AName) ? QString() : AValue);
    ValueListEditor1->setItem(row, 1, value);
}

int TModifyAdvancedForm::rowOf(const QString& AName) const
{
    for (int r = 0; r < ValueListEditor1->rowCount(); ++r)
        if (ValueListEditor1->item(r, 0)->text() == AName) return r;
    return -1;
}

QString TModifyAdvancedForm::ValueListEditor1GetEditText(int ARow) const
{
    if (ARow < 0 || ARow >= ValueListEditor1->rowCount()) return {};
    const QString name = ValueListEditor1->item(ARow, 0)->text();
    // The cell holds only asterisks here, so the real value comes from FProperties.
    if (FMaskedProperties.contains(name)) return FProperties.Values(name);
    return ValueListEditor1->item(ARow, 1)->text();
}

// Takes the real value and stores it before the display changes. For a masked name the cell is
// then covered again, with FWriting set: otherwise that write would come back here and replace the
// value with its asterisks.
void TModifyAdvancedForm::UpdateProperty(const QString& AName, const QString& AValue)
{
    if (FProperties.IndexOfName(AName) < 0) FProperties.Add(AName + u'=' + AValue);
    else FProperties.SetValue(AName, AValue);
    const int row = rowOf(AName);
    if (row >= 0 && FMaskedProperties.contains(AName)) {
        FWriting = true;
        ValueListEditor1->item(row, 1)->setText(shown(AName, AValue));
        FWriting = false;
    }
    refreshMemo();
}

// Covers the masked values again. A double click puts the real text into a cell, and if the user
// leaves it unchanged, UpdateProperty does not run to hide it.
void TModifyAdvancedForm::ValueListEditor1Click()
{
    FWriting = true;
    for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
        const QString name = ValueListEditor1->item(r, 0)->text();
        if (FMaskedProperties.contains(name))
            ValueListEditor1->item(r, 1)->setText(shown(name, FProperties.Values(name)));
    }
    FWriting = false;
}

bool TModifyAdvancedForm::CanRemove(int ARow) const
{
    if (ValueListEditor1->rowCount() == 0) return false;
    // A row out of range, such as -1 for no current row, is judged as row 0.
    const int row = ARow < 0 || ARow >= ValueListEditor1->rowCount() ? 0 : ARow;
    // Only names added in this dialog can go; those from the driver or the connection's original
    // set stay.
    return !FOrigProps.contains(ValueListEditor1->item(row, 0)->text());
}

void TModifyAdvancedForm::Add1Click()
{
    QString name;
    if (!InputQuery(QStringLiteral("Add Property"), QStringLiteral("Property name:"), name) || name.isEmpty()) return;
    // A name with "=" would split into another name and value.
    if (name.contains(u'=')) {
        MessageDlg(QStringLiteral("A property name cannot contain \"=\"."), mtError, mbOK);
        return;
    }
    // A name already in the table is not added again; its row is just selected.
    int row = rowOf(name);
    if (row < 0) {
        FWriting = true;
        AddProperty(name, QString());
        FWriting = false;
        row = ValueListEditor1->rowCount() - 1;
        // Called directly because FWriting kept the new row's own change signal from doing it.
        // This puts the name into FProperties with an empty value.
        UpdateProperty(name, QString());
    }
    ValueListEditor1->setCurrentCell(row, 1);
}

void TModifyAdvancedForm::Remove1Click()
{
    const int row = ValueListEditor1->currentRow();
    if (row < 0) return;
    const QString name = ValueListEditor1->item(row, 0)->text();
    const int at = FProperties.IndexOfName(name);
    // A driver property that was never given a value has a row but no entry in FProperties.
    if (at >= 0) FProperties.Delete(at);
    ValueListEditor1->removeRow(row);
    refreshMemo();
}

void TModifyAdvancedForm::Reset1Click()
{
    const int row = ValueListEditor1->currentRow();
    if (row < 0) return;
    const QString name = ValueListEditor1->item(row, 0)->text();
    // An added property has no original value to return to, so resetting it removes it.
    if (!FOrigProps.contains(name)) {
        Remove1Click();
        return;
    }
    FWriting = true;
    ValueListEditor1->item(row, 1)->setText(shown(name, FOrigProps.value(name)));
    FWriting = false;
}

// Builds the text for the memo, not for connecting: masked values appear as asterisks, and lines
// without a name are taken as they stand.
QString TModifyAdvancedForm::ConnectionString() const
{
    TStringList shownLines;
    for (int i = 0; i < FProperties.Count(); ++i) {
        const QString name = FProperties.Names(i);
        shownLines.Add(name.isEmpty() || !FMaskedProperties.contains(name)
                           ? FProperties[i]
                           : name + u'=' + shown(name, FProperties.ValueFromIndex(i)));
    }
    shownLines.SetDelimiter(u';');
    return shownLines.DelimitedText();
}

void TModifyAdvancedForm::refreshMemo() { Memo1->setPlainText(ConnectionString()); }

void TModifyAdvancedForm::ButtonOKClick()
{
    // The callback gets the real values, one name=value per line, not the masked text of the memo.
    // It runs before the dialog closes, so an exception from it leaves the dialog open.
    if (FSetNewConnStrProc) FSetNewConnStrProc(FProperties.Text());
    done(mrOk);
}

} // namespace ModifyConnectionAdvancedForm
