#include "loom/DBGrids.h"

#include <QHBoxLayout>
#include <QHeaderView>

TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    beginResetModel();
    dataSet_ = dataSet;
    endResetModel();
}

void TDataSetModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !dataSet_ || !dataSet_->Active() ? 0 : dataSet_->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !dataSet_ || !dataSet_->Active() ? 0 : dataSet_->FieldCount();
}

bool TDataSetModel::isBoolean(int field) const
{
    return dataSet_->Fields(field)->DataType() == ftBoolean;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Variant v = dataSet_->ValueAt(index.row(), index.column());
    if (isBoolean(index.column())) {
        if (role == Qt::CheckStateRole)
            return v.isNull() ? Qt::PartiallyChecked : v.toBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (v.isNull() || v.isEmpty())
        return QString();
    QString text = v.toString();
    if (text.size() > kMaxCellText)
        text = text.left(kMaxCellText) + QStringLiteral("…");
    return text;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? QVariant(dataSet_->Fields(section)->FieldName()) : QVariant();
    return ShowRecordNumbers ? QVariant(section + 1) : QVariant(QString());
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < columnCount() && isBoolean(index.column()) && OnToggle)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !OnToggle || !isBoolean(index.column()))
        return false;
    const bool on = value.toInt() == Qt::Checked;
    const bool took = OnToggle(index.row(), index.column(), on);
    // Show what the data set holds now, whatever the answer.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return took;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataSet_ && dataSet_->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int before = dataSet_->RecordCount();
    // Fetch first, then tell the view what came.  A source that fails (a
    // connection lost) keeps the rows held so far; nothing may escape into
    // the view's event handling.
    int added = 0;
    try {
        added = dataSet_->FetchMore();
    } catch (...) {
        added = dataSet_->RecordCount() - before;
    }
    if (added > 0) {
        beginInsertRows({}, before, before + added - 1);
        endInsertRows();
    }
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(this)
{
    setModel(&model_);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick)
            OnTitleClick(section);
    });
}

TDBGrid::~TDBGrid()
{
    setModel(nullptr);
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* texts[] = {"|<", "<", ">", ">|", "↻"};
    const char* names[] = {"First", "Prior", "Next", "Last", "Refresh"};
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(texts[b]));
        button->setObjectName(QString::fromLatin1(names[b]));
        button->setToolTip(QString::fromLatin1(names[b]));
        connect(button, &QToolButton::clicked, this, [this, b] { BtnClick(TNavigateBtn(b)); });
        layout->addWidget(button);
        buttons_[b] = button;
    }
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSet(TDataSet* dataSet)
{
    dataSet_ = dataSet;
    UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    if (dataSet_ && dataSet_->Active()) {
        switch (button) {
        case nbFirst:
            dataSet_->First();
            break;
        case nbPrior:
            dataSet_->Prior();
            break;
        case nbNext:
            dataSet_->Next();
            break;
        case nbLast:
            dataSet_->Last();
            break;
        case nbRefresh:
            break;
        }
    }
    UpdateButtons();
    if (OnClick)
        OnClick(button);
}

void TDBNavigator::UpdateButtons()
{
    const bool active = dataSet_ && dataSet_->Active();
    const bool atStart = !active || dataSet_->IsEmpty() || dataSet_->RecNo() <= 1;
    const bool atEnd = !active || dataSet_->IsEmpty()
                       || (dataSet_->RecNo() >= dataSet_->RecordCount() && !dataSet_->CanFetchMore());
    buttons_[nbFirst]->setEnabled(!atStart);
    buttons_[nbPrior]->setEnabled(!atStart);
    buttons_[nbNext]->setEnabled(!atEnd);
    buttons_[nbLast]->setEnabled(!atEnd);
    buttons_[nbRefresh]->setEnabled(active);
}
