// The host's gallery browser.
#include "hostdesign/GalleryBrowser.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Shows a category's registered items in a list, with the current one's description below and
// copy, inherit and use choices. Browse fills the list and must run before there is anything to
// select. Clicks and SelectItem both reach the host through the list's selection signal, which
// refreshes the description and then calls OnItemSelected. GetSelectedItem creates the chosen item
// on first request and keeps it until another id is asked for, a new Browse, or a handover by
// ExtractItemAndClear.
TGalleryBrowseDlg::TGalleryBrowseDlg(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("GalleryBrowser"));
    ItemList = new QListWidget(this);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    DescriptionLabel = new QLabel(this);
    DescriptionLabel->setWordWrap(true);
    CopyOption = new QRadioButton(QStringLiteral("&Copy"), this);
    InheritOption = new QRadioButton(QStringLiteral("&Inherit"), this);
    UseOption = new QRadioButton(QStringLiteral("&Use"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {CopyOption, InheritOption, UseOption}) group->addButton(b);
    CopyOption->setChecked(true);
    auto* options = new QHBoxLayout;
    options->addWidget(CopyOption);
    options->addWidget(InheritOption);
    options->addWidget(UseOption);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ItemList, 1);
    layout->addWidget(DescriptionLabel);
    layout->addLayout(options);
    connect(ItemList, &QListWidget::itemSelectionChanged, this, [this] {
        QListWidgetItem* current = ItemList->currentItem();
        DescriptionLabel->setText(current ? current->toolTip() : QString());
        if (OnItemSelected) OnItemSelected();
    });
    connect(ItemList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (OnItemDblClick) OnItemDblClick();
    });
}

TGalleryBrowseDlg::~TGalleryBrowseDlg() = default;

void TGalleryBrowseDlg::Browse(const QString& ItemId, const QString& CategoryId)
{
    category_ = CategoryId;
    item_.reset();
    itemOf_.clear();
    // Stays in force to the end of the method, so neither refilling nor the signal SelectItem
    // emits reaches OnItemSelected. The handler's label update is suppressed too, which is why the
    // last line sets the description itself.
    const QSignalBlocker block(ItemList);
    ItemList->clear();
    const QList<TNewItemInfo> infos = RegisteredNewItems();
    for (const QString& id : VisibleNewItems(CategoryId)) {
        // The id serves as the caption until a registered entry matches, so an id without one
        // still shows up under its own name.
        auto* entry = new QListWidgetItem(id, ItemList);
        for (const TNewItemInfo& i : infos)
            if (i.id == id) {
                entry->setText(i.caption);
                entry->setToolTip(i.description);
            }
        entry->setData(Qt::UserRole, id);
    }
    ItemList->setCurrentRow(-1);
    if (!ItemId.isEmpty()) SelectItem(ItemId);
    DescriptionLabel->setText(ItemList->currentItem() ? ItemList->currentItem()->toolTip() : QString());
}

QStringList TGalleryBrowseDlg::ItemIds() const
{
    QStringList r;
    for (int i = 0; i < ItemList->count(); ++i) r << ItemList->item(i)->data(Qt::UserRole).toString();
    return r;
}

bool TGalleryBrowseDlg::SelectItem(const QString& ItemId)
{
    for (int i = 0; i < ItemList->count(); ++i)
        if (ItemList->item(i)->data(Qt::UserRole).toString().compare(ItemId, Qt::CaseInsensitive) == 0) {
            {
                // Silences the list's own signal so that the emit below is the one notification,
                // sent even when the row was already selected. The inner scope ends the block
                // first; if the caller holds its own blocker, as Browse does, the emit stays
                // silent.
                const QSignalBlocker block(ItemList);
                ItemList->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            }
            emit ItemList->itemSelectionChanged();
            return true;
        }
    return false;
}

bool TGalleryBrowseDlg::IsItemSelected() const
{
    // Qt tracks the current item and the selection separately, so a current row alone does not
    // count.
    return ItemList->currentItem() && ItemList->currentItem()->isSelected();
}

QString TGalleryBrowseDlg::SelectedItemId() const
{
    return IsItemSelected() ? ItemList->currentItem()->data(Qt::UserRole).toString() : QString();
}

TGalleryItem* TGalleryBrowseDlg::GetSelectedItem()
{
    const QString id = SelectedItemId();
    if (id.isEmpty()) return nullptr;
    // An empty item_ is tried again even for the same id, so a creation that gave nothing is not
    // remembered.
    if (!item_ || itemOf_ != id) {
        item_ = CreateNewItem(id);
        itemOf_ = id;
    }
    return item_.get();
}

std::unique_ptr<TGalleryItem> TGalleryBrowseDlg::ExtractItemAndClear()
{
    // Creates the item if nobody has asked for it yet; after the move the caller is its sole
    // owner.
    if (!GetSelectedItem()) return {};
    std::unique_ptr<TGalleryItem> r = std::move(item_);
    itemOf_.clear();
    const QSignalBlocker block(ItemList);
    ItemList->clearSelection();
    ItemList->setCurrentRow(-1);
    return r;
}

void TGalleryBrowseDlg::EnableGalleryList(bool Enabled) { ItemList->setEnabled(Enabled); }

void TGalleryBrowseDlg::DoubleClickItem(const QString& ItemId)
{
    // SelectItem runs first, so OnItemSelected is called before OnItemDblClick, as with a real
    // double click.
    if (!ItemList->isEnabled() || !SelectItem(ItemId)) return;
    emit ItemList->itemDoubleClicked(ItemList->currentItem());
}

TGalleryBrowseDlg* BrowseNewDialogEmbedded(QWidget* Parent, const QString& ItemId, const QString& CategoryId)
{
    auto* browser = new TGalleryBrowseDlg(Parent);
    if (Parent) {
        // An existing layout of the parent is reused, since a widget can have only one. Without a
        // parent the caller owns the returned browser.
        auto* layout = Parent->layout() ? Parent->layout() : new QVBoxLayout(Parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    browser->Browse(ItemId, CategoryId);
    return browser;
}

void DoSelect(TGalleryItem* Item, int)
{
    if (Item) Item->Execute();
}
