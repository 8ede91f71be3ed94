// The host's incremental-search pop-up: a search box over a list of
// entries (title and description) that an entry manager fills, with OK and
// Cancel on a bottom panel that callers may add buttons to.
//
// The pop-up runs through the dialog service (ShowModalForm); tests pick
// entries in the scripted answer's onForm.
#pragma once

#include "loom/Dialogs.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QHBoxLayout;

// One entry of the pop-up.
struct INTASeekwiseItem : IInterface {
    KX_INTERFACE(INTASeekwiseItem, IInterface, "{9C3E5A17-4B2D-4F60-8A91-D7E2C6B0F385}");
    virtual QString GetTitle() = 0;
    virtual QString GetDescription() = 0;
};

using SeekwiseItem = IPtr<INTASeekwiseItem>;

// The entries' base: the first own virtual answers the entry's action
// object (none by default).
class HOSTDESIGN_EXPORT TBaseSeekwiseItem : public TInterfacedObject, public INTASeekwiseItem {
public:
    KX_INTERFACES(INTASeekwiseItem)
    ~TBaseSeekwiseItem() override;
    virtual IPtr<IInterface> GetAction() { return nullptr; }
};

// Fills the pop-up.  The first virtual names the category the entries are
// listed under; the second adds the entries.
class HOSTDESIGN_EXPORT TBaseSeekwiseManager {
public:
    virtual ~TBaseSeekwiseManager();
    virtual QString GetCategory() { return {}; }
    virtual void FillItems(QList<SeekwiseItem>& Items) = 0;
};

// An entry of the command search that opens a page of the environment
// options dialog: titled with the page's caption, described by its path.
class HOSTDESIGN_EXPORT TSeekwiseEnvPage : public TBaseSeekwiseItem {
public:
    TSeekwiseEnvPage(QString PagePath, QString Caption);
    ~TSeekwiseEnvPage() override;
    QString GetTitle() override { return FCaption; }
    QString GetDescription() override { return FPagePath; }
    QString PagePath() const { return FPagePath; }
    // Opens the environment options dialog at the page; true when it
    // closed with OK.
    bool Execute();

private:
    QString FPagePath, FCaption;
};

// The category of the command search's option-page entries.
inline const QString sPreferences = QStringLiteral("Preferences");

// What a provider handed to the command-search service
// (IOTACommandSearchServices::AddOptionPages) answers: the manager that
// fills the search pop-up with its entries.
struct INTASeekwiseProvider : IInterface {
    KX_INTERFACE(INTASeekwiseProvider, IInterface, "{4E8B2A61-D3C9-47F0-9A15-6B7C0E2D8F34}");
    virtual TBaseSeekwiseManager* SeekwiseManager() = 0;
};

class HOSTDESIGN_EXPORT TPopupSearchForm : public QDialog {
public:
    // The entries come from the manager now; the manager must outlive the
    // form.
    explicit TPopupSearchForm(TBaseSeekwiseManager* Manager, QWidget* Parent = nullptr);
    ~TPopupSearchForm() override;

    TBaseSeekwiseManager* Manager() const { return manager_; }
    // Every entry, and those the search text lets through in list order.
    const QList<SeekwiseItem>& Items() const { return items_; }
    QList<SeekwiseItem> VisibleItems() const;
    void AddItem(const SeekwiseItem& Item);
    // Shows the entries again under the current search text.
    void Refresh();
    // Selects the visible entry at that index (only it).
    void SelectItem(int Index);
    // The entries chosen.
    QList<SeekwiseItem> SelectedItems() const;
    void SetSearchText(const QString& Text);
    // Shows the pop-up modally.
    TModalResult Execute(int HelpContext = 0);

    QLineEdit* SearchEdit = nullptr;
    QListWidget* ResultList = nullptr;
    QWidget* BottomPanel = nullptr;
    QHBoxLayout* BottomLayout = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    TBaseSeekwiseManager* manager_;
    QList<SeekwiseItem> items_;
    QList<SeekwiseItem> shown_;
};
