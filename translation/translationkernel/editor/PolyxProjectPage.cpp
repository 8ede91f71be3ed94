// The workspace's "Project" page: project selection, languages with their
// extensions and translation directories, the file list, the checks before
// the updaters and viewing a file in the external editor.
#include "translationkernel/PolyxProjectPage.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Dialogs.h"
#include "rtl/ObjectStream.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>

namespace polyxprojpage {

// Copies one project at a time into tree and combo widgets, lets the user change it there and
// writes it back on request. SetProjects hands over the list, SelectProject fills the widgets from
// one entry, and SaveData rebuilds that entry from the rows, so the widgets hold the working state
// and the project object stays untouched in between. Locale IDs and file kinds travel as display
// text and are parsed or looked up again on saving. The free functions at the end prepare a file
// for viewing and start the external editor.
const QString kUnknown = QStringLiteral("<unknown>");

// Fixed width and upper case make the text usable as a key: 0x409 gives "$00000409", which
// LanguageRow compares for equality and SelectProject matches by its last eight characters.
QString lcidText(std::uint32_t lcid) { return QStringLiteral("$%1").arg(lcid, 8, 16, QLatin1Char('0')).toUpper(); }

// Reverses lcidText and also accepts the "name|$id" entries of the base-language box:
// "English|$00000409" is cut after the bar, loses its "$" and is read as hex 0x409. Text that is
// not a hex number yields 0.
std::uint32_t lcidOf(const QString& text)
{
    const int bar = text.indexOf(QLatin1Char('|'));
    QString t = bar >= 0 ? text.mid(bar + 1) : text;
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('$'))) t = t.mid(1);
    bool ok = false;
    const std::uint32_t v = t.toUInt(&ok, 16);
    return ok ? v : 0;
}

// Case counts here, so "Main.rc" and "main.rc" are two different names.
bool sameFileName(const QString& a, const QString& b) { return a == b; }

// Qt's letter tests accept any script, so the limit of 127 is what restricts names to ASCII. "DE_"
// passes, while "1DE" fails on its first character and an empty string fails at once.
bool isIdent(const QString& s)
{
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_')) || s[0].unicode() > 127) return false;
    for (QChar c : s)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

// The file-type whose extensions serve the file; -1 when none.
int typeForFile(const QString& fileName)
{
    if (!PolyxFileTypes) return -1;
    // suffix() returns only the part after the last dot and without it, so "a.b.rc" gives "rc" and
    // the dot is put back for the lookup. A name without an extension never reaches the lookup.
    const QString ext = QFileInfo(fileName).suffix();
    return ext.isEmpty() ? -1 : PolyxFileTypes->ExtIndexOf(QLatin1Char('.') + ext);
}

} // namespace polyxprojpage

using namespace polyxprojpage;

