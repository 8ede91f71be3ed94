// The host's gallery browser: the New items of one gallery category as a
// list (caption and description), with the three browse options of the
// New Items dialog (copy, inherit, use).  A wizard page embeds one with
// BrowseNewDialogEmbedded; the page hears of selections and double clicks,
// and takes the chosen item out of the browser to run it.
#pragma once

#include "hostdesign/Gallery.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <memory>

// The browse options: what the gallery does with the chosen entry.
enum TGalleryBrowseOption { gboInherit = 0, gboCopy = 1, gboUse = 2 };

class HOSTDESIGN_EXPORT TGalleryBrowseDlg : public QWidget {
public:
    explicit TGalleryBrowseDlg(QWidget* Parent = nullptr);
    ~TGalleryBrowseDlg() override;

    // Lists the items of the category that are visible for the active
    // project (VisibleNewItems) and selects the item ItemId when listed.
    void Browse(const QString& ItemId, const QString& CategoryId);
    QString CategoryId() const { return category_; }
    // The ids listed, in order.
    QStringList ItemIds() const;
    // Selects the entry of that id; false when it is not listed.
    bool SelectItem(const QString& ItemId);
    bool IsItemSelected() const;
    QString SelectedItemId() const;
    // The item object of the selected entry (made on first ask, owned by the
    // browser); null when nothing is selected.
    TGalleryItem* GetSelectedItem();
    // Hands the selected item to the caller and clears the selection; null
    // when nothing is selected.
    std::unique_ptr<TGalleryItem> ExtractItemAndClear();
    void EnableGalleryList(bool Enabled);
    // A double click on an entry (it is selected first), as the user does it.
    void DoubleClickItem(const QString& ItemId);

    // Told after the selection changed and after a double click.
    std::function<void()> OnItemSelected;
    std::function<void()> OnItemDblClick;

    QListWidget* ItemList = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QRadioButton* CopyOption = nullptr;
    QRadioButton* InheritOption = nullptr;
    QRadioButton* UseOption = nullptr;

private:
    QString category_;
    QString itemOf_; // the id the item object was made for
    std::unique_ptr<TGalleryItem> item_;
};

// Embeds a browser of the category in Parent (filling it) with ItemId
// selected; Parent owns it.
HOSTDESIGN_EXPORT TGalleryBrowseDlg* BrowseNewDialogEmbedded(QWidget* Parent, const QString& ItemId,
                                                             const QString& CategoryId);

// Runs an item the gallery browser handed out with the chosen browse
// option.  New items make what they make whatever the option.
HOSTDESIGN_EXPORT void DoSelect(TGalleryItem* Item, int BrowseOption);
