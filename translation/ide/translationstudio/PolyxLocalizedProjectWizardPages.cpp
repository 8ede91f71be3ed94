// The localized-project wizard's page movement, the filling and storing of
// each page's list from and into the project records, the finish summary
// and the closing of the form.
#include "translationstudio/PolyxLocalizedProjectWizardForm.h"

#include "translationstudio/PolyxProject.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace polyxwizardpages {

// Moves the wizard from page to page and carries data between the project records and the views.
// NextPrevClick is the hub: it closes an open in-place editor, asks OkToChange, lets NextPage step
// the index, then fills and shows the new page. On list pages FillProjectList runs SetDataToUI and
// GetDataFromUI once for each enabled project, so the defaults worked out for a view are in the
// records before later pages and BuildFinishLog read them. FHintListBox is the project list of the
// page on show, Tag picks its view, and FFilling keeps changes made by code from being stored as
// edits.
QString cell(QTreeWidgetItem* item, int column) { return item ? item->text(column) : QString(); }

// Gives the file name without directory and extension, so /work/app/app.kpxproj becomes app.
QString moduleName(const QString& fileName)
{
    const QString name = ExtractFileName(fileName);
    return name.left(name.size() - ExtractFileExt(name).size());
}

} // namespace polyxwizardpages

using namespace polyxwizardpages;

// Must agree with the Tag numbers given to buildListPage. An unknown Tag gives null, on which both
// SetDataToUI and GetDataFromUI return without doing anything.
TPolyxListView* TfrmLocalizedProjectWizard::viewOfTag(int Tag) const
{
    switch (Tag) {
    case 1: return lvLanguages;
    case 2: return lvPath;
    case 3: return lvUpdateMode;
    case 4: return lvLangsSelected;
    case 5: return lvSetActiveLang;
    case 6: return lvMiscFiles;
    default: return nullptr;
    }
}

// ---- moving between pages -----------------------------------------------------------

void TfrmLocalizedProjectWizard::NextPrevClick(QObject* Sender)
{
    if (FPolyxComboBox) {
        // The kind is read before ComboBoxExit, because it is still needed once the editor has
        // been closed.
        const TPolyxComboBoxType kind = FPolyxComboBoxType;
        FForceIt = true;
        ComboBoxExit();
        FForceIt = false;
        // For these two kinds the click only finishes the edit; the user has to press the button
        // again to change the page.
        if (kind == cbtLang || kind == cbtFileType) return;
    }
    const TMoveDirection direction = Sender == BackBtn ? mdPrevious : Sender == NextBtn ? mdNext : mdNone;
    if (direction == mdNone || OkToChange(direction)) {
        // NextPage changes FCurrPageIndex, so it is called once per move and only after OkToChange
        // has agreed.
        const TWizPage page = NextPage(direction);
        // The start, project and finish pages have no such list; for the others FillProjectList
        // sets it again below.
        FHintListBox = nullptr;
        switch (page) {
        case pgSelectProjects:
            // The rows are built on the first visit only, so coming back to this page does not
            // discard what the user changed in them. Execute sets the flag again after the form
            // closes.
            if (FFirstTimeSelecLang) {
                FFirstTimeSelecLang = false;
                FFilling = true;
                lvProjects->clear();
                for (const auto& p : FProjList) {
                    auto* row = new QTreeWidgetItem(lvProjects);
                    row->setText(0, p->FName);
                    row->setText(1, ExtractFilePath(p->FName));
                    row->setText(2, LCIDToStr(p->FBaseLang));
                    row->setCheckState(0, p->FEnabled ? Qt::Checked : Qt::Unchecked);
                }
                FFilling = false;
            }
            ShowPage(page);
            break;
        case pgSetActiveLang:
            FillProjectList(hlbSetActiveLang, 5);
            ShowPage(page);
            break;
        case pgRemoveLangs:
            FillProjectList(hlbLangsSelected, 4);
            ShowPage(page);
            break;
        case pgSelectLanguages:
            FillProjectList(hlbSelectedLanguages, 1);
            ShowPage(page);
            break;
        case pgPath:
            FillProjectList(hlbPaths, 2);
            ShowPage(page);
            break;
        case pgMiscFiles:
            FillProjectList(hlbMiscFiles, 6);
            ShowPage(page);
            break;
        case pgUpdateMode:
            FillProjectList(hlbUpdateMode, 3);
            ShowPage(page);
            break;
        case pgFinish:
            // Both options are set anew on each arrival here: statistics on and skipping off.
            // Removing languages uses neither, so they are hidden and switched off.
            cbStats->setVisible(FResDLLMode != rdmRemoveLang);
            cbSkipNotFoundDRCs->setVisible(FResDLLMode != rdmRemoveLang);
            cbStats->setChecked(FResDLLMode != rdmRemoveLang);
            cbSkipNotFoundDRCs->setChecked(false);
            BuildFinishLog();
            ShowPage(page);
            break;
        case pgDone: QDialog::done(mrOk); break;
        case pgNoChange: break;
        case pgStart: ShowPage(page); break;
        }
    }
    RefreshButtons();
}

