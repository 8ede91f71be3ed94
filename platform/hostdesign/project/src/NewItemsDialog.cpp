// The host's New Items dialog (NewItemsDialog.h).
#include "hostdesign/NewItemsDialog.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kNewItemsCategoryRole = Qt::UserRole;
// The prefix of a gallery wizard's entry in the browser's list.
const QString kWizardEntry = QStringLiteral("wizard:");

// The gallery category of a wizard: its own (IOTARepositoryWizard80), else
// its page.
QString wizardCategory(const IPtr<IOTARepositoryWizard>& Wizard)
{
    if (const auto w80 = Supports<IOTARepositoryWizard80>(Wizard))
        if (const QString c = w80->GetGalleryCategory(); !c.isEmpty()) return c;
    return Wizard->GetPage();
}

// The gallery wizards of the category, in the order registered.
QList<IPtr<IOTARepositoryWizard>> categoryWizards(const QString& CategoryId)
{
    QList<IPtr<IOTARepositoryWizard>> list;
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards())
        if (wizardCategory(w).compare(CategoryId, Qt::CaseInsensitive) == 0) list << w;
    return list;
}

// The personality a wizard is for (IOTARepositoryWizard80); empty when it
// names none.
QString wizardPersonality(const IPtr<IOTARepositoryWizard>& Wizard)
{
    const auto w80 = Supports<IOTARepositoryWizard80>(Wizard);
    return w80 ? w80->GetPersonality() : QString();
}

// Whether another gallery wizard of the wizard's category has its id (the
// same wizard registered once per personality in one category).
bool idShared(const IPtr<IOTARepositoryWizard>& Wizard)
{
    const QString id = Wizard->GetIDString();
    for (const IPtr<IOTARepositoryWizard>& w : categoryWizards(wizardCategory(Wizard)))
        if (w.get() != Wizard.get() && w->GetIDString() == id) return true;
    return false;
}

// A wizard's entry in the browser's list: "wizard:" and its id, and where
// another wizard of its category has that id, "@" and its personality; its caption names
// the personality then too ("Skyhold Package (Corvane)").
QString wizardEntryKey(const IPtr<IOTARepositoryWizard>& Wizard)
{
    const QString personality = wizardPersonality(Wizard);
    QString key = kWizardEntry + Wizard->GetIDString();
    if (!personality.isEmpty() && idShared(Wizard)) key += u'@' + personality;
    return key;
}

QString wizardCaption(const IPtr<IOTARepositoryWizard>& Wizard)
{
    const QString personality = wizardPersonality(Wizard);
    if (personality.isEmpty() || !idShared(Wizard)) return Wizard->GetName();
    return QStringLiteral("%1 (%2)").arg(Wizard->GetName(), personality.section(u'.', 0, 0));
}

// Runs a gallery wizard as the gallery runs its items.
class TWizardGalleryItem : public TGalleryItem {
public:
    explicit TWizardGalleryItem(IPtr<IOTARepositoryWizard> Wizard) : wizard_(std::move(Wizard)) {}
    void Execute() override { wizard_->Execute(); }

private:
    IPtr<IOTARepositoryWizard> wizard_;
};

// Whether the category or one below it lists a visible item or wizard.
bool categoryOffersItems(const IPtr<IOTAGalleryCategory>& Category, const QList<IPtr<IOTAGalleryCategory>>& All)
{
    if (!VisibleNewItems(Category->GetIDString()).isEmpty() || !categoryWizards(Category->GetIDString()).isEmpty())
        return true;
    for (const auto& c : All)
        if (c->GetParent() && c->GetParent()->GetIDString() == Category->GetIDString() && categoryOffersItems(c, All))
            return true;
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
        browse(Current ? Current->data(0, kNewItemsCategoryRole).toString() : QString());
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
    const QList<IPtr<IOTAGalleryCategory>> categories = GalleryCategoryManager()->GetCategories();
    addCategoryNodes(nullptr, CategoryTree, {}, categories);
    // Wizards of a category the gallery does not know: a category of their
    // own, named after the id's last part.
    QStringList known;
    for (const auto& c : categories) known << c->GetIDString().toLower();
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        const QString id = wizardCategory(w);
        if (id.isEmpty() || known.contains(id.toLower())) continue;
        known << id.toLower();
        auto* node = new QTreeWidgetItem(CategoryTree);
        node->setText(0, id.section(QLatin1Char('.'), -1));
        node->setData(0, kNewItemsCategoryRole, id);
    }
    CategoryTree->expandAll();
    // The first category that lists items of its own is shown.
    for (const QString& id : CategoryIds())
        if (!VisibleNewItems(id).isEmpty() || !categoryWizards(id).isEmpty()) {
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
    const bool fromForm = !SelectedItemId().startsWith(kWizardEntry)
                          && dynamic_cast<TProjectFormTemplate*>(Browser->GetSelectedItem()) != nullptr;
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
            {
                const QSignalBlocker block(CategoryTree);
                CategoryTree->setCurrentItem(node);
            }
            browse(node->data(0, kNewItemsCategoryRole).toString());
            return true;
        }
    return false;
}

QString TNewItemsDialog::CategoryId() const { return Browser->CategoryId(); }

QString TNewItemsDialog::SelectedItemId() const { return Browser->SelectedItemId(); }

void TNewItemsDialog::browse(const QString& CategoryId)
{
    Browser->Browse(QString(), CategoryId);
    // The category's gallery wizards follow its items.
    {
        const QSignalBlocker block(Browser->ItemList);
        for (const IPtr<IOTARepositoryWizard>& w : categoryWizards(CategoryId)) {
            auto* entry = new QListWidgetItem(wizardCaption(w), Browser->ItemList);
            entry->setToolTip(w->GetComment());
            entry->setData(Qt::UserRole, wizardEntryKey(w));
        }
    }
    updateButtons();
}

std::unique_ptr<TGalleryItem> TNewItemsDialog::TakeItem(int& BrowseOption)
{
    BrowseOption = Browser->InheritOption->isChecked() ? gboInherit
                   : Browser->UseOption->isChecked()   ? gboUse
                                                       : gboCopy;
    const QString id = SelectedItemId();
    // The wizard of the category shown: another category may list a wizard
    // of the same id (the same wizard for another personality).
    if (id.startsWith(kWizardEntry))
        for (const IPtr<IOTARepositoryWizard>& w : categoryWizards(CategoryId()))
            if (wizardEntryKey(w) == id) return std::make_unique<TWizardGalleryItem>(w);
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
