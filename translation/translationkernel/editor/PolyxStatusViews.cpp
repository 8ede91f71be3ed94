// The project status and explorer views: rows from the children of a
// workspace tree node, sums written back into the node, sorting and the
// status bar.
#include "translationkernel/PolyxStatusViews.h"

#include "translationkernel/PolyxWaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Lists the children of a workspace tree node with their translation counts. LoadListView asks the
// derived view's rowTexts for each row, stores the child's address in it for navigate, sorts, and
// writes the summed counts back into the node and the status bar. A negative count means unknown
// and is shown as this text. Rows and FNode hold plain pointers into the workspace tree, so the
// view must be cleared or reloaded before those nodes are deleted. The two views at the end supply
// their columns, texts and sort direction.
const QString kUnknownText = QStringLiteral("<unknown>");

// Unknown becomes -1 and so sorts below a real 0; text that cannot be read as a number gives 0.
double sortValue(const QString& text)
{
    if (text == kUnknownText) return -1;
    return text.toDouble();
}

} // namespace

// The record's address is kept as an integer in the item's user data. An item without such data
// yields null, so callers have to test the result.
PNodeInfo PolyxNodeInfo(const QTreeWidgetItem* item)
{
    if (!item) return nullptr;
    return reinterpret_cast<PNodeInfo>(item->data(0, Qt::UserRole).value<quintptr>());
}

QString PolyxCountText(qint64 count) { return count < 0 ? kUnknownText : QString::number(count); }

// With nothing to translate the result is 100 percent, which also avoids dividing by zero. 30
// translated and 10 untranslated give 30 * 100 / 40 = 75.
QString PolyxDoneText(qint64 translated, qint64 untranslated)
{
    if (translated < 0 || untranslated < 0) return kUnknownText;
    const qint64 total = translated + untranslated;
    return FloatToPercentString(total == 0 ? 100.0 : double(translated) * 100.0 / double(total));
}