// Builds the widgets first, then connects the signals, and fills the language list last. The
// handlers work straight on the member widgets, so each widget has to exist before anything can
// fire.
TPolyxProjectPage::TPolyxProjectPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    lvProject = new QTreeWidget(this);
    lvProject->setHeaderLabels({QStringLiteral("Project")});
    lvProject->setRootIsDecorated(false);
    layout->addWidget(lvProject);
    auto* rootRow = new QHBoxLayout;
    rootRow->addWidget(new QLabel(QStringLiteral("Root directory:"), this));
    ebRootPath = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    rootRow->addWidget(ebRootPath, 1);
    rootRow->addWidget(Button1);
    layout->addLayout(rootRow);
    cbBaseLang = new QComboBox(this);
    cbBaseLang->setMaxVisibleItems(20);
    layout->addWidget(cbBaseLang);
    pcProject = new QTabWidget(this);
    lvEnv = new QTreeWidget;
    lvEnv->setRootIsDecorated(false);
    lvEnv->setHeaderLabels({QStringLiteral("Language"), QStringLiteral("Locale ID"), QStringLiteral("Extension"),
                            QStringLiteral("Translation Directory")});
    lvFiles = new QTreeWidget;
    lvFiles->setRootIsDecorated(false);
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Path"), QStringLiteral("Kind")});
    auto* files = new QWidget;
    auto* fl = new QVBoxLayout(files);
    fl->addWidget(lvFiles);
    sbFiles = new QStatusBar(files);
    fl->addWidget(sbFiles);
    pcProject->addTab(lvEnv, QStringLiteral("Languages"));
    pcProject->addTab(files, QStringLiteral("Files"));
    // Has to come before the next line, which places FilesToolBar above the file list.
    createEditors();
    fl->insertWidget(0, FilesToolBar);
    layout->addWidget(pcProject, 1);
    connect(lvFiles, &QTreeWidget::currentItemChanged, this, [this] { updateFileStatus(); });
    // A new base language or root directory is a change of the project.
    connect(cbBaseLang, &QComboBox::activated, this, [this] { FModified = true; });
    // textEdited stays silent on setText, just as activated does on setCurrentIndex. That lets
    // SelectProject fill both fields without marking the project as modified.
    connect(ebRootPath, &QLineEdit::textEdited, this, [this] { FModified = true; });
    // When no item is current the index passed is -1, which SelectProject ignores, leaving the
    // page as it was.
    connect(lvProject, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SelectProject(item ? lvProject->indexOfTopLevelItem(item) : -1); });
    connect(lvFiles->header(), &QHeaderView::sectionClicked, this, [this](int col) { SortFiles(col); });
    connect(lvFiles, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ViewFile(lvFiles->indexOfTopLevelItem(item)); });
    // itemChanged also fires for edits of the extension and directory columns; only a change in
    // the check-box column may fill or clear directories.
    connect(lvEnv, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int col) {
        if (col == lcLanguage) UpdateXlatPaths();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        QString dir = ebRootPath->text();
        if (SelectDirectory(QStringLiteral("Select root directory for project:"), QString(), dir)
            && dir != ebRootPath->text()) {
            // Forgetting the last import directory makes the next import start from the new root.
            FImportDir.clear();
            ebRootPath->setText(dir);
        }
    });
    LoadLanguages();
    UpdateActions();
}

// For changes to the file list or to the set of languages. The base-language and root-directory
// handlers set FModified alone.
void TPolyxProjectPage::setChanged()
{
    FModified = true;
    FFilesAddedButNotUpdated = true;
}

void TPolyxProjectPage::LoadLanguages()
{
    // The in-place editor belongs to a row, so it is hidden before the rows are deleted.
    hideEditor();
    // Without the blocker each setCheckState below would fire itemChanged and run UpdateXlatPaths
    // on a half-filled list.
    const QSignalBlocker block(lvEnv);
    lvEnv->clear();
    cbBaseLang->clear();
    const int count = PolyxLanguages ? PolyxLanguages->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t lcid = PolyxLanguages->GetLCID(i);
        const QString name = PolyxLanguages->GetName(i);
        // The ID is part of the entry's text so that SaveData can get it back through lcidOf.
        cbBaseLang->addItem(name + QLatin1Char('|') + lcidText(lcid));
        // The default extension is the language part of the tag: "pt-BR" becomes "PT". Regional
        // variants of one language therefore start with the same extension.
        QString tag = LCIDToLangTag(lcid).section(QLatin1Char('-'), 0, 0).toUpper();
        auto* item = new QTreeWidgetItem(lvEnv, {name, lcidText(lcid), tag, QString()});
        item->setCheckState(lcLanguage, Qt::Unchecked);
    }
    // After sorting, a row number no longer equals the index in PolyxLanguages; rows have to be
    // found by locale ID through LanguageRow.
    lvEnv->sortItems(lcLanguage, Qt::AscendingOrder);
}

