// The translator editor form offscreen: loading and reloading, captions,
// the save of disagreeing counts, status rules and the revert question,
// dirty rows, closing, find-next, the shortcuts, and bad notes files.
#include "EditorFormFixture.h"

#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "rtl/SysUtils.h"

#include <kxtest/QtPrinters.h>

#include <QTreeWidget>

using namespace edtest;

namespace {

// The tests write .ed files and their notes with files.make, load one into the offscreen editor
// form, act on it through the grid or the form's methods, and then compare the grid cells, the
// items behind them and the log in mgrLog(). Row 0 of the grid holds the captions, so items begin
// at row 1, while manager indexes begin at 0. Dialogs are answered from DialogScript, so an answer
// has to be pushed before the call that asks. Settings such as TranslatedStatus and
// PolyxRevertToOrig outlive the form, and the tests that change them set them back at their end.
class TranslatorFormTest : public EdFormTest {};

} // namespace

TEST_F(TranslatorFormTest, LoadsTheRowsOfTheNotesAndNamesTheLanguageColumns)
{
    const QString file =
        files.make(QStringLiteral("a.ed"), {{"A", "One", "Un", rsTranslated}, {"B", "Two", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    ASSERT_EQ(form->FileName(), file);
    // Two items and the caption row make three rows.
    ASSERT_EQ(grid()->RowCount(), 3);
    EXPECT_EQ(grid()->GetCells(col(idColId), 2), QStringLiteral("B"));
    EXPECT_EQ(grid()->GetCells(col(idColOrig), 1), QStringLiteral("One"));
    EXPECT_EQ(grid()->GetCells(col(idColStatus), 1), QStringLiteral("Translated"));
    EXPECT_EQ(grid()->GetCells(col(idColOrig), 0), LCIDToLangName(LCID_EN));
    EXPECT_EQ(grid()->GetCells(col(idColCurr), 0), LCIDToLangName(LCID_FR));
    EXPECT_EQ(grid()->GetCells(col(idColPrevCurr), 0), QStringLiteral("Previous ") + LCIDToLangName(LCID_FR));
    // The two -1 arguments name no column and no item, so the cursor goes to the first item row.
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(grid()->Col(), 1);
    EXPECT_EQ(form->FileStats().Translated, 1);
    EXPECT_EQ(form->FileStats().UnTranslated, 1);
    EXPECT_TRUE(mgrLog().saves.empty()); // the stored counts agree
    EXPECT_FALSE(form->IsDirty());
}

TEST_F(TranslatorFormTest, SameLanguagesAreMarkedOriginalAndTranslated)
{
    // With one language on both sides the bare name would caption two columns alike, so the form
    // has to add a suffix to tell them apart.
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "One", rsUnTranslated}}, LCID_EN, LCID_EN);
    form->LoadFromFile(file, -1, -1);
    const QString name = LCIDToLangName(LCID_EN);
    EXPECT_EQ(grid()->GetCells(col(idColOrig), 0), name + QStringLiteral(" (original)"));
    EXPECT_EQ(grid()->GetCells(col(idColCurr), 0), name + QStringLiteral(" (translated)"));
    EXPECT_EQ(grid()->GetCells(col(idColPrevOrig), 0),
              QStringLiteral("Previous ") + name + QStringLiteral(" (original)"));
}

TEST_F(TranslatorFormTest, DisagreeingStoredCountsAreSavedOnceWithoutTheTranslatedFile)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "Un", rsTranslated}});
    const QString notes = TEdMgr::FileNameToNoteName(file);
    // The lookbehind matches only the digits after the property's tag, so the replacement changes
    // the stored number and leaves the markup well-formed.
    const QRegularExpression stored(QStringLiteral("(?<=prop-type=\"Translated\">)\\d+"));
    QString xml = QString::fromUtf8(readAll(notes));
    // Without this check a change in the notes format would leave the counts untouched, and the
    // test would no longer exercise the repair.
    ASSERT_TRUE(xml.contains(stored));
    // The file holds one translated item, so a stored 7 disagrees with the 1 counted on loading.
    xml.replace(stored, QStringLiteral("7"));
    writeAll(notes, xml.toUtf8());
    form->LoadFromFile(file, -1, -1);
    // The single false stands for a save that leaves the translated file alone; a save asked for
    // by the user logs true.
    ASSERT_EQ(mgrLog().saves, std::vector<bool>{false});
    EXPECT_TRUE(QString::fromUtf8(readAll(notes)).contains(QStringLiteral("prop-type=\"Translated\">1<")));
    // Loaded again, the counts agree: no second save.
    translator->form.reset();
    // The reset gave up the old form, so the fixture's pointer must be renewed before grid() or
    // form is used again.
    form = translator->Form();
    form->show();
    form->LoadFromFile(file, -1, -1);
    EXPECT_EQ(mgrLog().saves.size(), 1u);
}