// Builds the widgets but loads no rows: rowTexts and the other overrides of a derived view cannot
// be reached until its own construction begins.
TPolyxNodeListView::TPolyxNodeListView(const QStringList& columns, QWidget* parent)
    : QWidget(parent), FColumnCount(int(columns.size()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbRefresh = ToolBar1->addAction(QStringLiteral("Refresh"), this, [this] { tbRefreshClick(); });
    tbRefresh->setObjectName(QStringLiteral("tbRefresh"));
    tbRefresh->setToolTip(QStringLiteral("Refresh with tree view"));
    TextLabels = new QAction(QStringLiteral("Text &Labels"), this);
    TextLabels->setCheckable(true);
    connect(TextLabels, &QAction::toggled, this, [this](bool on) { TextLabelsItemClick(on); });
    ToolBar1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ToolBar1->addAction(TextLabels);
    // The action is on the bar so that it appears in the right-click menu; its button there is
    // hidden.
    if (QWidget* w = ToolBar1->widgetForAction(TextLabels)) w->setVisible(false);
    ToolBar1->hide();
    layout->addWidget(ToolBar1);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels(columns);
    ListView1->header()->setSectionsClickable(true);
    for (int c = 0; c < FColumnCount; ++c) ListView1->setColumnWidth(c, 50);
    // The tree's own sorting is not used, because it would compare the counts as text; header
    // clicks go to ProcessSort instead.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ProcessSort(c, true); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { navigate(row); });
    ListView1->installEventFilter(this);
    layout->addWidget(ListView1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    for (QLabel*& panel : StatusPanels) {
        panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel);
    }
    layout->addWidget(StatusBar1);
    // A global panel, if there is one, replaces the parent passed in.
    if (QWidget* panel = GlobalParentPanel()) {
        setParent(panel);
        if (GlobalConfigureChildForm) GlobalConfigureChildForm(this, false);
    }
    hide();
}

void TPolyxNodeListView::ChangeSize()
{
    if (QWidget* panel = parentWidget()) resize(panel->size());
}

// Forgetting the node as well makes the next load of the same node refill the list instead of
// taking the early return.
void TPolyxNodeListView::ClearListView()
{
    ListView1->clear();
    FNode = nullptr;
}

void TPolyxNodeListView::LoadListView(QTreeWidgetItem* fromNode, bool forceLoad)
{
    if (!fromNode) return;
    PNodeInfo nodeInfo = PolyxNodeInfo(fromNode);
    // The node already on show is not rebuilt unless the caller forces it or its record is marked
    // as modified.
    if (!forceLoad && !(nodeInfo && nodeInfo->Modified) && fromNode == FNode) return;
    FNode = fromNode;
    std::unique_ptr<TWaitCursor> hourglass;
    if (FIsExplorer) {
        hourglass = std::make_unique<TWaitCursor>();
        // The explorer alone resets the mark; the status view reads it and leaves it set.
        if (nodeInfo) nodeInfo->Modified = false;
    }
    ListView1->clear();
    for (int c = 0; c < FColumnCount; ++c) ListView1->setColumnWidth(c, 50);
    qint64 translated = 0, untranslated = 0;
    for (int i = 0; i < fromNode->childCount(); ++i) {
        QTreeWidgetItem* child = fromNode->child(i);
        PNodeInfo info = PolyxNodeInfo(child);
        auto* row = new QTreeWidgetItem(ListView1, rowTexts(child, info));
        row->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(child)));
        // Unknown counts are left out of the sums: children with 5, -1 and 7 add up to 12.
        if (info && info->XCount >= 0) translated += info->XCount;
        if (info && info->UnXCount >= 0) untranslated += info->UnXCount;
    }
    // Passing false applies the last column and direction to the new rows without reversing them.
    ProcessSort(FLastSortCol, false);
    for (int c = 0; c < FColumnCount; ++c) ListView1->resizeColumnToContents(c);
    if (ListView1->topLevelItemCount() > 0) ListView1->setCurrentItem(ListView1->topLevelItem(0));
    if (nodeInfo) {
        // The sums go into the node's own record, so its row shows them when the parent node is
        // next listed.
        nodeInfo->XCount = std::int32_t(translated);
        nodeInfo->UnXCount = std::int32_t(untranslated);
    }
    const qint64 total = translated + untranslated;
    const QStringList texts = {
        QStringLiteral("%1: %2").arg(QStringLiteral("Translated")).arg(translated),
        QStringLiteral("%1: %2").arg(QStringLiteral("Untranslated")).arg(untranslated),
        QStringLiteral("%1: %2").arg(QStringLiteral("Total")).arg(total),
        QStringLiteral("%1: ").arg(QStringLiteral("% Done")) + PolyxDoneText(translated, untranslated),
        QString(),
    };
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i]->setText(texts[i]);
        StatusPanels[i]->setFixedWidth(StatusPanels[i]->fontMetrics().horizontalAdvance(texts[i]) + PPI96(10));
    }
}

QStringList TPolyxNodeListView::StatusTexts() const
{
    QStringList texts;
    for (QLabel* panel : StatusPanels) texts << panel->text();
    return texts;
}

// A new column starts ascending; the same column is reversed only when flip is set. Out-of-range
// columns are ignored.
void TPolyxNodeListView::ProcessSort(int column, bool flip)
{
    if (column < 0 || column >= FColumnCount) return;
    // A reference to the view class's static value, so the changes below outlast this call and
    // apply to its other instances.
    int& dir = direction();
    if (column != FLastSortCol) {
        FLastSortCol = column;
        dir = 1;
    } else if (flip) {
        dir = -dir;
    }
    const bool text = isTextColumn(column);
    const bool percent = column == FColumnCount - 1;
    // Taking the rows out passes their ownership to this vector until they are added back below,
    // so nothing in between may return early.
    std::vector<QTreeWidgetItem*> rows;
    while (ListView1->topLevelItemCount() > 0) rows.push_back(ListView1->takeTopLevelItem(0));
    const int sign = dir;
    // Rows that compare equal keep their previous order, so sorting by one column and then another
    // leaves the first as a secondary order.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const QString ta = a->text(column), tb = b->text(column);
        long long result;
        if (text) result = ta.compare(tb, Qt::CaseSensitive);
        else if (percent) result = static_cast<long long>((sortValue(ta) - sortValue(tb)) * 100);
        else result = static_cast<long long>(sortValue(ta)) - static_cast<long long>(sortValue(tb));
        return result * sign < 0;
    });
    for (QTreeWidgetItem* row : rows) ListView1->addTopLevelItem(row);
}