// Steps FCurrPageIndex and returns the page found there. At either end it returns pgNoChange and
// leaves the index as it is. mdNone returns the present page, with the index held inside the list.
TWizPage TfrmLocalizedProjectWizard::NextPage(TMoveDirection Direction)
{
    if (FWizPages.empty()) return pgNoChange;
    switch (Direction) {
    case mdPrevious:
        if (FCurrPage == FirstPage() || FCurrPageIndex <= 0) return pgNoChange;
        return FWizPages[size_t(--FCurrPageIndex)];
    case mdNext:
        if (FCurrPage == pgDone || FCurrPageIndex + 1 >= int(FWizPages.size())) return pgNoChange;
        return FWizPages[size_t(++FCurrPageIndex)];
    case mdNone: break;
    }
    return FWizPages[size_t(qBound(0, FCurrPageIndex, int(FWizPages.size()) - 1))];
}

// For a normal run with seven pages FMaxPageIndex is 6, so indexes 0 to 5 show "Next" and 6 shows
// "Finish". The single page of rdmSetActiveLang shows "Finish" from the start.
void TfrmLocalizedProjectWizard::RefreshButtons()
{
    NextBtn->setText(FCurrPageIndex < FMaxPageIndex ? QStringLiteral("&Next >") : QStringLiteral("&Finish"));
    MarkerImage->setVisible(FCurrPage != pgStart);
    BackBtn->setEnabled(FCurrPageIndex > 0);
}

void TfrmLocalizedProjectWizard::ShowPage(TWizPage Page)
{
    FCurrPage = Page;
    // pgDone and pgNoChange have no widget in the stack, so only values up to pgFinish may be used
    // as an index.
    if (Page <= pgFinish) PageControl->setCurrentIndex(int(Page));
    if (FHintListBox && FHintListBox->count() > 0) {
        // FFilling is off here, so selecting the first project raises the signal that loads its
        // data into the view.
        FHintListBox->clearSelection();
        FHintListBox->setCurrentRow(0);
    }
}