TEST_F(TranslatorFormTest, AnUnchangedFileIsNotReloadedAndATouchedOneIs)
{
    const QString file =
        files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}, {"B", "Two", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    ASSERT_EQ(mgrLog().created, 1);
    // The second argument is a column id and the third a manager index, so this asks for the
    // translation cell of item B.
    form->LoadFromFile(file, idColCurr, 1); // the cursor moves only
    EXPECT_EQ(mgrLog().created, 1);
    // Rows and manager indexes are different numbers; the model translates between them.
    EXPECT_EQ(grid()->Row(), grid()->Model()->GetMgrToRow(1));
    EXPECT_EQ(grid()->Col(), col(idColCurr));
    // Dates count in days, so the file becomes one day older. A reload therefore follows from a
    // changed date, not only from a newer one. FileSetDate answers 0 on success.
    ASSERT_EQ(FileSetDate(file, DateOfFile(file) - 1.0), 0);
    form->LoadFromFile(file, -1, -1);
    EXPECT_EQ(mgrLog().created, 2);
}

TEST_F(TranslatorFormTest, TypingMakesAnItemTranslatedUnlessItEqualsTheOriginal)
{
    struct Case {
        const char* typed;
        TResStatus translatedStatus;
        TResStatus expected;
    };
    // "ONE" differs from the original "One" only in case and still counts as equal, so the item
    // stays untranslated. Any real translation takes the status held in TranslatedStatus, as the
    // last two cases show with the same text and different settings.
    const Case cases[] = {{"ONE", rsTranslated, rsUnTranslated},
                          {"Un", rsTranslated, rsTranslated},
                          {"Un", rsNewlyTranslated, rsNewlyTranslated}};
    const TResStatus saved = TranslatedStatus;
    for (const Case& c : cases) {
        const QString file = files.make(QStringLiteral("t.ed"), {{"A", "One", "", rsUnTranslated}});
        // Each pass writes t.ed again, so the form is hidden and shown between passes to keep the
        // item edited in the last pass out of the next one.
        form->FormHide();
        form->show();
        form->LoadFromFile(file, -1, -1);
        TranslatedStatus = c.translatedStatus;
        EXPECT_TRUE(type(col(idColCurr), 1, QString::fromUtf8(c.typed)));
        EXPECT_EQ(item(1)->GetStatus(), c.expected) << c.typed;
        EXPECT_EQ(item(1)->GetXlatText(), QString::fromUtf8(c.typed));
    }
    // TranslatedStatus is shared with the other tests, and the EXPECT checks above do not leave
    // the function, so a failed case still gets here.
    TranslatedStatus = saved;
}

TEST_F(TranslatorFormTest, EachStatusOffersItsTransitions)
{
    // The ids equal the manager indexes, so item s below is the one whose expected list is
    // expected[s].
    const QString file = files.make(QStringLiteral("a.ed"), {{"0", "a", "", rsUnTranslated},
                                                             {"1", "b", "", rsTranslated},
                                                             {"2", "c", "", rsAutoTranslated},
                                                             {"3", "d", "", rsUnused},
                                                             {"4", "e", "", rsNewlyTranslated},
                                                             {"5", "f", "", rsHold},
                                                             {"6", "g", "", rsDoNotTranslate},
                                                             {"7", "h", "", rsEgged}});
    form->LoadFromFile(file, -1, -1);
    const QStringList base{"Untranslated", "Translated", "Don't Translate", "Hold"};
    // "Auto Translated" and "Newly Translated" are offered only to an item that already has that
    // status. Unused and egged items offer nothing, and a item marked as not to be translated
    // cannot go straight to "Translated".
    const QStringList expected[] = {base,
                                    base,
                                    base + QStringList{"Auto Translated"},
                                    {},
                                    {"Untranslated", "Translated", "Newly Translated"},
                                    base,
                                    {"Untranslated", "Don't Translate", "Hold"},
                                    {}};
    for (int s = 0; s < 8; ++s) {
        const int row = grid()->Model()->GetMgrToRow(s);
        EXPECT_EQ(form->StatusLookupValues(row), expected[s]) << s;
        // StatusHasLookupValues takes no row and answers for the current cell, so the cursor must
        // be moved first.
        grid()->SetCurrentCell(col(idColStatus), row);
        EXPECT_EQ(form->StatusHasLookupValues(), !expected[s].isEmpty()) << s;
    }
    // A row without item has no status to offer.
    EXPECT_THROW(form->StatusLookupValues(0), Exception);
}

