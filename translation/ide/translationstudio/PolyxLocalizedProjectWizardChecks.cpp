// The localized-project wizard's in-place editors (which press opens which
// editor, how an edit ends and is checked), the buttons of its pages, the
// directory test and the checks made before a page is left.
#include "translationstudio/PolyxLocalizedProjectWizardForm.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxOTA.h"

#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>

namespace polyxwizardchecks {

// Draws an entry of the base-language list, "name*LCID", as two columns:
// the LCID at the left, the name behind the LCID column.
class TBaseLangDelegate : public QStyledItemDelegate {
public:
    // The form is also the delegate's parent, so the delegate is deleted with it at the latest and
    // form_ stays valid.
    explicit TBaseLangDelegate(TfrmLocalizedProjectWizard* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // The style draws background, selection and focus from an option without text; otherwise
        // the raw "name*LCID" would appear beneath the two columns.
        o.text.clear();
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        // Splitting at the last asterisk keeps one inside a name intact. "German*1031" gives the
        // name "German" and the LCID "1031"; an entry without an asterisk is all name, with an
        // empty LCID column.
        const int star = text.lastIndexOf(QLatin1Char('*'));
        const QString name = star < 0 ? text : text.left(star).trimmed();
        const QString lcid = star < 0 ? QString() : text.mid(star + 1).trimmed();
        const int width = form_->MeasureWidthOfLCIDS(QFontMetrics(o.font), InOrnith());
        painter->save();
        painter->setFont(o.font);
        painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = o.rect;
        painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, lcid);
        // With an LCID column 70 pixels wide, the LCID starts at 2 and the name at 72, so the
        // names line up whatever the length of the LCID.
        painter->drawText(r.adjusted(width + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

private:
    TfrmLocalizedProjectWizard* form_;
};

// The message of an edit that ended empty, by editor kind.
const QString& emptyEditMessage(TPolyxComboBoxType kind)
{
    // Indexed by the numeric value of the kind, so the order must follow TPolyxComboBoxType, and a
    // new kind needs its message at the matching place.
    static const QString messages[] = {
        QStringLiteral("Invalid language."),  QStringLiteral("Invalid extension."),
        QStringLiteral("Invalid path."),      QStringLiteral("Path must exist."),
        QStringLiteral("Invalid file type."), QStringLiteral("Invalid update mode."),
    };
    return messages[int(kind)];
}

bool isIdentifier(const QString& s)
{
    // ASCII only, and no digit in front: "de1" passes, "1de" does not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// The creation test: records the directories it makes in `made`.
bool canCreate(QString d, QStringList& made)
{
    if (d.isEmpty()) return false;
    d = ExcludeTrailingPathDelimiter(d);
    // One or two characters, such as a bare drive "C:", count as present without a look at the
    // disk; this also stops the climb through the parents.
    if (d.size() <= 2 || QFileInfo(d).isDir()) return true;
    if (QFileInfo::exists(d)) return false; // a file of that name
    const QString parent = ExtractFilePath(d);
    if (parent.isEmpty() || ExcludeTrailingPathDelimiter(parent) == d) return true;
    // mkdir() makes one level only, so the parents come first. For "/a/b/c" where only "/a"
    // exists, the recursion makes "/a/b", then "/a/b/c", and `made` ends as c, b.
    if (!canCreate(parent, made)) return false;
    if (!QDir().mkdir(d)) return false;
    made.prepend(d); // deepest first
    return true;
}

} // namespace polyxwizardchecks

using namespace polyxwizardchecks;

bool DirectoryUsable(const QString& Dir, bool Create)
{
    // The answer comes from really making the missing directories, which also brings out missing
    // write permission or a file standing in the way.
    QStringList made;
    const bool ok = canCreate(kx::fromWindowsPath(Dir.trimmed()), made);
    // A mere test removes what it made. rmdir() takes only empty directories, so the deepest must
    // go first, and levels made before a failure further down are removed as well.
    if (!Create)
        for (const QString& d : made) QDir().rmdir(d);
    return ok;
}

// ---- opening an editor --------------------------------------------------------------

bool TfrmLocalizedProjectWizard::DoColClick(QTreeWidgetItem* Row, int HitColumn, TPolyxComboBoxType Kind, int Col,
                                            QPushButton* Button, TPolyxComboBox* Editor, TComboStyle Style,
                                            TPolyxListView* View)
{
    // Opens the in-place editor over one cell and returns true only if it did. A press in another
    // column returns here, before an edit that is already open is touched, so callers can try one
    // column after another.
    if (!View || View->topLevelItemCount() == 0 || !Row || HitColumn != Col) return false;
    if (FPolyxComboBox) {
        // The previous edit is ended and checked before its fields are overwritten. FForceIt skips
        // the focus test in ComboBoxExit(), which would keep the old editor open while it still
        // has the focus.
        FForceIt = true;
        ComboBoxExit();
        FForceIt = false;
    }
    View->clearSelection();
    View->setCurrentItem(Row);
    View->scrollToItem(Row);
    if (Editor == cbBaseLang) {
        // Clearing a combo box can emit change signals; FFilling is up just for that moment.
        FFilling = true;
        cbBaseLang->clear();
        FFilling = false;
        // cbBaseLang serves two columns of the project list: as a plain edit for the root
        // directory and as a list for the language. Only the list needs its entries loaded.
        if (Style != csSimple) LoadLanguages(Row->text(0));
    }
    // The hook can forbid editing for the current project. With no hook or no project, editing
    // goes ahead.
    if (Editor == cbExt && CanEditExtension && GetCurrProj() && !CanEditExtension(GetCurrProj()->FName)) return false;
    Editor->setEditable(Style == csSimple);
    const QString text = Row->text(Col);
    if (Style == csSimple) {
        // The index goes first, since changing it replaces the text of an editable box and would
        // wipe out the cell's text.
        Editor->setCurrentIndex(-1);
        Editor->setEditText(text);
    } else {
        // Takes the first entry that contains the cell's text, because a language cell holds only
        // the LCID while the entry reads "name*LCID". An empty cell matches the first entry.
        int found = -1;
        for (int i = 0; i < Editor->count() && found < 0; ++i)
            if (Editor->itemText(i).contains(text)) found = i;
        if (found < 0 && Kind == cbtUpdateMode) return false; // "Create new" keeps its mode
        Editor->setCurrentIndex(found < 0 ? 0 : found);
    }
    // From here on an edit is open: ComboBoxExit() reads these five fields, and a non-null
    // FPolyxComboBox is the sign of it. They are set before the editor is shown and focused, so an
    // early focus change finds them complete.
    FButton = Button;
    FPolyxComboBox = Editor;
    FColIndex = Col;
    FListItem = Row;
    FPolyxComboBoxType = Kind;
    const QRect r = View->visualItemRect(Row);
    const int left = View->header()->sectionViewportPosition(Col) + 2;
    int width = View->columnWidth(Col);
    // The button takes 20 pixels from the cell: in a column of 200 the editor gets 180 and the
    // button sits right behind it.
    if (Button) width -= 20;
    Editor->setGeometry(left, r.top(), qMax(20, width), qMax(r.height(), Editor->sizeHint().height()));
    Editor->show();
    if (Button) {
        Button->setGeometry(left + width, r.top(), 20, Editor->height());
        Button->show();
    }
    Editor->setFocus();
    return true;
}

void TfrmLocalizedProjectWizard::lvProjectsMouseDown(QTreeWidgetItem* Row, int Column)
{
    // Column 1 opens the directory edit with its button, column 2 the language list; a press on
    // the project name in column 0 opens neither.
    if (!DoColClick(Row, Column, cbtPathMustExist, 1, btnRootDir, cbBaseLang, csSimple, lvProjects))
        if (Column != 1) DoColClick(Row, Column, cbtLang, 2, nullptr, cbBaseLang, csOwnerDrawFixed, lvProjects);
}

void TfrmLocalizedProjectWizard::lvLanguagesMouseDown(QTreeWidgetItem* Row, int Column)
{
    DoColClick(Row, Column, cbtExt, 2, nullptr, cbExt, csSimple, lvLanguages);
}

void TfrmLocalizedProjectWizard::lvPathMouseDown(QTreeWidgetItem* Row, int Column)
{
    DoColClick(Row, Column, cbtRDPPath, 1, btnPathsPath, cbPath, csSimple, lvPath);
}

void TfrmLocalizedProjectWizard::lvMiscFilesMouseDown(QTreeWidgetItem* Row, int Column)
{
    cbFileType->clear();
    if (PolyxFileTypes)
        for (int i = 0; i < PolyxFileTypes->Count(); ++i)
            cbFileType->addItem(PolyxFileTypes->GetPolyxFileType(i)->GetDesc());
    // Added even when there are no registered types, so the list is never empty, and a file that
    // btnAddFileClick() could not classify finds its own text here.
    cbFileType->addItem(SUnknown);
    DoColClick(Row, Column, cbtFileType, 1, nullptr, cbFileType, csDropDownList, lvMiscFiles);
}

void TfrmLocalizedProjectWizard::lvUpdateModeMouseDown(QTreeWidgetItem* Row, int Column)
{
    cbUpdateMode->clear();
    // ComboBoxExit() compares the chosen text with sOverwrite, so the entries must be these very
    // strings.
    cbUpdateMode->addItems({sUpdate, sOverwrite});
    DoColClick(Row, Column, cbtUpdateMode, 1, nullptr, cbUpdateMode, csDropDownList, lvUpdateMode);
}

void TfrmLocalizedProjectWizard::LoadLanguages(const QString& ProjName)
{
    QStringList items;
    for (const TCreatorLanguage& l : CreatorLanguages(ProjName)) {
        // Anything up to the character with code 4 is dropped and the rest is the name shown. The
        // "name*LCID" form built here is what the delegate, the width measurement and
        // ComboBoxExit() take apart again.
        const int sep = l.Line.indexOf(QChar(4));
        items << (sep < 0 ? l.Line : l.Line.mid(sep + 1)) + QLatin1Char('*') + LCIDToStr(l.LCID);
    }
    items.sort();
    cbBaseLang->addItems(items);
    // Done on the first load only; later loads find the delegate in place and leave it and the
    // handler alone.
    if (!cbBaseLang->itemDelegate() || !dynamic_cast<TBaseLangDelegate*>(cbBaseLang->itemDelegate())) {
        cbBaseLang->setItemDelegate(new TBaseLangDelegate(this));
        cbBaseLang->AdjustDroppedWidth = false; // sized by cbBaseLangDropDown
        cbBaseLang->OnDropDown = [this] { cbBaseLangDropDown(); };
    }
    cbBaseLangDropDown(); // sized before it first drops down
}

int TfrmLocalizedProjectWizard::MeasureWidthOfLCIDS(const QFontMetrics& Metrics, bool PascalPersonality)
{
    // -1 stands for not yet measured. The first call fixes the width for delegate and drop-down
    // alike, so the arguments of later calls have no effect.
    if (FWidthOfLCIDS == -1)
        FWidthOfLCIDS =
            Metrics.horizontalAdvance(PascalPersonality ? QStringLiteral("1234567890") : QStringLiteral("12345678901"));
    return FWidthOfLCIDS;
}

int TfrmLocalizedProjectWizard::cbBaseLangDroppedWidth()
{
    const QFontMetrics fm(cbBaseLang->font());
    const int lcids = FWidthOfLCIDS == -1 ? MeasureWidthOfLCIDS(fm, true) : FWidthOfLCIDS;
    int widest = 0;
    for (int i = 0; i < cbBaseLang->count(); ++i) {
        const QString text = cbBaseLang->itemText(i);
        const int star = text.lastIndexOf(QLatin1Char('*'));
        // Only the name counts here; the LCID has a fixed column of its own, added below.
        widest = std::max(widest, fm.horizontalAdvance(star < 0 ? text : text.left(star)));
    }
    // Name, LCID column, the delegate's indent of 2, the scroll bar and a small margin. A widest
    // name of 120, an LCID column of 70, a scroll bar of 16 and a margin of 4 give 212.
    return widest + lcids + 2 + cbBaseLang->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + PPI96(4);
}

void TfrmLocalizedProjectWizard::cbBaseLangDropDown() { cbBaseLang->view()->setMinimumWidth(cbBaseLangDroppedWidth()); }

// ---- ending an edit -----------------------------------------------------------------

void TfrmLocalizedProjectWizard::ComboBoxExit()
{
    if (!FPolyxComboBox) return;
    // Focus moving to the editor's own button, or staying within the editor, does not end the
    // edit. If no widget has the focus at all, the edit does end.
    if (!FForceIt) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == FButton || focus == FPolyxComboBox || FPolyxComboBox->isAncestorOf(focus))) return;
    }
    TPolyxComboBox* editor = FPolyxComboBox;
    QTreeWidgetItem* row = FListItem;
    QString text = editor->currentText().trimmed();
    // The cases below report through two variables. Text that is not empty goes into the row.
    // Empty text leaves the row as it was, and the general message for the kind follows unless
    // `handled` says that the user has already been told or has declined.
    bool handled = false;
    switch (FPolyxComboBoxType) {
    case cbtLang:
        // Only the LCID is stored: "German*1031" puts "1031" into the cell, the form in which
        // DoColClick() looks it up next time.
        if (text.contains(QLatin1Char('*'))) text = text.mid(text.indexOf(QLatin1Char('*')) + 1).trimmed();
        break;
    case cbtExt: {
        auto taken = [&] {
            text.clear();
            ShowError(QStringLiteral("Extension already exists for another language."));
            handled = true;
        };
        if (text.size() != 2 && text.size() != 3) {
            text.clear();
            ShowError(QStringLiteral("Extensions can only be 2 or 3 characters long."));
            handled = true;
        } else if (!isIdentifier(text)) {
            // `handled` stays false, so a text of the right length with a wrong character, such as
            // "d-e", gets the general "Invalid extension." below.
            text.clear();
        } else {
            // The edited row is skipped, so leaving its extension unchanged is no clash. Case is
            // ignored: "DEU" collides with "deu".
            for (int r = 0; r < lvLanguages->topLevelItemCount() && !handled; ++r) {
                QTreeWidgetItem* other = lvLanguages->topLevelItem(r);
                if (other != row && QString::compare(other->text(2), text, Qt::CaseInsensitive) == 0) taken();
            }
            // When languages are added to an existing resource DLL project, the extensions of its
            // original languages are taken too, though they need not be among the rows.
            if (!handled && FResDLLMode == rdmAddLang)
                if (TProj* p = GetCurrProj())
                    for (const auto& o : p->FOrigLangList)
                        if (!handled && QString::compare(o->FExt, text, Qt::CaseInsensitive) == 0) taken();
        }
        break;
    }
    case cbtRDPPath:
        // The directory need not exist yet, it only has to be possible to make; a failure ends in
        // "Invalid path." below.
        if (!DirectoryUsable(text)) {
            text.clear();
            break;
        }
        for (int r = 0; r < lvPath->topLevelItemCount() && !handled; ++r) {
            QTreeWidgetItem* other = lvPath->topLevelItem(r);
            if (other != row && QString::compare(other->text(1), text, Qt::CaseInsensitive) == 0) {
                text.clear();
                ShowError(QStringLiteral("The path is already used by another language."));
                handled = true;
            }
        }
        if (!handled)
            if (TProj* p = GetCurrProj())
                if (!text.toUpper().startsWith(p->FBaseDir.toUpper())) {
                    text.clear();
                    ShowError(QStringLiteral("The language directory must descend from the projects root directory."));
                    handled = true;
                }
        break;
    case cbtPathMustExist:
        // Here the directory has to exist already. The converted path serves the test only; the
        // cell keeps the user's spelling, with a trailing delimiter.
        if (!text.isEmpty() && QFileInfo(kx::fromWindowsPath(text)).isDir()) text = IncludeTrailingPathDelimiter(text);
        else text.clear();
        break;
    case cbtFileType: break;
    case cbtUpdateMode:
        // Asked only when the row changes to overwriting; closing the editor on a row already in
        // that mode asks nothing. On No the text is emptied and `handled` set, so the old mode
        // stays without an error message.
        if (text == sOverwrite && row && row->text(FColIndex) != text) {
            const QString q =
                QStringLiteral("\"%1\" will overwrite all files from the resource DLL project.\r\nDo you still want "
                               "to use the \"%2\" mode?")
                    .arg(sOverwrite, sOverwrite);
            if (AskQuestion(q, mtConfirmation, mbYesNo) != mrYes) {
                text.clear();
                handled = true;
            }
        }
        break;
    }
    if (!text.isEmpty() && row) row->setText(FColIndex, text);
    else if (text.isEmpty() && !handled) ShowError(emptyEditMessage(FPolyxComboBoxType));
    QTreeWidget* view = row ? row->treeWidget() : nullptr;
    // Runs after refused edits as well; the project list is the one view left out.
    if (view && view != lvProjects) lvLanguagesClick(view);
    editor->hide();
    if (FButton) FButton->hide();
    FButton = nullptr;
    // A null editor means that no edit is open, which the first test of this method and the
    // buttons rely on. FListItem is not cleared.
    FPolyxComboBox = nullptr;
}