// Lists the enabled projects of a page and gives each record the page's defaults. The item's row
// and the record index can differ, which is why the index is kept in the item's user data.
void TfrmLocalizedProjectWizard::FillProjectList(THintListBox* ListBox, int Tag)
{
    FHintListBox = ListBox;
    FFilling = true;
    ListBox->clear();
    FFilling = false;
    for (int i = 0; i < ProjCount(); ++i) {
        if (!FProjList[size_t(i)]->FEnabled) continue;
        auto* item = new QListWidgetItem(ExtractFileName(FProjList[size_t(i)]->FName));
        item->setData(Qt::UserRole, i);
        FFilling = true;
        ListBox->addItem(item);
        ListBox->clearSelection();
        // SetDataToUI works on the current row, so the new item has to be made current before the
        // call below.
        ListBox->setCurrentItem(item);
        FFilling = false;
        // Every chosen project passes once through the page and takes its defaults.
        SetDataToUI(Tag);
        // The row is passed as ForceGet so that this project is stored whatever its selection
        // state. On the path page, for instance, this turns an empty path into the root plus the
        // extension.
        GetDataFromUI(Tag, ListBox->row(item));
    }
    // Set again because SetDataToUI ends by clearing FFilling; the flag does not nest.
    FFilling = true;
    ListBox->clearSelection();
    if (ListBox->count() > 0) ListBox->setCurrentRow(0);
    FFilling = false;
    UpdateProjNameHintText(ListBox);
}

void TfrmLocalizedProjectWizard::UpdateProjNameHintText(QObject* Sender)
{
    if (!FHintListBox || FHintListBox->count() == 0) return;
    // The sender can be the project list, the splitter or the status bar. An object without the
    // property gives 0 and is ignored.
    const int tag = Sender ? Sender->property("Tag").toInt() : 0;
    if (tag <= 0 || tag > 6) return;
    QStatusBar* bar = sbProject[tag];
    if (FHintListBox->selectedItems().size() > 1) {
        bar->setToolTip(QStringLiteral("Multiple projects"));
        bar->showMessage(QStringLiteral("Multiple projects"));
    } else if (TProj* p = GetCurrProj()) {
        bar->setToolTip(p->FName);
        // The middle is cut out, which keeps both the start of the path and the file name
        // readable. The lower limit of 20 covers a bar that has not been laid out yet.
        bar->showMessage(bar->fontMetrics().elidedText(p->FName, Qt::ElideMiddle, qMax(20, bar->width())));
    }
    // Refills the view from the records, also after a mere resize, so edits have to be in the
    // records already; lvLanguagesClick stores them as they happen.
    SetDataToUI(tag);
}

// ---- filling and storing a page -----------------------------------------------------

