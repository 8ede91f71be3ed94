// The incremental-search pop-up.
#include "hostdesign/SeekwiseSearch.h"

#include "hostdesign/OptionsDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Runs a modal pop-up that narrows a list of items while the user types. The manager fills items_
// in the constructor, Refresh filters them into shown_ and the list rows, and the buttons or an
// activated row set the modal result. Row i stands for shown_[i], which SelectedItems relies on,
// so both have to be rebuilt together. A small options page opens the environment options at its
// own path.
TBaseSeekwiseItem::~TBaseSeekwiseItem() = default;
TBaseSeekwiseManager::~TBaseSeekwiseManager() = default;

TSeekwiseEnvPage::TSeekwiseEnvPage(QString PagePath, QString Caption)
    : FPagePath(std::move(PagePath)), FCaption(std::move(Caption))
{}

TSeekwiseEnvPage::~TSeekwiseEnvPage() = default;

bool TSeekwiseEnvPage::Execute() { return EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, FPagePath); }

TPopupSearchForm::TPopupSearchForm(TBaseSeekwiseManager* Manager, QWidget* Parent) : QDialog(Parent), manager_(Manager)
{
    SearchEdit = new QLineEdit;
    ResultList = new QListWidget;
    ResultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BottomPanel = new QWidget;
    BottomLayout = new QHBoxLayout(BottomPanel);
    BottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomLayout->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    BottomLayout->addWidget(OKButton);
    BottomLayout->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SearchEdit);
    layout->addWidget(ResultList, 1);
    layout->addWidget(BottomPanel);
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ResultList, &QListWidget::itemActivated, this, [this] { done(mrOk); });
    // The manager fills the list once, before the first Refresh. An item added later gets a row
    // only at the next Refresh.
    if (manager_) manager_->FillItems(items_);
    Refresh();
}

TPopupSearchForm::~TPopupSearchForm() = default;

QList<SeekwiseItem> TPopupSearchForm::VisibleItems() const { return shown_; }

void TPopupSearchForm::AddItem(const SeekwiseItem& Item)
{
    // Empty items are dropped here, which lets Refresh dereference each one without a test.
    if (Item) items_.append(Item);
}

void TPopupSearchForm::Refresh()
{
    const QString text = SearchEdit->text().trimmed();
    shown_.clear();
    ResultList->clear();
    for (const SeekwiseItem& item : items_) {
        // Only the title is matched, without regard to case: "LIST" finds "Listener". Blank text
        // keeps every item.
        if (!text.isEmpty() && !item->GetTitle().contains(text, Qt::CaseInsensitive)) continue;
        shown_.append(item);
        auto* row = new QListWidgetItem(item->GetTitle() + QLatin1Char('\n') + item->GetDescription());
        ResultList->addItem(row);
    }
}

void TPopupSearchForm::SelectItem(int Index)
{
    // Cleared before the range check, so an index outside the rows leaves nothing selected.
    ResultList->clearSelection();
    if (Index < 0 || Index >= ResultList->count()) return;
    ResultList->setCurrentRow(Index);
    ResultList->item(Index)->setSelected(true);
}

QList<SeekwiseItem> TPopupSearchForm::SelectedItems() const
{
    QList<SeekwiseItem> r;
    // Walks the rows from the top, so the result is in list order, not in the order of clicking.
    for (int i = 0; i < ResultList->count() && i < shown_.size(); ++i)
        if (ResultList->item(i)->isSelected()) r.append(shown_[i]);
    return r;
}

// A changed text reaches Refresh through the textChanged connection.
void TPopupSearchForm::SetSearchText(const QString& Text) { SearchEdit->setText(Text); }

TModalResult TPopupSearchForm::Execute(int HelpContext) { return ShowModalForm(this, HelpContext); }
