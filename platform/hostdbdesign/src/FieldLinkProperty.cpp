/*
 * Edits a master-detail link between two data sets through a dialog. TFieldLinkProperty::Edit
 * reads the current link, turns it into detail and master pairs, hands them to TLinkFieldsForm by
 * Initialize, and writes the result back as semicolon-separated names after OK. In the form, Joins
 * is the state: the add, delete, clear and index handlers change it and then call fill, which
 * rebuilds the three lists and the button states from it. A new change to Joins has to end in fill
 * as well, or the lists go out of step.
 */
#include "hostdbdesign/FieldLinkProperty.h"

#include "data/DataSet.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Cuts a semicolon list into trimmed names and drops empty parts: "CustNo; OrderNo;" gives CustNo
// and OrderNo.
QStringList splitFields(const QString& fields)
{
    QStringList r;
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts)) r << f.trimmed();
    return r;
}

QListWidget* list(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TLinkFieldsForm::TLinkFieldsForm(bool indexBased, std::vector<TFieldLinkIndexDef> indexes, QStringList detailFields,
                                 QStringList masterFields)
    : indexBased_(indexBased), indexes_(std::move(indexes)), detailFields_(std::move(detailFields)),
      masterFields_(std::move(masterFields))
{
    setObjectName(QStringLiteral("LinkFieldsForm"));
    setWindowTitle(QStringLiteral("Field Link Designer"));
    auto* layout = new QVBoxLayout(this);
    IndexCombo = new QComboBox(this);
    IndexCombo->setObjectName(QStringLiteral("IndexCombo"));
    // Reads the member, since the parameter was moved from above. No handler is connected yet, so
    // filling the combo does not run fill before the lists exist.
    for (const TFieldLinkIndexDef& d : indexes_) IndexCombo->addItem(d.Name);
    auto* indexLabel = new QLabel(QStringLiteral("A&vailable Indexes"), this);
    indexLabel->setBuddy(IndexCombo);
    indexLabel->setVisible(indexBased_);
    IndexCombo->setVisible(indexBased_);
    layout->addWidget(indexLabel);
    layout->addWidget(IndexCombo);
    auto* lists = new QHBoxLayout;
    DetailList = list(this, "DetailList");
    MasterList = list(this, "MasterList");
    AddButton = button(this, QStringLiteral("&Add"), "AddButton");
    auto* detail = new QVBoxLayout;
    detail->addWidget(new QLabel(QStringLiteral("D&etail Fields"), this));
    detail->addWidget(DetailList);
    auto* master = new QVBoxLayout;
    master->addWidget(new QLabel(QStringLiteral("&Master Fields"), this));
    master->addWidget(MasterList);
    lists->addLayout(detail);
    lists->addWidget(AddButton);
    lists->addLayout(master);
    layout->addLayout(lists);
    JoinedList = list(this, "JoinedList");
    layout->addWidget(new QLabel(QStringLiteral("&Joined Fields"), this));
    layout->addWidget(JoinedList);
    auto* buttons = new QHBoxLayout;
    DeleteButton = button(this, QStringLiteral("&Delete"), "DeleteButton");
    ClearButton = button(this, QStringLiteral("&Clear"), "ClearButton");
    OkButton = button(this, QStringLiteral("OK"), "OkButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    buttons->addWidget(DeleteButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The joins name fields of the index chosen before, so a switch drops them and offers the new
    // index's fields.
    connect(IndexCombo, &QComboBox::currentIndexChanged, this, [this] {
        Joins.clear();
        fill();
    });
    connect(AddButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { Delete(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { Clear(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    fill();
}

TLinkFieldsForm::~TLinkFieldsForm() = default;

void TLinkFieldsForm::Initialize(const QString& indexName, const std::vector<std::pair<QString, QString>>& joins)
{
    if (indexBased_) {
        const int i = IndexCombo->findText(indexName);
        // Keeps the index handler from running for this change; the one fill below, after Joins is
        // set, does the work.
        QSignalBlocker block(IndexCombo);
        // An unknown name falls back to the first index; with an empty combo the index stays -1,
        // which fill treats as no fields.
        IndexCombo->setCurrentIndex(i >= 0 ? i : 0);
    }
    Joins = joins;
    fill();
}

QString TLinkFieldsForm::IndexName() const { return indexBased_ ? IndexCombo->currentText() : QString(); }

void TLinkFieldsForm::fill()
{
    // The detail fields still free: an index's fields in key order, taken
    // one after the other, or the data set's fields.
    QStringList free = detailFields_;
    if (indexBased_) {
        const int i = IndexCombo->currentIndex();
        free = i >= 0 && i < int(indexes_.size()) ? splitFields(indexes_[size_t(i)].Fields) : QStringList();
    }
    // removeOne takes out one occurrence per join and ignores a name that is not there: index
    // fields CustNo;OrderNo with CustNo joined leave OrderNo.
    for (const auto& j : Joins) free.removeOne(j.first);
    DetailList->clear();
    DetailList->addItems(free);
    // Selecting the first free field lets repeated Add presses work through the fields in order.
    // The master list is refilled whole, so a master field can be used in more than one join.
    if (DetailList->count() > 0) DetailList->setCurrentRow(0);
    MasterList->clear();
    MasterList->addItems(masterFields_);
    if (MasterList->count() > 0) MasterList->setCurrentRow(0);
    JoinedList->clear();
    for (const auto& j : Joins) JoinedList->addItem(j.first + QStringLiteral(" -> ") + j.second);
    AddButton->setEnabled(DetailList->count() > 0 && MasterList->count() > 0);
    DeleteButton->setEnabled(!Joins.empty());
    ClearButton->setEnabled(!Joins.empty());
}

void TLinkFieldsForm::Add()
{
    QListWidgetItem* d = DetailList->currentItem();
    QListWidgetItem* m = MasterList->currentItem();
    if (!d || !m) return;
    // The texts are copied into Joins before fill clears the lists, which deletes both items.
    Joins.emplace_back(d->text(), m->text());
    fill();
}

void TLinkFieldsForm::Delete()
{
    const int i = JoinedList->currentRow();
    // Row i of JoinedList is Joins[i], because fill adds them in that order; the row is -1 when
    // there is no current item.
    if (i < 0 || i >= int(Joins.size())) return;
    Joins.erase(Joins.begin() + i);
    fill();
}

void TLinkFieldsForm::Clear()
{
    Joins.clear();
    fill();
}

TPropertyAttributes TFieldLinkProperty::GetAttributes() { return {paDialog, paRevertable}; }

void TFieldLinkProperty::Edit()
{
    TDataSet* detail = DataSet();
    TDataSet* master = MasterDataSet();
    const bool indexBased = IndexBased();
    std::vector<TFieldLinkIndexDef> indexes;
    if (indexBased) indexes = IndexDefs();
    // The indexes are passed by copy, as they are searched again below; a missing data set gives
    // an empty field list.
    TLinkFieldsForm form(indexBased, indexes, detail ? detail->FieldNames() : QStringList(),
                         master ? master->FieldNames() : QStringList());
    // The link as it stands: master fields paired in order with the detail
    // fields (the index's, or IndexFieldNames).
    const QStringList masters = splitFields(MasterFields());
    QStringList details;
    const QString indexName = indexBased ? IndexName() : QString();
    if (indexBased) {
        for (const TFieldLinkIndexDef& d : indexes)
            if (d.Name == indexName) details = splitFields(d.Fields);
    } else {
        details = splitFields(IndexFieldNames());
    }
    std::vector<std::pair<QString, QString>> joins;
    // Stops at the shorter list: masters A;B against details X;Y;Z give X -> A and Y -> B, and
    // leave Z unpaired.
    for (qsizetype i = 0; i < qMin(masters.size(), details.size()); ++i) joins.emplace_back(details[i], masters[i]);
    form.Initialize(indexName, joins);
    // Anything but OK leaves the properties as they were.
    if (ShowModalForm(&form) != mrOk) return;
    QStringList newMasters, newDetails;
    for (const auto& j : form.Joins) {
        newDetails << j.first;
        newMasters << j.second;
    }
    // With an index the detail side is stored as the index name alone; newDetails is used only
    // without one.
    if (indexBased) SetIndexName(form.IndexName());
    else SetIndexFieldNames(newDetails.join(u';'));
    SetMasterFields(newMasters.join(u';'));
    if (Designer()) Designer()->Modified();
}