TEST_F(TranslatorFormTest, TheRevertQuestionRestoresOrRevertsAndRemembersItsAnswer)
{
    const QString file = files.make(QStringLiteral("a.ed"),
                                    {{"A", "One", "Un", rsAutoTranslated}, {"B", "Two", "Deux", rsAutoTranslated}});
    form->LoadFromFile(file, -1, -1);
    const int sc = col(idColStatus);
    // Takes the path of a user's edit: the combo box asks whether it may show, the cell gets its
    // new text, and ValidateCell applies it. The result tells whether the change was accepted.
    // canShow starts false, so the form itself must allow the list.
    auto toHold = [&](int row) {
        grid()->SetCurrentCell(sc, row);
        bool canShow = false;
        form->PolyxGridInplaceComboBoxShowing(canShow);
        EXPECT_TRUE(canShow);
        grid()->SetCells(sc, row, QStringLiteral("Hold"));
        return grid()->ValidateCell(sc, row);
    };
    // Cancel refuses the whole edit: ValidateCell answers false, and both status and text stay as
    // they were.
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(toHold(1));
    EXPECT_EQ(item(1)->GetStatus(), rsAutoTranslated);
    EXPECT_EQ(item(1)->GetXlatText(), QStringLiteral("Un"));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("Do you want the current translation to revert to its original value?"));
    EXPECT_EQ(kx::DialogScript::asked()[0].buttons, mbYesNoCancel);

    kx::DialogScript::pushChecked(mrYes, true); // yes, and do not ask again
    EXPECT_TRUE(toHold(1));
    EXPECT_EQ(item(1)->GetStatus(), rsHold);
    // Yes replaces the translation "Un" with the original text "One"; the status changes to Hold
    // as well.
    EXPECT_EQ(item(1)->GetXlatText(), QStringLiteral("One"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(PolyxBaseRegKey()));
    // The answer and the wish not to be asked again are stored as two values, Yes being kept as 1.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("RevertToOrig")), 1);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("RevertToOrig_DontAskAgain")));

    EXPECT_TRUE(toHold(2)); // answered from the setting
    // Still two questions, the cancelled one and the one answered Yes; the change in row 2 asked
    // nothing and needed no pushed answer.
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(item(2)->GetXlatText(), QStringLiteral("Two"));
    // Both settings stay in force beyond this form, so they are reset to let later tests be asked
    // again.
    PolyxRevertToOrig = 0;
    PolyxRevertToOrigDontAsk = false;
}

TEST_F(TranslatorFormTest, AnUnusedItemKeepsItsStatusUnderChangeToTranslated)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnused}, {"B", "Two", "", rsHold}});
    form->LoadFromFile(file, -1, -1);
    // The command works on the selected rows, so both items are selected to show that one is
    // skipped while the other changes in the same run.
    grid()->SelectAllRows();
    form->ChangeToXlatExecute();
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(0))->GetStatus(), rsUnused);
    // The expected value is the setting itself, since the command gives the status held in
    // TranslatedStatus rather than a fixed one.
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(1))->GetStatus(), TranslatedStatus);
}

TEST_F(TranslatorFormTest, EditsMakeTheEditorDirtyAndSavingCleansIt)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    // An idle pass runs before the edit as well, to show that loading alone does not count as a
    // change.
    form->DoIdle(1);
    EXPECT_FALSE(form->IsDirty());
    ASSERT_TRUE(type(col(idColCurr), 1, QStringLiteral("Un")));
    form->DoIdle(1);
    EXPECT_TRUE(form->IsDirty());
    // The enabled state is worked out in Update, so it has to run before Enabled is read.
    form->Action(QStringLiteral("FileSave"))->Update();
    EXPECT_TRUE(form->Action(QStringLiteral("FileSave"))->Enabled());
    ASSERT_TRUE(form->SaveToFile());
    EXPECT_FALSE(form->IsDirty());
    // true marks a save that includes the translated file, unlike the repair of stored counts,
    // which logs false.
    EXPECT_EQ(mgrLog().saves, std::vector<bool>{true});
    EXPECT_TRUE(readAll(TEdMgr::FileNameToNoteName(file)).contains("Un"));
}