void TfrmLocalizedProjectWizard::SetDataToUI(int Tag)
{
    // With several projects selected, the view shows the current one only.
    FProj = GetCurrProj();
    if (!FProj) return;
    TPolyxListView* view = viewOfTag(Tag);
    if (!view) return;
    FFilling = true;
    view->clear();
    switch (Tag) {
    case 1: {
        for (const TCreatorLanguage& l : CreatorLanguages(FProj->FName)) {
            // When adding, languages the project already has are left out, compared by locale ID
            // with the stored list.
            if (FResDLLMode == rdmAddLang
                && std::any_of(FProj->FOrigLangList.begin(), FProj->FOrigLangList.end(),
                               [&](const auto& o) { return o->FLCID == l.LCID; }))
                continue;
            // Text before character 4 is the extension and text after it the name. A line without
            // the separator is used whole as the name, and its extension stays empty.
            const int sep = l.Line.indexOf(QChar(4));
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, sep < 0 ? l.Line : l.Line.mid(sep + 1));
            row->setText(1, LCIDToStr(l.LCID));
            row->setText(2, sep < 0 ? QString() : l.Line.left(sep));
            row->setData(0, Qt::UserRole, uint(l.LCID));
            bool checked = false;
            // Once languages are chosen, the records decide what is ticked, and their extension
            // replaces the default one. With none chosen, the disk is searched instead.
            if (!FProj->FLangList.empty()) {
                for (const auto& lang : FProj->FLangList)
                    if (lang->FLCID == l.LCID) {
                        checked = true;
                        row->setText(2, lang->FExt);
                    }
            } else {
                // An old-layout resource project: EXT/<project file> under the root.
                const QString old = IncludeTrailingPathDelimiter(kx::fromWindowsPath(FProj->FBaseDir)) + row->text(2)
                                    + QStringLiteral("/") + ExtractFileName(FProj->FName);
                // For the root /work/app, extension DEU and project app.kpxproj, the row is ticked
                // if /work/app/DEU/app.kpxproj exists. The check for an empty extension keeps the
                // project file in the root itself from counting.
                checked = !row->text(2).isEmpty() && QFileInfo::exists(old);
            }
            row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
        break;
    }
    case 2:
        for (const auto& lang : FProj->FLangList) {
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, lang->FName);
            // A language without a path gets the root plus its extension: /work/app and DEU give
            // /work/app/DEU.
            row->setText(1, lang->FPath.isEmpty() ? IncludeTrailingPathDelimiter(FProj->FBaseDir) + lang->FExt
                                                  : lang->FPath);
        }
        break;
    case 3:
        for (const auto& lang : FProj->FLangList) {
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, lang->FName);
            QString mode = lang->FUpdateMode;
            // Only an undecided language is looked up; a stored mode is kept. With the path
            // /work/app/DEU and project app.kpxproj, either app_DEU.kpxproj or app.kpxproj in that
            // directory gives "Update", and neither gives "Create new".
            if (mode.isEmpty()) {
                const QString dir = IncludeTrailingPathDelimiter(kx::fromWindowsPath(lang->FPath));
                const QString last = ExtractFileName(ExcludeTrailingPathDelimiter(kx::fromWindowsPath(lang->FPath)));
                if (QFileInfo::exists(dir + moduleName(FProj->FName) + QStringLiteral("_") + last
                                      + QStringLiteral(".kpxproj"))
                    || QFileInfo::exists(dir + ExtractFileName(FProj->FName)))
                    mode = sUpdate;
                else mode = sCreateNew;
            }
            row->setText(1, mode);
        }
        break;
    case 4:
        for (const auto& lang : FProj->FLangList) {
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, lang->FName);
            row->setCheckState(0, lang->FSelected ? Qt::Checked : Qt::Unchecked);
        }
        break;
    case 5:
        for (const auto& lang : FProj->FLangList) (new QTreeWidgetItem(view))->setText(0, lang->FName);
        break;
    case 6:
        for (const auto& mf : FProj->FMiscFilesList) {
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, mf->Name);
            row->setText(1, mf->Kind);
        }
        break;
    }
    FFilling = false;
}

