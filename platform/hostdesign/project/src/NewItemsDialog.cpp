// The host's New Items dialog (NewItemsDialog.h).
#include "hostdesign/NewItemsDialog.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kNewItemsCategoryRole = Qt::UserRole;

// Whether the category or one below it lists a visible item.
bool categoryOffersItems(const IPtr<IOTAGalleryCategory>& Category, const QList<IPtr<IOTAGalleryCategory>>& All)
{
    if (!VisibleNewItems(Category->GetIDString()).isEmpty()) return true;
    for (const auto& c : All)
        if (c->GetParent() && c->GetParent()->GetIDString() == Category->GetIDString() && categoryOffersItems(c, All)) return true;
    return false;
}

void addCategoryNodes(QTreeWidgetItem* Under, QTreeWidget* Tree, const IPtr<IOTAGalleryCategory>& Parent,
                      const QList<IPtr<IOTAGalleryCategory>>& All)
{
    for (const auto& c : All) {
        const IPtr<IOTAGalleryCategory> p = c->GetParent();
        const bool child = Parent ? (p && p->GetIDString() == Parent->GetIDString()) : !p;
        if (!child || !categoryOffersItems(c, All)) continue;
        auto* node = Under ? new QTreeWidgetItem(Under) : new QTreeWidgetItem(Tree);
        node->setText(0, c->GetDisplayName());
        node->setData(0, kNewItemsCategoryRole, c->GetIDString());
        addCategoryNodes(node, Tree, c, All);
    }
}

void collectCategoryIds(QTreeWidgetItem* Node, QStringList& Ids)
{
    Ids << Node->data(0, kNewItemsCategoryRole).toString();
    for (int i = 0; i < Node->childCount(); ++i) collectCategoryIds(Node->child(i), Ids);
}

QTreeWidgetItem* findCategoryNode(QTreeWidgetItem* Node, const QString& Id)
{
    if (Node->data(0, kNewItemsCategoryRole).toString().compare(Id, Qt::CaseInsensitive) == 0) return Node;
    for (int i = 0; i < Node->childCount(); ++i)
        if (QTreeWidgetItem* found = findCategoryNode(Node->child(i), Id)) return found;
    return nullptr;
}

} // namespace

TNewItemsDialog::TNewItemsDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("NewItemsDialog"));
    setWindowTitle(QStringLiteral("New Items"));
    CategoryTree = new QTreeWidget(this);
    CategoryTree->setObjectName(QStringLiteral("CategoryTree"));
    CategoryTree->setHeaderHidden(true);
    Browser = new TGalleryBrowseDlg(this);
    auto* buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* split = new QSplitter(this);
    split->addWidget(CategoryTree);
    split->addWidget(Browser);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);
    resize(720, 480);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (!SelectedItemId().isEmpty()) done(mrOk);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(CategoryTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Current) {
        Browser->Browse(QString(), Current ? Current->data(0, kNewItemsCategoryRole).toString() : QString());
        updateButtons();
    });
    Browser->OnItemSelected = [this] { updateButtons(); };
    Browser->OnItemDblClick = [this] {
        if (!SelectedItemId().isEmpty()) done(mrOk);
    };
    fill();
}

TNewItemsDialog::~TNewItemsDialog() = default;

void TNewItemsDialog::fill()
{
    const QSignalBlocker block(CategoryTree);
    CategoryTree->clear();
    addCategoryNodes(nullptr, CategoryTree, {}, GalleryCategoryManager()->GetCategories());
    CategoryTree->expandAll();
    // The first category that lists items of its own is shown.
    for (const QString& id : CategoryIds())
        if (!VisibleNewItems(id).isEmpty()) {
            SelectCategory(id);
            break;
        }
    updateButtons();
}

void TNewItemsDialog::updateButtons()
{
    OKButton->setEnabled(!SelectedItemId().isEmpty());
    // Copy, inherit and use apply to an item that makes a form from a
    // project's form; other items make what they make.
    const bool fromForm = dynamic_cast<TProjectFormTemplate*>(Browser->GetSelectedItem()) != nullptr;
    for (QRadioButton* b : {Browser->CopyOption, Browser->InheritOption, Browser->UseOption}) b->setEnabled(fromForm);
}

QStringList TNewItemsDialog::CategoryIds() const
{
    QStringList ids;
    for (int i = 0; i < CategoryTree->topLevelItemCount(); ++i) collectCategoryIds(CategoryTree->topLevelItem(i), ids);
    return ids;
}

bool TNewItemsDialog::SelectCategory(const QString& CategoryId)
{
    for (int i = 0; i < CategoryTree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* node = findCategoryNode(CategoryTree->topLevelItem(i), CategoryId)) {
            CategoryTree->setCurrentItem(node);
            Browser->Browse(QString(), node->data(0, kNewItemsCategoryRole).toString());
            updateButtons();
            return true;
        }
    return false;
}

QString TNewItemsDialog::CategoryId() const { return Browser->CategoryId(); }

QString TNewItemsDialog::SelectedItemId() const { return Browser->SelectedItemId(); }

std::unique_ptr<TGalleryItem> TNewItemsDialog::TakeItem(int& BrowseOption)
{
    BrowseOption = Browser->InheritOption->isChecked() ? gboInherit : Browser->UseOption->isChecked() ? gboUse
                                                                                                      : gboCopy;
    return Browser->ExtractItemAndClear();
}

namespace kx {

bool runNewItemsDialog()
{
    TNewItemsDialog dialog(QApplication::activeWindow());
    if (ShowModalForm(&dialog) != mrOk) return false;
    int option = gboCopy;
    const std::unique_ptr<TGalleryItem> item = dialog.TakeItem(option);
    if (!item) return false;
    DoSelect(item.get(), option);
    return true;
}

} // namespace kx
