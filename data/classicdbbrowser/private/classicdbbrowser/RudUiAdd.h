// The data-dictionary add-on of the main window: the "Dictionary" menu and
// its dialogs (select, register, unregister, new, delete), importing an
// exchange file, and keeping the aliases tree and the dictionary tree on
// the same object when the user switches between them ("Sync Pages").
// The unit registers the package's add-ons in their order.
#pragma once

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDr.h"
#include "classicdbbrowser/Export.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace RudUiAdd {

using DbExplIF::TExploreObject;

// "%s a Dictionary": "(None)" (when allowed) and the registered names.
class CLASSICDBBROWSER_EXPORT TSelectRepositoryForm : public QDialog {
public:
    TSelectRepositoryForm(const QString& verb, bool allowNone, const QString& current, QWidget* parent = nullptr);
    QComboBox* DRList() const { return list_; }
    // The chosen name; empty for "(None)".
    QString Chosen() const;

private:
    QComboBox* list_;
    bool allowNone_;
};

// "%s Dictionary": a new one ("Create a new", the table typed) or an
// existing one ("Register an existing", the table chosen from the
// database's tables).
class CLASSICDBBROWSER_EXPORT TNewRepositoryForm : public QDialog {
public:
    TNewRepositoryForm(bool create, QWidget* parent = nullptr);
    ExplDr::DRInfo Info() const;
    QPushButton* OkButton() const { return ok_; }
    // Fills the table list from the selected database.
    void DropDownTables();

private:
    void enableOk();
    bool create_;
    QLineEdit* name_;
    QComboBox* databases_;
    QLineEdit* tableEdit_;
    QComboBox* tableBox_;
    QLineEdit* description_;
    QPushButton* ok_;
};

// The dictionary object of the window's root, or none.
CLASSICDBBROWSER_EXPORT ExplDr::TRepository* Repository(DbExplFm::TDbExplorerForm* form);
// Whether the definition file defines a dictionary ("RuDDR" of "Version").
CLASSICDBBROWSER_EXPORT bool DictionaryDefined();
// Sets the add-on up on a new window.
CLASSICDBBROWSER_EXPORT void SetUp(DbExplFm::TDbExplorerForm* form);
// The Dictionary menu as it opens.
CLASSICDBBROWSER_EXPORT void DictionaryMenuPopup(DbExplFm::TDbExplorerForm* form);
// The page synchronisation between the aliases and the dictionary trees.
CLASSICDBBROWSER_EXPORT void TreeChange(DbExplFm::TDbExplorerForm* form, TExploreObject* left);

CLASSICDBBROWSER_EXPORT TExploreObject* FindBestDb(TExploreObject* object, const QString& name);
CLASSICDBBROWSER_EXPORT TExploreObject* FindBestClassEO(TExploreObject* object, const QStringList& classes,
                                                        const QString& name);
CLASSICDBBROWSER_EXPORT TExploreObject*
FindBestCategoryEO(TExploreObject* object, const QList<DbExplIF::TECategory>& categories, const QString& name);

CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace RudUiAdd