// Stores the view's rows into each selected project, and into row ForceGet even if it is not
// selected; -1 forces none. FProj is left at the last project stored.
bool TfrmLocalizedProjectWizard::GetDataFromUI(int Tag, int ForceGet)
{
    if (!FHintListBox) return true;
    TPolyxListView* view = viewOfTag(Tag);
    if (!view) return true;
    for (int i = 0; i < FHintListBox->count(); ++i) {
        if (!FHintListBox->item(i)->isSelected() && i != ForceGet) continue;
        FProj = GetProj(HintListBoxToProj(i));
        if (!FProj) continue;
        auto& langs = FProj->FLangList;
        const int rows = view->topLevelItemCount();
        switch (Tag) {
        case 1: {
            for (int r = 0; r < rows; ++r) {
                QTreeWidgetItem* row = view->topLevelItem(r);
                if (row->checkState(0) == Qt::Checked) continue;
                // Unticked languages go first, matched by name without regard to case. Languages
                // that have no row in the view are not touched.
                langs.erase(std::remove_if(langs.begin(), langs.end(),
                                           [&](const auto& l) {
                                               return QString::compare(l->FName, row->text(0), Qt::CaseInsensitive)
                                                      == 0;
                                           }),
                            langs.end());
            }
            for (int r = 0; r < rows; ++r) {
                QTreeWidgetItem* row = view->topLevelItem(r);
                if (row->checkState(0) != Qt::Checked) continue;
                auto it = std::find_if(langs.begin(), langs.end(), [&](const auto& l) {
                    return QString::compare(l->FName, row->text(0), Qt::CaseInsensitive) == 0;
                });
                // A new language starts with an empty path and update mode, which the later pages
                // fill in. A language already present is updated in place and so keeps both.
                if (it == langs.end()) {
                    auto lang = std::make_unique<TLang>();
                    lang->FName = row->text(0);
                    lang->FLCID = StrToLCID(row->text(1));
                    lang->FExt = row->text(2);
                    auto at = std::find_if(langs.begin(), langs.end(), [&](const auto& l) {
                        return QString::compare(l->FName, row->text(0), Qt::CaseInsensitive) > 0;
                    });
                    langs.insert(at, std::move(lang));
                } else {
                    (*it)->FName = row->text(0);
                    (*it)->FLCID = StrToLCID(row->text(1));
                    (*it)->FExt = row->text(2);
                }
            }
            SortLangList(langs);
            break;
        }
        // Paths and update modes are matched by position, since the rows were made from the same
        // list. The second bound is needed when several projects are selected: three rows stored
        // into a project with two languages set only those two.
        case 2:
            for (int r = 0; r < rows && r < int(langs.size()); ++r)
                langs[size_t(r)]->FPath = view->topLevelItem(r)->text(1);
            break;
        case 3:
            for (int r = 0; r < rows && r < int(langs.size()); ++r)
                langs[size_t(r)]->FUpdateMode = view->topLevelItem(r)->text(1);
            break;
        case 4:
        case 5:
            // Here languages are matched by name, so a project lacking one of the shown languages
            // is simply not affected by that row. The removal page reads the tick, the active
            // language page the selected row.
            for (int r = 0; r < rows; ++r) {
                QTreeWidgetItem* row = view->topLevelItem(r);
                for (const auto& l : langs)
                    if (l->FName == row->text(0))
                        l->FSelected = Tag == 4 ? row->checkState(0) == Qt::Checked : row->isSelected();
            }
            break;
        case 6:
            // Files have no identity beyond their row, so the list is rebuilt from the view, which
            // also covers added and removed rows.
            FProj->FMiscFilesList.clear();
            for (int r = 0; r < rows; ++r)
                FProj->FMiscFilesList.push_back(
                    std::make_unique<TMiscFile>(view->topLevelItem(r)->text(0), view->topLevelItem(r)->text(1)));
            break;
        }
    }
    return true;
}

// Serves every list page, not just the languages; the sender's Tag tells which view to store.
void TfrmLocalizedProjectWizard::lvLanguagesClick(QObject* Sender)
{
    if (FFilling || !Sender) return;
    GetDataFromUI(Sender->property("Tag").toInt(), -1);
}

// ---- finish page --------------------------------------------------------------------

QString TfrmLocalizedProjectWizard::GetCaption(const TLang& Lang, int P, int L, bool Remove) const
{
    // Eight hexadecimal digits padded with zeros, so locale ID 1031 becomes $00000407.
    const QString lcid = QStringLiteral("$%1").arg(Lang.FLCID, 8, 16, QLatin1Char('0'));
    if (Remove || FResDLLMode == rdmRemoveLang) {
        // Without a project number the short wording is used, with no numbering and no locale ID.
        if (P <= 0) return QStringLiteral("Removing %1 language").arg(Lang.FName);
        return QStringLiteral("%1.%2) Remove %3 language (locale ID: %4)").arg(P).arg(L).arg(Lang.FName, lcid);
    }
    if (P <= 0) return QStringLiteral("%1 %2 language").arg(Lang.FUpdateMode, Lang.FName);
    // The texts are put in with a single arg call, so a percent sign followed by a digit in a path
    // or name is not mistaken for a placeholder.
    return QStringLiteral("%1.%2) %3 %4 language (locale ID: %5) with extension \"%6\" in directory \"%7\"")
        .arg(P)
        .arg(L)
        .arg(Lang.FUpdateMode, Lang.FName, lcid, Lang.FExt, Lang.FPath);
}