// ---- buttons ------------------------------------------------------------------------

void TfrmLocalizedProjectWizard::btnRootDirClick(QObject* Sender)
{
    // Serves two callers: the button beside an open editor, with a sender, and
    // btnEditRootDirClick(), which passes null after setting FListItem to the selected row.
    if (!FListItem) return;
    QString dir = FListItem->text(1);
    if (!PolyxSelectDirectory(QStringLiteral("Select root directory for %1:").arg(FListItem->text(0)), QString(), 0, 8,
                              dir))
        return;
    // Beside an open editor the choice is only placed in the edit and is checked when the edit
    // ends. Otherwise it goes straight into the row, and OkToChange() tests it when the page is
    // left.
    if (Sender && FPolyxComboBox) FPolyxComboBox->setEditText(dir);
    else FListItem->setText(1, dir);
}

void TfrmLocalizedProjectWizard::btnPathsPathClick()
{
    if (!FListItem || !FPolyxComboBox) return;
    QString dir = FPolyxComboBox->currentText();
    if (!PolyxSelectDirectory(QStringLiteral("Select directory for %1:").arg(FListItem->text(0)), QString(), 0, 8, dir))
        return;
    FPolyxComboBox->setEditText(dir);
    lvPath->setFocus();
    // Ends the edit at once, so the chosen directory passes the same checks as a typed one,
    // wherever the focus is.
    FForceIt = true;
    ComboBoxExit();
    FForceIt = false;
}