void TPolyxNodeListView::tbRefreshClick()
{
    LoadListView(FNode, true);
    const int dir = direction();
    // Setting the column first keeps ProcessSort from seeing a change of column and resetting the
    // direction to ascending.
    FLastSortCol = 0;
    ProcessSort(0, false);
    direction() = dir;
}

void TPolyxNodeListView::TextLabelsItemClick(bool on)
{
    if (on) {
        FButtonHeightHold = ToolBar1->iconSize().height();
        ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    for (QAction* a : ToolBar1->actions())
        if (a != TextLabels) a->setToolTip(on ? QString() : a->text());
}

// Hands the handler the tree node stored in the row, not the row itself.
void TPolyxNodeListView::navigate(QTreeWidgetItem* row)
{
    if (!row || !OnSelectNode) return;
    OnSelectNode(reinterpret_cast<QTreeWidgetItem*>(row->data(0, Qt::UserRole).value<quintptr>()));
}

bool TPolyxNodeListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that produce no text, such as the arrows, stay with the list; the derived view
        // decides about the rest.
        if (!key->text().isEmpty() && navigateOnKey(key->key())) {
            navigate(ListView1->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the two views ----------------------------------------------------------------

TfrmPolyxProjectStatus::TfrmPolyxProjectStatus(QWidget* parent)
    : TPolyxNodeListView({QStringLiteral("File Type"), QStringLiteral("Translated"), QStringLiteral("Untranslated"),
                          QStringLiteral("Total"), QStringLiteral("% Done")},
                         parent)
{
    setObjectName(QStringLiteral("frmPolyxProjectStatus"));
}

// Static, so the direction is shared by the instances of this class and kept apart from the
// explorer's.
int& TfrmPolyxProjectStatus::direction() const
{
    static int dir = 1;
    return dir;
}

namespace {

// Fills the last four columns of both views. A child without a record counts as 0 and 0, hence 100
// percent done. One unknown count makes total and percentage unknown too: 3 and -1 give "3"
// followed by three unknown texts.
QStringList countTexts(PNodeInfo info)
{
    const qint64 x = info ? info->XCount : 0, u = info ? info->UnXCount : 0;
    const qint64 total = (x < 0 || u < 0) ? -1 : x + u;
    return {PolyxCountText(x), PolyxCountText(u), PolyxCountText(total), PolyxDoneText(x, u)};
}

} // namespace

QStringList TfrmPolyxProjectStatus::rowTexts(QTreeWidgetItem* child, PNodeInfo info) const
{
    return QStringList{child->text(0)} + countTexts(info);
}

TfrmPolyxExplorer::TfrmPolyxExplorer(QWidget* parent)
    : TPolyxNodeListView({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Translated"),
                          QStringLiteral("Untranslated"), QStringLiteral("Total"), QStringLiteral("% Done")},
                         parent)
{
    setObjectName(QStringLiteral("frmPolyxExplorer"));
    // Turns on the wait cursor and the reset of the modified mark in LoadListView.
    FIsExplorer = true;
}

int& TfrmPolyxExplorer::direction() const
{
    static int dir = 1;
    return dir;
}

bool TfrmPolyxExplorer::navigateOnKey(int key) const { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QStringList TfrmPolyxExplorer::rowTexts(QTreeWidgetItem* child, PNodeInfo info) const
{
    const QString path = info ? info->Path : QString();
    // completeBaseName drops the folder and the last suffix, so "/work/app.main.txt" is listed as
    // "app.main".
    return QStringList{QFileInfo(path).completeBaseName(), FormatFilePath(path, false)} + countTexts(info);
}
