// DadoVAD's field-list dialog (GUIxFormsFieldList.h).
#include "dadovad/GUIxFormsFieldList.h"

#include "data/DataSet.h"
#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Both buttons end the dialog through done(), so ShowModalForm hands Execute mrOk or mrCancel. The
// widgets and layouts belong to the dialog and go with it.
TfrmDVGUIxFormsFieldList::TfrmDVGUIxFormsFieldList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDVGUIxFormsFieldList"));
    auto* layout = new QVBoxLayout(this);
    FieldList = new QListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    layout->addWidget(FieldList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmDVGUIxFormsFieldList::~TfrmDVGUIxFormsFieldList() = default;

// Takes a semicolon list and ticks its names, ignoring case and blanks around them. Fields Id and
// Name with the value " name ;Old" give Id unticked, Name ticked, and Old added at the end ticked.
void TfrmDVGUIxFormsFieldList::LoadFields(const QStringList& fields, const QString& value)
{
    QStringList chosen;
    for (const QString& part : value.split(u';', Qt::SkipEmptyParts))
        if (const QString name = part.trimmed(); !name.isEmpty()) chosen << name;
    auto add = [this](const QString& name, bool ticked) {
        // Giving FieldList as the parent both appends the item and hands over its ownership, so
        // clear() deletes it.
        auto* item = new QListWidgetItem(name, FieldList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    FieldList->clear();
    for (const QString& f : fields) add(f, chosen.contains(f, Qt::CaseInsensitive));
    // Chosen names the data set lacks are kept as ticked rows; without them, OK would silently
    // drop them from the value.
    for (const QString& c : chosen)
        if (!fields.contains(c, Qt::CaseInsensitive)) add(c, true);
}

QString TfrmDVGUIxFormsFieldList::Value() const
{
    // The result follows the order of the rows, not that of the value loaded.
    QStringList names;
    for (int i = 0; i < FieldList->count(); ++i)
        if (FieldList->item(i)->checkState() == Qt::Checked) names << FieldList->item(i)->text();
    return names.join(u';');
}

// The caller's value is written only after OK. Without a data set the list shows just the names
// already in the value.
bool TfrmDVGUIxFormsFieldList::Execute(const QString& caption, QString& value, TDataSet* dataSet)
{
    TfrmDVGUIxFormsFieldList form;
    form.setWindowTitle(caption);
    form.LoadFields(dataSet ? dataSet->FieldNames() : QStringList(), value);
    if (ShowModalForm(&form) != mrOk) return false;
    value = form.Value();
    return true;
}