TEST_F(TranslatorFormTest, ClosingADirtyEditorAsksAndOffersOnlyYesAndNoWhenTheApplicationEnds)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    ASSERT_TRUE(type(col(idColCurr), 1, QStringLiteral("Un")));
    form->DoIdle(1);
    kx::DialogScript::push(mrCancel);
    // Cancel keeps the editor open with its changes, which is why the next call still has
    // something to ask about.
    EXPECT_FALSE(form->CanQuit(false));
    kx::DialogScript::push(mrNo);
    // The argument true says that the application is ending. Cancel is then not among the buttons,
    // so the question can only save or drop the changes, and here the answer No lets the form
    // quit.
    EXPECT_TRUE(form->CanQuit(true));
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("Translation has changed. Save?"));
    EXPECT_EQ(asked[0].buttons, mbYesNoCancel);
    EXPECT_EQ(asked[1].buttons, mbYesNo);
    EXPECT_TRUE(form->FileName().isEmpty()); // No: the changes are dropped
    EXPECT_TRUE(mgrLog().saves.empty());
}

TEST_F(TranslatorFormTest, YesSavesBeforeClosing)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    ASSERT_TRUE(type(col(idColCurr), 1, QStringLiteral("Un")));
    form->DoIdle(1);
    kx::DialogScript::push(mrYes);
    // The question is answered from the script inside this call, so the save has already happened
    // when it returns.
    EXPECT_TRUE(form->FormCloseQuery(false));
    EXPECT_EQ(mgrLog().saves, std::vector<bool>{true});
    EXPECT_TRUE(form->isHidden());
    // Closing also gives up the manager, so code that uses Mgr() after a close must expect null.
    EXPECT_EQ(form->Mgr(), nullptr);
}

TEST_F(TranslatorFormTest, FindNextMovesToTheNextUntranslatedItemAndRestartsOnce)
{
    const QString file =
        files.make(QStringLiteral("a.ed"),
                   {{"A", "a", "x", rsTranslated}, {"B", "b", "", rsUnTranslated}, {"C", "c", "x", rsTranslated}});
    form->LoadFromFile(file, -1, -1);
    // The cursor stands on A, which is translated, so the search passes it and stops at B without
    // a question.
    form->FindNextExecute();
    EXPECT_EQ(grid()->Row(), grid()->Model()->GetMgrToRow(1));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // With B set to translated no untranslated item is left, so the next search must run to the
    // end.
    item(grid()->Row())->SetStatus(rsTranslated);
    kx::DialogScript::push(mrYes);
    form->FindNextExecute();
    const auto asked = kx::DialogScript::asked();
    // The search asks whether to start again, and after Yes it finds nothing from the top either.
    // It then reports that and ends instead of asking a second time, so there are two dialogs for
    // one pushed answer.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("No untranslated item found.\r\nStart from the beginning?"));
    EXPECT_EQ(asked[0].buttons, mbYesNo);
    EXPECT_EQ(asked[1].text, QStringLiteral("There are no more untranslated items."));
}

TEST_F(TranslatorFormTest, TheElevenShortcutsComeAndGoWithTheForm)
{
    // Picks this form's entries out of the common shortcut list and joins key and modifiers into
    // one number, in the order of registration. The comparison below therefore checks the order
    // too.
    auto mine = [this] {
        QList<int> keys;
        for (const TPolyxShortcut& s : PolyxShortcuts)
            if (s.FForm == form) keys << (s.FKey | int(s.FShift));
        return keys;
    };
    const QList<int> keys = mine();
    const int ctrl = int(Qt::ControlModifier);
    EXPECT_EQ(keys, (QList<int>{ctrl | Qt::Key_F, ctrl | Qt::Key_W, ctrl | Qt::Key_E, ctrl | Qt::Key_S,
                                ctrl | Qt::Key_D, ctrl | Qt::Key_P, ctrl | Qt::Key_O, ctrl | Qt::Key_T,
                                ctrl | Qt::Key_N, ctrl | Qt::Key_A, ctrl | Qt::Key_Q}));
    // This reference keeps the file type alive after the editor is gone, so that it can still be
    // looked up in the list.
    const IPtr<IPolyxFileType> type = translator->PolyxFileType();
    ASSERT_GE(PolyxFileTypes->IndexOf(type), 0);
    translator->form.reset();
    EXPECT_TRUE(mine().isEmpty());
    EXPECT_LT(PolyxFileTypes->IndexOf(type), 0) << "the editor unregisters its file type";
}