void TfrmLocalizedProjectWizard::BuildFinishLog()
{
    WizMsgLog->clear();
    // Indents in units of an average character of the log's font.  A project
    // line starts at the margin, a language line one unit in; lines that
    // wrap go on two units further in than the project line.
    const int avg = QFontMetrics(WizMsgLog->font()).horizontalAdvance(QStringLiteral("AaEeIiWwZz09")) / 12;
    QTextCursor cursor(WizMsgLog->document());
    bool first = true;
    auto add = [&](const QString& line, int firstIndent, int leftIndent) {
        QTextBlockFormat f;
        // The negative text indent pulls the first line back to firstIndent. With an average width
        // of 7, a language line starts at 7 and its wrapped lines at 21; a project line starts at
        // 0 and wraps to 14.
        f.setLeftMargin(firstIndent + leftIndent);
        f.setTextIndent(-leftIndent);
        // A cleared document still holds one empty block. The first line uses that block, as
        // inserting another would leave a blank line at the top.
        if (first) cursor.setBlockFormat(f);
        else cursor.insertBlock(f);
        first = false;
        cursor.insertText(line);
    };
    int p = 0;
    for (const auto& proj : FProjList) {
        if (!proj->FEnabled) continue;
        const bool remove = FResDLLMode == rdmRemoveLang;
        // A project with no language ticked for removal is left out before it is counted, so the
        // project numbers have no gaps.
        if (remove
            && std::none_of(proj->FLangList.begin(), proj->FLangList.end(), [](const auto& l) { return l->FSelected; }))
            continue;
        ++p;
        add(QStringLiteral("%1) Project: %2").arg(p).arg(proj->FName), 0, 2 * avg);
        int l = 1;
        for (const auto& lang : proj->FLangList) {
            if (remove && !lang->FSelected) continue;
            add(GetCaption(*lang, p, l++, false), avg, 2 * avg);
        }
        // Stored languages that are no longer chosen are listed as removals, matched by extension.
        // If DEU and FRA were stored and DEU and ESP are chosen now, FRA follows as item 1.3.
        if (FResDLLMode == rdmNormal)
            for (const auto& orig : proj->FOrigLangList)
                if (std::none_of(proj->FLangList.begin(), proj->FLangList.end(),
                                 [&](const auto& n) { return n->FExt == orig->FExt; }))
                    add(GetCaption(*orig, p, l++, true), avg, 2 * avg);
    }
    // The flag is still set only if no project line was written.
    if (first) add(QStringLiteral("Nothing to do."), 0, 2 * avg);
    add(QString(), 0, 2 * avg);
    WizMsgLog->moveCursor(QTextCursor::Start);
}

// ---- closing ------------------------------------------------------------------------

void TfrmLocalizedProjectWizard::done(int r)
{
    // Only a cancel is questioned. FForceExit skips the question when the wizard closes itself,
    // and declining leaves the form open.
    if (r == mrCancel && !FForceExit
        && AskQuestion(QStringLiteral("Cancel %1?").arg(windowTitle()), mtConfirmation, mbYesNo) != mrYes)
        return;
    QDialog::done(r);
}

int TfrmLocalizedProjectWizard::ModeHelpContext() const
{
    // Indexed by the TResDLLMode value, so the entries must follow that enumeration and a new mode
    // needs an entry here.
    static const int contexts[] = {7010, 7012, 7013, 7014, 7015};
    return contexts[int(FResDLLMode)];
}

void TfrmLocalizedProjectWizard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(ModeHelpContext());
        event->accept();
        return;
    }
    // Other keys keep the dialog's usual behaviour, such as Enter pressing the default button.
    QDialog::keyPressEvent(event);
}

void TfrmLocalizedProjectWizard::Timer1Timer()
{
    // The timer repeats every 100 ms, so it is stopped before the message; otherwise it could fire
    // again while the message is open.
    Timer1->stop();
    FForceExit = true;
    ShowError(QStringLiteral("There is no active project."));
    QDialog::done(mrCancel);
}