// Keeps the pointer rather than a copy, so the list must outlive its use here. Resetting
// FProjectIndex to -1 turns SaveData into a no-op until a project is selected. A null list just
// empties the tree.
void TPolyxProjectPage::SetProjects(TPolyxBaseProjectFileList* projects, const QString& baseDir)
{
    FProjects = projects;
    FBaseDir = baseDir;
    FProjectIndex = -1;
    FShownReadOnly = false;
    const QSignalBlocker block(lvProject);
    lvProject->clear();
    for (int i = 0; projects && i < projects->GetCount(); ++i) {
        const QString name = projects->GetProject(i)->FileName();
        new QTreeWidgetItem(lvProject,
                            {name.isEmpty() ? QStringLiteral("<New Project>") : QDir(baseDir).relativeFilePath(name)});
    }
}

// Returns -1 for a locale that has no row. Both sides come from lcidText, so a plain text
// comparison is enough.
int TPolyxProjectPage::LanguageRow(std::uint32_t lcid) const
{
    const QString id = lcidText(lcid);
    for (int r = 0; r < lvEnv->topLevelItemCount(); ++r)
        if (lvEnv->topLevelItem(r)->text(lcLocaleID) == id) return r;
    return -1;
}

// A stored kind name wins over the extension, which preserves a kind the user set by hand. If the
// name is empty or not registered, the extension decides, and kUnknown is the last resort.
QString TPolyxProjectPage::kindOf(const QString& fileName, const QString& storedKind) const
{
    if (!PolyxFileTypes) return kUnknown;
    int index = storedKind.isEmpty() ? -1 : PolyxFileTypes->IndexOf(storedKind);
    if (index < 0) index = typeForFile(fileName);
    return index < 0 ? kUnknown : PolyxFileTypes->GetPolyxFileType(index)->GetDesc();
}

// Loads a project into the page, replacing what the widgets held. An index out of range changes
// nothing.
void TPolyxProjectPage::SelectProject(int index)
{
    if (!FProjects || index < 0 || index >= FProjects->GetCount()) return;
    FProjectIndex = index;
    TPolyxBaseProjectFile* p = FProjects->GetProject(index);
    FShownReadOnly = p->ReadOnly();
    ebRootPath->setText(QFileInfo(p->FileName()).path());
    Button1->setEnabled(!p->ReadOnly());
    cbBaseLang->setEnabled(!p->ReadOnly());
    // The lists first: refilling them empties the base-language box.
    LoadLanguages();
    // Drops the "$" and keeps the eight hex digits, so 0x409 looks for an entry ending in
    // "00000409". If none matches, the box is left without a selection, which AllFieldsEntered
    // reports.
    const QString base = lcidText(p->BaseLang()).right(8);
    int baseIndex = -1;
    for (int i = 0; i < cbBaseLang->count() && baseIndex < 0; ++i)
        if (cbBaseLang->itemText(i).endsWith(base)) baseIndex = i;
    cbBaseLang->setCurrentIndex(baseIndex);
    {
        // Checking a row with signals on would run UpdateXlatPaths, which would fill in default
        // directories and mark a freshly loaded project as changed.
        const QSignalBlocker block(lvEnv);
        for (int i = 0; i < p->LangCount(); ++i) {
            const TPolyxLang* lang = p->GetLang(i);
            const int row = LanguageRow(lang->LocaleID());
            if (row < 0) continue;
            QTreeWidgetItem* item = lvEnv->topLevelItem(row);
            item->setCheckState(lcLanguage, Qt::Checked);
            item->setText(lcExtension, lang->Ext());
            item->setText(lcXlatPath, lang->XlatPath());
        }
        if (p->ReadOnly()) {
            // Runs backwards because deleting a row shifts the ones after it. The rows that stay
            // get an empty check state, which removes the check box; IsTargetRow recognises them
            // by that.
            for (int r = lvEnv->topLevelItemCount() - 1; r >= 0; --r) {
                QTreeWidgetItem* item = lvEnv->topLevelItem(r);
                if (item->checkState(lcLanguage) != Qt::Checked) delete item;
                else item->setData(lcLanguage, Qt::CheckStateRole, QVariant());
            }
        }
    }
    hideEditor();
    lvFiles->clear();
    TPolyxStringPairList& files = p->SourceFiles();
    for (int i = 0; i < files.Count(); ++i) {
        // Projects store backslashes, while QFileInfo needs forward slashes here to split off the
        // directory. SaveData converts back.
        const QString stored = QString(files.GetResName(i)).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(stored);
        const QString path = stored.contains(QLatin1Char('/')) ? FormatPath(info.path()) : QString();
        new QTreeWidgetItem(lvFiles, {info.fileName(), path, kindOf(stored, files.Get2(i))});
    }
    updateFileStatus();
    UpdateActions();
}