void TfrmLocalizedProjectWizard::btnEditRootDirClick()
{
    const QList<QTreeWidgetItem*> rows = lvProjects->selectedItems();
    if (rows.isEmpty()) {
        ShowError(QStringLiteral("No items are selected."));
    } else if (rows.size() == 1) {
        FListItem = rows.front();
        btnRootDirClick(nullptr);
    } else {
        // With several rows selected, one choice is written to all of them; cancelling leaves each
        // as it was.
        QString dir;
        if (PolyxSelectDirectory(QStringLiteral("Select root directory for projects:"), QString(), 0, 8, dir))
            for (QTreeWidgetItem* r : rows) r->setText(1, dir);
    }
    // Forgets the row lent to btnRootDirClick(), so that a later button press cannot write to it.
    FListItem = nullptr;
}

void TfrmLocalizedProjectWizard::SelectAll(bool Checked)
{
    for (int i = 0; i < lvProjects->topLevelItemCount(); ++i)
        lvProjects->topLevelItem(i)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmLocalizedProjectWizard::btnAddFileClick()
{
    QStringList filters;
    if (PolyxFileTypes)
        for (int i = 0; i < PolyxFileTypes->Count(); ++i) filters << PolyxFileTypes->GetFilter(i);
    filters << QStringLiteral("All files (*.*)|*.*");
    OpenDialog1->Title = QStringLiteral("Open");
    OpenDialog1->Filter = filters.join(QLatin1Char('|'));
    if (!OpenDialog1->Execute()) return;
    // Falls back to the single file name when the dialog fills no list.
    const QStringList files = OpenDialog1->Files.isEmpty() ? QStringList{OpenDialog1->FileName} : OpenDialog1->Files;
    for (const QString& f : files) {
        auto* row = new QTreeWidgetItem(lvMiscFiles);
        row->setText(0, f);
        const int t = PolyxFileTypes ? PolyxFileTypes->ExtIndexOf(ExtractFileExt(f)) : -1;
        row->setText(1, t >= 0 ? PolyxFileTypes->GetPolyxFileType(t)->GetDesc() : SUnknown);
    }
    lvLanguagesClick(lvMiscFiles);
}

void TfrmLocalizedProjectWizard::btnRemoveFileClick()
{
    const QList<QTreeWidgetItem*> rows = lvMiscFiles->selectedItems();
    if (rows.isEmpty()) {
        ShowError(QStringLiteral("No files selected to remove."));
    } else if (AskQuestion(QStringLiteral("Remove selected files?"), mtConfirmation, mbYesNo) == mrYes) {
        // Runs backwards because taking a row out moves the later ones up. takeTopLevelItem()
        // gives up ownership, so the row has to be deleted here.
        for (int i = lvMiscFiles->topLevelItemCount() - 1; i >= 0; --i)
            if (lvMiscFiles->topLevelItem(i)->isSelected()) delete lvMiscFiles->takeTopLevelItem(i);
    }
    lvLanguagesClick(lvMiscFiles);
}

void TfrmLocalizedProjectWizard::ApplicationEvents1Idle()
{
    if (FCurrPage == pgSelectProjects) btnEditRootDir->setEnabled(!lvProjects->selectedItems().isEmpty());
    // Follows the number of rows, not the selection, so btnRemoveFileClick() still has to deal
    // with an empty selection itself.
    if (FCurrPage == pgMiscFiles) btnRemoveFile->setEnabled(lvMiscFiles->topLevelItemCount() > 0);
}

// ---- leaving a page -----------------------------------------------------------------

bool TfrmLocalizedProjectWizard::langChecksFail(bool (*failing)(const TLang&), const QString& Message)
{
    // One language that does not fail is enough, counted over all enabled projects together: with
    // two projects of three languages each, a single selected one passes. With no languages at all
    // the check fails and the message appears.
    for (const auto& p : FProjList)
        if (p->FEnabled)
            for (const auto& l : p->FLangList)
                if (!failing(*l)) return false;
    ShowError(Message);
    return true;
}

bool TfrmLocalizedProjectWizard::OkToChange(TMoveDirection Direction)
{
    // True lets the wizard leave the page. Where a page has data to collect, it is first read into
    // the project list, so that the checks see what the user has just entered.
    switch (FCurrPage) {
    case pgSelectProjects: {
        bool anyChecked = false;
        for (int i = 0; i < lvProjects->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lvProjects->topLevelItem(i);
            // Checked for every row and in both directions, even for projects that are not ticked.
            // Rows above a failing one have been handed to AddToProjList() by then.
            if (!DirectoryUsable(row->text(1))) {
                ShowError(QStringLiteral("Directory %1 does not exist.").arg(row->text(1)));
                return false;
            }
            const bool checked = row->checkState(0) == Qt::Checked;
            AddToProjList(row->text(0), row->text(1), true, checked, StrToLCID(row->text(2)));
            anyChecked = anyChecked || checked;
        }
        if (Direction == mdNext && !anyChecked) {
            ShowError(QStringLiteral("You need to select a project."));
            return false;
        }
        return true;
    }
    case pgSetActiveLang:
        GetDataFromUI(5, -1);
        return !langChecksFail([](const TLang& l) { return !l.FSelected; },
                               QStringLiteral("You need to select a language to activate."));
    case pgRemoveLangs:
        GetDataFromUI(4, -1);
        return !langChecksFail([](const TLang& l) { return !l.FSelected; },
                               QStringLiteral("You need to select a language to remove."));
    case pgSelectLanguages:
        GetDataFromUI(1, -1);
        // Going back is allowed with projects that have no language yet; only Next insists on one
        // for each enabled project.
        if (Direction == mdNext)
            for (int i = 0; i < ProjCount(); ++i) {
                TProj* p = FProjList[size_t(i)].get();
                if (!p->FEnabled || !p->FLangList.empty()) continue;
                ShowError(QStringLiteral("You need to select a language for project \"%1\".").arg(p->FName));
                // Brings the user to the project named in the message: its entry alone is selected
                // and made current, then the page is filled again from the project list.
                for (int k = 0; k < hlbSelectedLanguages->count(); ++k)
                    hlbSelectedLanguages->item(k)->setSelected(HintListBoxToProj(k) == i);
                for (int k = 0; k < hlbSelectedLanguages->count(); ++k)
                    if (HintListBoxToProj(k) == i)
                        hlbSelectedLanguages->setCurrentRow(k, QItemSelectionModel::ClearAndSelect);
                SetDataToUI(1);
                return false;
            }
        return true;
    case pgPath:
        GetDataFromUI(2, -1);
        if (Direction == mdNext)
            for (int i = 0; i < ProjCount(); ++i) {
                TProj* p = FProjList[size_t(i)].get();
                if (!p->FEnabled) continue;
                for (size_t k = 0; k < p->FLangList.size(); ++k) {
                    const TLang& l = *p->FLangList[k];
                    // The same upper-case prefix test as in ComboBoxExit(), repeated here because
                    // it covers all languages of all enabled projects, including paths never
                    // opened in the editor.
                    if (l.FPath.toUpper().startsWith(p->FBaseDir.toUpper())) continue;
                    ShowError(QStringLiteral(
                                  "%1: The directory \"%2\" for language \"%3\" must descend from the project's root "
                                  "directory \"%4\".")
                                  .arg(p->FName, l.FPath, l.FName, p->FBaseDir));
                    // The project is chosen first and the language row after it. Row k of lvPath
                    // is taken to be language k of that project; if there is no such row, nothing
                    // is selected.
                    for (int j = 0; j < hlbPaths->count(); ++j)
                        if (HintListBoxToProj(j) == i) hlbPaths->setCurrentRow(j, QItemSelectionModel::ClearAndSelect);
                    if (QTreeWidgetItem* row = lvPath->topLevelItem(int(k))) lvPath->setCurrentItem(row);
                    return false;
                }
            }
        return true;
    case pgMiscFiles: GetDataFromUI(6, -1); return true;
    case pgUpdateMode: GetDataFromUI(3, -1); return true;
    default: return true;
    }
}
