// The host's New Items dialog (File > New): the gallery's categories as a
// tree, the visible items of the chosen category in the gallery browser
// (GalleryBrowser.h), then the gallery wizards of that category
// (kx::galleryWizards: their gallery category, else their page; a category
// the gallery does not know is a category of its own; a wizard registered
// in one category once per personality under one id is listed once per
// personality, its entry "wizard:<id>@<personality>"), with the copy,
// inherit and use options (offered for items that make a form from a
// project's form), OK and Cancel.  OK (or a
// double click on an item) runs the chosen item as the gallery runs its
// items (DoSelect).
//
//     kx::runNewItemsDialog();   // modal through the dialog service; true when an item ran
#pragma once

#include "hostdesign/GalleryBrowser.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

class HOSTDESIGN_EXPORT TNewItemsDialog : public QDialog {
public:
    explicit TNewItemsDialog(QWidget* Parent = nullptr);
    ~TNewItemsDialog() override;

    // The categories listed (those with a visible item, with their
    // parents), in tree order, by id.
    QStringList CategoryIds() const;
    // Shows the items of the category; false when it is not listed.
    bool SelectCategory(const QString& CategoryId);
    // The category shown and the item selected (empty when none).
    QString CategoryId() const;
    QString SelectedItemId() const;
    // Takes the chosen item out with its browse option; null when none is
    // chosen.
    std::unique_ptr<TGalleryItem> TakeItem(int& BrowseOption);

    QTreeWidget* CategoryTree = nullptr;
    TGalleryBrowseDlg* Browser = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void fill();
    void browse(const QString& CategoryId);
    void updateButtons();
};

namespace kx {
// Shows the dialog modally (ShowModalForm, so a script or a person answers
// it) with the first category that lists items shown; on OK runs the
// chosen item.  True when an item ran.  Raises what the item
// raises.
HOSTDESIGN_EXPORT bool runNewItemsDialog();
} // namespace kx