// Rebuilds the languages and files of the selected project from the rows instead of merging, so
// what is not in the widgets is gone afterwards. A read-only project is left alone, which matters
// because its rows no longer have check boxes.
void TPolyxProjectPage::SaveData()
{
    if (!FProjects || FProjectIndex < 0 || FProjectIndex >= FProjects->GetCount()) return;
    TPolyxBaseProjectFile* p = FProjects->GetProject(FProjectIndex);
    if (p->ReadOnly()) return;
    // Without a selected base language, 0 is stored.
    p->SetBaseLang(cbBaseLang->currentIndex() >= 0 ? lcidOf(cbBaseLang->currentText()) : 0);
    p->ClearLang();
    for (int r = 0; r < lvEnv->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lvEnv->topLevelItem(r);
        if (item->checkState(lcLanguage) != Qt::Checked) continue;
        TPolyxLang* lang = p->AddLang(lcidOf(item->text(lcLocaleID)));
        lang->SetXlatPath(item->text(lcXlatPath));
        lang->SetExt(item->text(lcExtension));
    }
    TPolyxStringPairList& files = p->SourceFiles();
    files.Clear();
    for (int r = 0; r < lvFiles->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lvFiles->topLevelItem(r);
        QString path = item->text(fcPath);
        // "./" only marks a file in the root directory and is not stored. Other paths are joined
        // directly to the name, so they must end in a separator: "res/" and "a.rc" are saved as
        // "res\a.rc".
        if (path == QStringLiteral("./")) path.clear();
        const QString name = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')) + item->text(fcFileName);
        QString kind;
        // The row shows the description but the project stores the type's name, so the first type
        // with that description is looked up. "<unknown>" normally matches none and leaves the
        // kind empty, and the next load then goes by the extension.
        for (int t = 0; PolyxFileTypes && t < PolyxFileTypes->Count() && kind.isEmpty(); ++t)
            if (PolyxFileTypes->GetPolyxFileType(t)->GetDesc() == item->text(fcKind))
                kind = PolyxFileTypes->GetPolyxFileType(t)->GetName();
        files.AddPair(name, name, kind);
    }
}

// Only the first failing check is reported. With showErrors it appears in a dialog and ProblemText
// stays empty; without it the caller finds the message in ProblemText.
bool TPolyxProjectPage::AllFieldsEntered(bool showErrors)
{
    QString problem;
    const bool anyChecked = anyTargetRow();
    if (ebRootPath->text().trimmed().isEmpty()) problem = QStringLiteral("No root directory entered.");
    else if (cbBaseLang->currentIndex() < 0) problem = QStringLiteral("No base language entered.");
    else if (!anyChecked) problem = QStringLiteral("No languages selected.");
    else if (lvFiles->topLevelItemCount() == 0) problem = QStringLiteral("There are no files to process.");
    ProblemText.clear();
    if (problem.isEmpty()) return true;
    if (showErrors) ShowError(problem);
    else ProblemText = problem;
    return false;
}

