// The dictionary's export dialog.
#include "classicdbbrowser/ExptFile.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using DbExplIF::TExploreObject;

namespace ExptFile {

namespace {

// Ties the wait cursor to a scope, so that it is taken off the override stack again even when the
// work inside throws.
struct TExportBusy {
    TExportBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TExportBusy() { QApplication::restoreOverrideCursor(); }
};

// The item data role under which a list entry carries its object as a void pointer. The single
// entry of the etAll list carries none.
constexpr int ObjectRole = Qt::UserRole + 1;
const QString kFilter = QStringLiteral("Kestrix Dictionary Exchange Files (*.kdx)|*.kdx|All Files|*.*");

// The dictionary's set of the object class (by class, else by name).
TExploreObject* setOf(ExplDr::TRepository* repository, const QString& objectClass)
{
    // The class is tried first; otherwise "DATABASE" is looked up under the name "DATABASES". The
    // result can be null, so callers must test it.
    if (TExploreObject* set = repository->Children()->FindByClass(nullptr, objectClass)) return set;
    return repository->Children()->FindByName(objectClass + QLatin1Char('S'));
}

} // namespace

// Opens the repository before anything reads its sets, builds the controls, connects them, and
// ends with SetExportType(etAll), which fills the list and sets the state of the buttons for the
// first time.
TExportFileForm::TExportFileForm(ExplDr::TRepository* repository, QWidget* parent)
    : QDialog(parent), repository_(repository), allContents_(QStringLiteral("[All Dictionary Contents]"))
{
    setObjectName(QStringLiteral("ExportFileForm"));
    setWindowTitle(QStringLiteral("Export Dictionary to a File"));
    repository_->Open();
    auto* typeBox = new QGroupBox(QStringLiteral("Export Type"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    types_ = new QButtonGroup(this);
    // The ids 0, 1 and 2 follow the order of the captions and are later cast to TExportType, so
    // the captions must stay in the order of that enum.
    int id = 0;
    for (const char* caption : {"&All Dictionary Contents", "Selected &Databases", "Selected Attribute &Sets"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(caption), typeBox);
        radio->setObjectName(QStringLiteral("ExportType%1").arg(id));
        types_->addButton(radio, id++);
        typeLayout->addWidget(radio);
    }
    types_->button(0)->setChecked(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ExportList"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    selectAll_ = new QPushButton(QStringLiteral("Se&lect All"), this);
    selectAll_->setObjectName(QStringLiteral("SelectAllBtn"));
    auto* fileBox = new QGroupBox(QStringLiteral("Export &File"), this);
    auto* fileLayout = new QHBoxLayout(fileBox);
    fileName_ = new QLineEdit(QStringLiteral("Export.kdx"), fileBox);
    fileName_->setObjectName(QStringLiteral("FileName"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), fileBox);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    fileLayout->addWidget(fileName_);
    fileLayout->addWidget(browse);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok_, cancel, help}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addWidget(list_);
    layout->addWidget(selectAll_);
    layout->addWidget(fileBox);
    layout->addLayout(buttons);

    // Filling the list reads the dictionary and may throw. Qt does not support exceptions that
    // leave a slot, so they are caught and shown here, as in the OK handler.
    QObject::connect(types_, &QButtonGroup::idClicked, this, [this](int type) {
        try {
            SetExportType(TExportType(type));
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { enableOk(); });
    QObject::connect(selectAll_, &QPushButton::clicked, this, [this] { list_->selectAll(); });
    // textEdited comes from typing and not from setText, so the name that Browse puts in keeps its
    // chosenInDialog_ mark until the user changes it.
    QObject::connect(fileName_, &QLineEdit::textEdited, this, [this] {
        chosenInDialog_ = false;
        enableOk();
    });
    QObject::connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(ok_, &QPushButton::clicked, this, [this] {
        try {
            // When the user declines to replace a file, Export returns false and the dialog stays
            // open for another name. An exception also leaves it open.
            if (Export()) done(mrOk);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    SetExportType(etAll);
}

void TExportFileForm::SetExportType(TExportType type)
{
    type_ = type;
    // Keeps the radio buttons right when the type is set from code. setChecked does not emit
    // idClicked, so this does not call back into SetExportType.
    if (QAbstractButton* radio = types_->button(int(type)); radio && !radio->isChecked()) radio->setChecked(true);
    list_->clear();
    if (type == etAll) {
        // The one entry is selected because enableOk asks for a selection; the list is then
        // disabled so that the user cannot clear it.
        auto* entry = new QListWidgetItem(allContents_, list_);
        entry->setSelected(true);
        list_->setEnabled(false);
        selectAll_->setEnabled(false);
    } else {
        TExportBusy busy;
        TExploreObject* set =
            setOf(repository_, type == etDatabases ? QStringLiteral("DATABASE") : QStringLiteral("EXTFIELD"));
        // A dictionary without this set leaves the list empty, which in turn disables Select All
        // and OK.
        for (int i = 0; set && i < set->Children()->Count(); ++i) {
            TExploreObject* member = set->Children()->Items(i);
            auto* entry = new QListWidgetItem(member->Name(), list_);
            entry->setData(ObjectRole, QVariant::fromValue(static_cast<void*>(member)));
        }
        list_->setEnabled(true);
        list_->selectAll();
        selectAll_->setEnabled(list_->count() > 0);
    }
    enableOk();
}

void TExportFileForm::enableOk() { ok_->setEnabled(!fileName_->text().isEmpty() && !list_->selectedItems().isEmpty()); }

void TExportFileForm::Browse()
{
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("Export File");
    dialog.DefaultExt = QStringLiteral("kdx");
    dialog.FileName = QStringLiteral("*.kdx");
    dialog.Filter = kFilter;
    dialog.OverwritePrompt = true;
    if (!dialog.Execute()) return;
    fileName_->setText(dialog.FileName);
    chosenInDialog_ = true;
    enableOk();
}

bool TExportFileForm::Export()
{
    const QString file = fileName_->text();
    // The save dialog asks about overwriting by itself, so the question is put here just for a
    // name that was typed or left at its default.
    if (!chosenInDialog_ && QFile::exists(file)
        && MessageDlg(QStringLiteral("%1 already exists.  Replace it?").arg(file), mtConfirmation, mbOKCancel) != mrOk)
        return false;
    // Set after the question, so that the message box is not shown under the wait cursor.
    TExportBusy busy;
    QList<TExploreObject*> objects;
    // For etAll the object list stays empty. For the other types it holds at least one object,
    // since OK is disabled without a selection. The pointers were stored from TExploreObject* and
    // must be cast back to exactly that type.
    if (type_ != etAll)
        for (QListWidgetItem* entry : list_->selectedItems())
            objects << static_cast<TExploreObject*>(entry->data(ObjectRole).value<void*>());
    repository_->ExportFile(file, objects, true);
    return true;
}

void ExportDictionary(ExplDr::TRepository* repository)
{
    // The form's constructor uses the repository at once, so a null one has to be turned away
    // before the form is built.
    if (!repository) return;
    TExportFileForm form(repository);
    DbExplDialogs::ShowDialog(&form, 2020);
}

} // namespace ExptFile