TEST_F(TranslatorFormTest, TheColumnOrderAndWidthsAreKeptBetweenEditors)
{
    const int moved = col(idColStatus);
    // Moves the status column to position 1, as dragging its header would.
    form->PolyxGridColumnMoved(moved, 1);
    EXPECT_EQ(form->ColIds()[1], idColStatus);
    translator->form.reset();
    // The new form has to take its order from what the old one stored, since the two share no
    // widget.
    form = translator->Form();
    EXPECT_EQ(form->ColIds()[1], idColStatus);
    EXPECT_EQ(form->ColIds()[2], idColId);
    // StatusCol holds a position rather than a column id, so it has to follow the move.
    EXPECT_EQ(grid()->StatusCol, 1);
}

TEST_F(TranslatorFormTest, ANotesFileThatCannotBeReadLeavesTheEditorOnItsFile)
{
    const QString good = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    const QString bad = files.make(QStringLiteral("b.ed"), {{"B", "Two", "", rsUnTranslated}});
    // The notes file exists but ends inside a tag, so the failure comes from reading it and not
    // from the check for a missing file.
    writeAll(TEdMgr::FileNameToNoteName(bad), "<xliff><file><body><trans-unit"); // not well-formed
    form->LoadFromFile(good, -1, -1);
    // The exception reaches the caller. The form must not have given up its old manager by then,
    // or the checks below would find no file and no rows.
    EXPECT_ANY_THROW(form->LoadFromFile(bad, -1, -1));
    EXPECT_EQ(form->FileName(), good);
    ASSERT_NE(form->Mgr(), nullptr);
    EXPECT_EQ(grid()->GetCells(col(idColId), 1), QStringLiteral("A"));
}

TEST_F(TranslatorFormTest, AMissingFileIsReportedInTheStatusBar)
{
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    form->LoadFromFile(files.path(QStringLiteral("none.ed")), -1, -1);
    EXPECT_EQ(form->StatusBarSimpleText(), QStringLiteral("File not found: ") + files.path(QStringLiteral("none.ed")));
    // Now the .ed file is present and only its notes are missing, so the message has to name the
    // notes file.
    QFile::remove(TEdMgr::FileNameToNoteName(file));
    form->LoadFromFile(file, -1, -1);
    EXPECT_EQ(form->StatusBarSimpleText(), QStringLiteral("File not found: ") + TEdMgr::FileNameToNoteName(file));
    // Neither failed load may leave a file name behind, or the form would claim a file whose rows
    // it does not have.
    EXPECT_TRUE(form->FileName().isEmpty());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(TranslatorFormTest, ClosingFromItsTreeNodeGivesTheNodeAndItsParentsTheNewCounts)
{
    const QString file =
        files.make(QStringLiteral("a.ed"), {{"A", "One", "Un", rsTranslated}, {"B", "Two", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    QTreeWidget tree;
    // The project starts with 10 translated and 10 untranslated items in all.
    TNodeInfo projectInfo{false, QStringLiteral("project"), {}, 10, 10};
    // The node still holds old counts, 0 translated and 2 untranslated, while the editor counts 1
    // and 1. Its name is in upper case, so it matches the open file only if case is ignored.
    TNodeInfo fileInfo{false, file.toUpper(), {}, 0, 2};
    auto* project = new QTreeWidgetItem(&tree);
    // The tree items carry just the address of a record, so both records must live until the close
    // query has run.
    project->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&projectInfo)));
    auto* node = new QTreeWidgetItem(project);
    node->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&fileInfo)));
    EXPECT_TRUE(form->FormCloseQuery(false, node));
    EXPECT_EQ(fileInfo.XCount, 1);
    EXPECT_EQ(fileInfo.UnXCount, 1);
    EXPECT_TRUE(projectInfo.Modified);
    // The parent gets the difference and not the file's counts: 10 + (1 - 0) = 11 translated and
    // 10 + (1 - 2) = 9 untranslated.
    EXPECT_EQ(projectInfo.XCount, 11);
    EXPECT_EQ(projectInfo.UnXCount, 9);
    EXPECT_EQ(form->FileName(), file) << "a tree node does not hide the editor";
}