// Tells whether the row's language belongs to the project. A row number without an item gives
// false.
bool TPolyxProjectPage::IsTargetRow(int row) const
{
    const QTreeWidgetItem* item = lvEnv->topLevelItem(row);
    if (!item) return false;
    // A read-only project keeps only its own languages, without check boxes.
    if (FShownReadOnly && !item->data(lcLanguage, Qt::CheckStateRole).isValid()) return true;
    return item->checkState(lcLanguage) == Qt::Checked;
}

bool TPolyxProjectPage::anyTargetRow() const
{
    for (int r = 0; r < lvEnv->topLevelItemCount(); ++r)
        if (IsTargetRow(r)) return true;
    return false;
}

// The check change may already have run UpdateXlatPaths through itemChanged. A second pass is
// harmless, since it finds nothing left to fill or clear.
void TPolyxProjectPage::SetLanguageChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = lvEnv->topLevelItem(row))
        item->setCheckState(lcLanguage, checked ? Qt::Checked : Qt::Unchecked);
    UpdateXlatPaths();
}

// Keeps the rule that a checked language has a directory and an unchecked one has none. Checking a
// row with extension "DE" and no directory gives "DE\"; a directory already present is kept.
void TPolyxProjectPage::UpdateXlatPaths()
{
    // A read-only project's rows are its languages: nothing follows a check.
    if (FShownReadOnly) return;
    // setText fires itemChanged as well, so signals are held back while rows are rewritten.
    const QSignalBlocker block(lvEnv);
    for (int r = 0; r < lvEnv->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lvEnv->topLevelItem(r);
        const bool checked = item->checkState(lcLanguage) == Qt::Checked;
        if (checked && item->text(lcXlatPath).isEmpty()) {
            item->setText(lcXlatPath, item->text(lcExtension) + QLatin1Char('\\'));
            setChanged();
        } else if (!checked && !item->text(lcXlatPath).isEmpty()) {
            item->setText(lcXlatPath, QString());
            setChanged();
        }
    }
}

// Strips leading dots, so ".de" is taken as "de", then requires two or three ASCII identifier
// characters. Duplicates are sought without regard to case and only among checked rows, because
// unchecked ones carry default extensions that may coincide. On failure the row keeps its old
// extension.
bool TPolyxProjectPage::CommitExtension(int row, const QString& text)
{
    QTreeWidgetItem* item = lvEnv->topLevelItem(row);
    if (!item || item->checkState(lcLanguage) != Qt::Checked) return false;
    QString ext = text;
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    QString error;
    if (ext.size() != 2 && ext.size() != 3) error = QStringLiteral("Extensions can only be 2 or 3 characters long.");
    else if (!isIdent(ext)) error = QStringLiteral("Invalid extension.");
    else
        for (int r = 0; r < lvEnv->topLevelItemCount() && error.isEmpty(); ++r)
            if (r != row && lvEnv->topLevelItem(r)->text(lcExtension).compare(ext, Qt::CaseInsensitive) == 0
                && lvEnv->topLevelItem(r)->checkState(lcLanguage) == Qt::Checked)
                error = QStringLiteral("Extension already exists for another language.");
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    item->setText(lcExtension, ext);
    return true;
}

// An empty entry counts as success but leaves the directory as it was. Otherwise no other row may
// use the same path, since each language needs a directory of its own.
bool TPolyxProjectPage::CommitXlatPath(int row, const QString& text)
{
    QTreeWidgetItem* item = lvEnv->topLevelItem(row);
    if (!item || item->checkState(lcLanguage) != Qt::Checked) return false;
    if (text.isEmpty()) return true;
    const QString path = FormatPath(text);
    for (int r = 0; r < lvEnv->topLevelItemCount(); ++r)
        if (r != row && sameFileName(lvEnv->topLevelItem(r)->text(lcXlatPath), path)) {
            ShowError(QStringLiteral("The path is already used by another language."));
            return false;
        }
    item->setText(lcXlatPath, path);
    return true;
}

// Accepts either a bare description or text with a prefix before a bar, and keeps only the
// description, because SaveData looks the type up by it.
void TPolyxProjectPage::CommitKind(int row, const QString& text)
{
    QTreeWidgetItem* item = lvFiles->topLevelItem(row);
    if (!item) return;
    const int bar = text.indexOf(QLatin1Char('|'));
    item->setText(fcKind, bar >= 0 ? text.mid(bar + 1) : text);
}

QTreeWidgetItem* TPolyxProjectPage::AddItemToListView(const QString& fileName, bool skipUnknown)
{
    setChanged();
    const QFileInfo info(fileName);
    const QString root = ebRootPath->text();
    const QString folder = info.path();
    // With root "/p" the file "/p/res/a.rc" gets the relative folder "res", and "/p/a.rc" gets
    // ".", which the next line turns into "./". Without a root the folder is kept as given.
    QString rel = root.isEmpty() ? folder : QDir(root).relativeFilePath(folder);
    rel = (rel == QStringLiteral(".") || rel.isEmpty()) ? QStringLiteral("./") : FormatPath(rel);
    for (int r = 0; r < lvFiles->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lvFiles->topLevelItem(r);
        if (sameFileName(item->text(fcFileName), info.fileName())) {
            if (item->text(fcPath) == rel) return item;
            break;
        }
    }
    const int type = typeForFile(fileName);
    // Directory imports pass skipUnknown and get null for such a file. A file picked by hand is
    // still listed, with the kind "<unknown>".
    if (type < 0 && skipUnknown) return nullptr;
    auto* item = new QTreeWidgetItem(
        lvFiles, {info.fileName(), rel, type < 0 ? kUnknown : PolyxFileTypes->GetPolyxFileType(type)->GetDesc()});
    updateFileStatus();
    return item;
}

void TPolyxProjectPage::AddFileListToListView(QStringList files)
{
    files.sort();
    // Collects the rows in the form of the incoming names, relative to the root and without "./",
    // so that they can be compared as plain strings.
    QStringList listed;
    for (int r = 0; r < lvFiles->topLevelItemCount(); ++r) {
        QString path = lvFiles->topLevelItem(r)->text(fcPath);
        if (path == QStringLiteral("./")) path.clear();
        listed << path + lvFiles->topLevelItem(r)->text(fcFileName);
    }
    bool added = false;
    const QDir root(ebRootPath->text());
    for (const QString& rel : files) {
        if (listed.contains(rel) || typeForFile(rel) < 0) continue;
        added |= AddItemToListView(root.filePath(rel), true) != nullptr;
    }
    if (!files.isEmpty()) setChanged();
    (void)added;
    updateFileStatus();
}

// Takes in subdirectories, hidden and system files; those without a known type are dropped later
// by AddFileListToListView.
void TPolyxProjectPage::AddFromDirectory(const QString& dir)
{
    const QDir root(ebRootPath->text());
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << root.relativeFilePath(it.next());
    AddFileListToListView(files);
    // New rows are appended at the end, so the order last chosen is applied again. A negative
    // FSortCol means no column was chosen yet, and the file name is used.
    const int col = FSortCol < 0 ? 0 : FSortCol;
    lvFiles->sortItems(col, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// From the command line the root directory is scanned without a dialog. Otherwise the dialog
// starts at the directory last imported from, or at the root the first time, and cancelling adds
// nothing.
void TPolyxProjectPage::ProjectAddFromDirectoryExecute(bool fromCommandLine)
{
    if (FImportDir.isEmpty()) FImportDir = ebRootPath->text();
    QString dir = fromCommandLine ? ebRootPath->text() : FImportDir;
    if (!fromCommandLine && !SelectDirectory(QStringLiteral("Select directory to add files from:"), QString(), dir))
        return;
    FImportDir = dir;
    AddFromDirectory(dir);
}

void TPolyxProjectPage::ProjectAddFilesExecute()
{
    if (ReadOnly) return;
    TOpenDialog dlg;
    dlg.AllowMultiSelect = true;
    dlg.InitialDir = AddFilesDir.isEmpty() ? ebRootPath->text() : AddFilesDir;
    QStringList filters;
    for (int t = 0; PolyxFileTypes && t < PolyxFileTypes->Count(); ++t) filters << PolyxFileTypes->GetFilter(t);
    filters << QStringLiteral("All files (*.*)|*.*");
    dlg.Filter = filters.join(QLatin1Char('|'));
    if (!dlg.Execute()) return;
    // Falls back to the single FileName when the dialog leaves Files empty.
    const QStringList chosen = dlg.Files.isEmpty() ? QStringList{dlg.FileName} : dlg.Files;
    for (const QString& f : chosen) AddItemToListView(f, false);
    // The next dialog opens in the folder of the first chosen file.
    if (!chosen.isEmpty()) AddFilesDir = QFileInfo(chosen.first()).path();
}

void TPolyxProjectPage::RemoveFilesExecute()
{
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (selected.isEmpty()) {
        ShowError(QStringLiteral("No files selected to remove."));
        return;
    }
    if (MessageDlg(QStringLiteral("Remove selected files?"), mtConfirmation, mbYesNo) != mrYes) return;
    // Deleting a QTreeWidgetItem also takes it out of the tree. selectedItems returned a separate
    // list, so the loop is not disturbed, and the files on disk are not touched.
    qDeleteAll(selected);
    // A removal is a change like an addition, so it is not lost unasked.
    setChanged();
    updateFileStatus();
}

// A second click on the same column reverses the order; a click on another one starts ascending
// again.
void TPolyxProjectPage::SortFiles(int col)
{
    if (col == FSortCol) FSortDescending = !FSortDescending;
    else {
        FSortCol = col;
        FSortDescending = false;
    }
    lvFiles->sortItems(col, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TPolyxProjectPage::updateFileStatus()
{
    // Counts from 1, so the third of twelve files shows "3/12" and no current file shows "0/12".
    const int current = lvFiles->currentItem() ? lvFiles->indexOfTopLevelItem(lvFiles->currentItem()) + 1 : 0;
    sbFilesPanel0->setText(QStringLiteral("%1/%2").arg(current).arg(lvFiles->topLevelItemCount()));
}

// Joins root, path and name and resolves ".." parts. An empty result means there is no such row,
// which ViewFile relies on.
QString TPolyxProjectPage::GetFullName(int row) const
{
    QTreeWidgetItem* item = lvFiles->topLevelItem(row);
    if (!item) return {};
    QString path = item->text(fcPath);
    if (path == QStringLiteral("./")) path.clear();
    return QDir::cleanPath(QDir(ebRootPath->text()).filePath(path + item->text(fcFileName)));
}

bool TPolyxProjectPage::ViewFile(int row)
{
    QString name = GetFullName(row);
    if (name.isEmpty()) return false;
    const QString ext = QFileInfo(name).suffix().toLower();
    // These two form types may be binary, so a readable copy is opened in place of the file
    // itself.
    if (ext == QStringLiteral("ofm") || ext == QStringLiteral("zuv")) {
        name = PolyxMakeReadableFormCopy(name);
        if (name.isEmpty()) return false;
    }
    return PolyxStartEditor(name);
}

// ---- viewing files ----------------------------------------------------------------------------------------

QByteArray PolyxDecodeFormStrings(const QByteArray& text)
{
    // Text outside quotes and "#" codes is copied byte by byte. Each unbroken run of both is
    // decoded to characters and written again with as few codes as possible: 'Gr'#252'n' becomes
    // 'Grün', while 'a'#13#10'b' comes out unchanged.
    QByteArray out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c != '\'' && c != '#') {
            out += c;
            ++i;
            continue;
        }
        // A run of quoted strings and "#"-codes.
        QString chars;
        while (i < n && (text[i] == '\'' || text[i] == '#')) {
            if (text[i] == '\'') {
                QByteArray quoted;
                ++i;
                while (i < n) {
                    if (text[i] == '\'') {
                        // Two quotes in a row stand for one quote character inside the string; a
                        // single one ends it.
                        if (i + 1 < n && text[i + 1] == '\'') {
                            quoted += '\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    quoted += text[i++];
                }
                // The piece is decoded as a whole, because one character may take several bytes in
                // the code page.
                chars += StringToWideStringCP(0, quoted);
            } else {
                int j = i + 1;
                const bool hex = j < n && text[j] == '$';
                if (hex) ++j;
                const int start = j;
                // The cast is needed because isdigit and isxdigit are undefined for negative char
                // values, which bytes above 127 can be.
                while (j < n
                       && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                               : std::isdigit(static_cast<unsigned char>(text[j]))))
                    ++j;
                if (j == start) { // a lone "#": keep it
                    out += '#';
                    i = j;
                    break;
                }
                const uint code = text.mid(start, j - start).toUInt(nullptr, hex ? 16 : 10);
                if (code <= 0xFFFF) chars += QChar(char16_t(code));
                i = j;
            }
        }
        QString encoded;
        bool inQuote = false;
        for (QChar ch : chars) {
            // Characters below 32 stay as codes, since a raw line break inside the quotes would
            // split the literal. The quote is closed before such a code and opened again after it.
            if (ch.unicode() > 31) {
                if (!inQuote) encoded += QLatin1Char('\'');
                inQuote = true;
                encoded += ch == QLatin1Char('\'') ? QStringLiteral("''") : QString(ch);
            } else {
                if (inQuote) encoded += QLatin1Char('\'');
                inQuote = false;
                encoded += QLatin1Char('#') + QString::number(ch.unicode());
            }
        }
        if (inQuote) encoded += QLatin1Char('\'');
        out += WideStringToStringCP(0, encoded);
    }
    return out;
}

// Returns the path of a text copy, or an empty string if reading, converting or writing fails.
QString PolyxMakeReadableFormCopy(const QString& fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray data = in.readAll();
    try {
        // A first byte of 0xFF selects the conversion from binary; anything else is taken to be
        // text already.
        if (!data.isEmpty() && static_cast<unsigned char>(data[0]) == 0xFF) data = ObjectResourceToText(data);
    } catch (const std::exception&) {
        return {};
    }
    const QString copy = PolyxCreateTempFile(QFileInfo(fileName).fileName());
    if (copy.isEmpty()) return {};
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(PolyxDecodeFormStrings(data)) < 0) {
        // Removes the incomplete copy, which has not yet been registered as a temporary file.
        QFile::remove(copy);
        return {};
    }
    // Closing flushes the buffered data, so the editor finds the complete text.
    out.close();
    PolyxAddTempFile(copy);
    // Comes after writing. Read-only permissions discourage edits to a copy that would never reach
    // the real file.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    return copy;
}

// With no editor set, or with notepad.exe in any letter case, the desktop's default program opens
// the file through xdg-open.
bool PolyxStartEditor(const QString& fileName)
{
    QString program = PolyxINTOptionProps ? PolyxINTOptionProps->EditorFilename.Value() : QString();
    if (program.isEmpty()
        || QFileInfo(program).fileName().compare(QStringLiteral("notepad.exe"), Qt::CaseInsensitive) == 0)
        program = QStringLiteral("xdg-open");
    // The editor runs on independently, and the result only tells whether it started. The name is
    // passed as its own argument, so spaces in it need no quoting.
    return QProcess::startDetached(program, {fileName});
}
