// TPolyxOFMTranslator, TPolyxFormFileType and the form editor TPolyxOFMForm:
// the viewer's two windows beside the grid, the on-top mode, the live
// update of the translated form and the write-back of moves and resizes.
#include "formfiletranslator/PolyxOFMForm.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormUtils.h"
#include "formfiletranslator/PolyxOFMIds.h"
#include "formfiletranslator/PolyxOFMMgr.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxGridModel.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QPainter>
#include <QScopeGuard>
#include <QToolBar>

// Edits a form's translations in a grid while the viewer shows the original and the translated
// form beside it. An accepted change in the translation column runs through the grid's change hook
// into UpdateXlatForm, which sets the property on the shown form. Moves and resizes travel the
// other way, from the designer through TPolyxFormDesignerNotifier to writeBack, and FWritingBack
// keeps them from echoing to the form. The editor hooks the grid and the viewer in its constructor
// and lets go of them in its destructor. OFMTranslator creates the editor on first demand and
// deletes it in Shutdown.
TPolyxOFMTranslator* OFMTranslator = nullptr;

namespace {

const QString SOFMFileType = QStringLiteral("OFMFileType");
const QString SOFMInstance = QStringLiteral(":/formfiletranslator");
const QString SRefreshQuestion = QStringLiteral("Project must be saved before refreshing form. Save changes?");

QString formKey() { return PolyxBaseRegKey() + QStringLiteral("\\Form"); }

bool readSwitch(TRegistry& reg, const char* name, bool defaultValue)
{
    // An absent value, or one whose reading throws, gives the default, so a damaged setting cannot
    // stop the construction of the editor or the translator.
    const QString n = QString::fromLatin1(name);
    try {
        return reg.ValueExists(n) ? reg.ReadBool(n) : defaultValue;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

// The id from its third character on ("O:Form1.O:B.Caption" -> "Form1.O:B.Caption").
QString idTail(const QString& id) { return id.mid(2); }

} // namespace

// ---- FormatItem ------------------------------------------------------------------------

QString OFMFormatItem(const QString& s, const TFormInfo* info, bool pascal)
{
    const QString crlf = QStringLiteral("\r\n");
    if (pascal) {
        if (!info) return QStringLiteral("{$R '%1'}").arg(s) + crlf;
        if (!info->Ancestor.isEmpty())
            return QStringLiteral("{$R '%1' '%2:%3(%4)'}")
                       .arg(s, info->ObjectName, info->DesignClass, info->Ancestor.mid(1))
                   + crlf;
        // The arguments go into a single arg call, which replaces the markers in one pass, so a
        // "%2" inside a file name is not taken for a marker.
        return QStringLiteral("{$R '%1' '%2:%3%4'}").arg(s, info->ObjectName, info->DesignClass, QString()) + crlf;
    }
    QString line;
    if (!info) line = QStringLiteral("USEFORMRES(\"%1\", TForm);").arg(s);
    else if (!info->Ancestor.isEmpty())
        line = QStringLiteral("USEFORMRES(\"%1\", %2, %3); /* %4: DesignClass */")
                   .arg(s, info->ObjectName, info->DesignClass.mid(1), info->Ancestor.mid(1));
    else
        line = QStringLiteral("USEFORMRES(\"%1\", %2, %3); /* %4: DesignClass */")
                   .arg(s, info->ObjectName, info->DesignClass.mid(1), info->DesignClass);
    return line + crlf + QStringLiteral("#pragma resource \"%1\"").arg(s) + crlf;
}

// ---- form-text literals -----------------------------------------------------------------

bool PolyxFormLiteralValue(const QString& text, QString& value)
{
    // Text that starts with neither a quote nor # is a number or identifier and passes through
    // untrimmed. Otherwise quoted pieces and character codes are joined: 'It''s'#33 gives It's! as
    // the value. On failure the caller's value is left untouched.
    const QString t = text.trimmed();
    if (t.isEmpty() || (t[0] != QLatin1Char('\'') && t[0] != QLatin1Char('#'))) {
        value = text;
        return true;
    }
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        if (t[i] == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= t.size()) return false; // unterminated
                if (t[i] == QLatin1Char('\'')) {
                    // Inside quotes a doubled quote stands for one quote character; a single one
                    // ends the piece, and the outer loop looks for the next piece.
                    if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += t[i++];
            }
        } else if (t[i] == QLatin1Char('#')) {
            qsizetype j = ++i;
            // A $ after # switches to hexadecimal, so #65 and #$41 both give A. Moving i past the
            // $ leaves just the digits for the conversion.
            bool hex = j < t.size() && t[j] == QLatin1Char('$');
            if (hex) j = ++i;
            while (j < t.size() && (hex ? isxdigit(t[j].unicode()) : t[j].isDigit())) ++j;
            bool ok = false;
            const uint code = t.mid(i, j - i).toUInt(&ok, hex ? 16 : 10);
            // A # without digits fails the conversion, and 0x10FFFF is the highest Unicode code
            // point. Codes above 0xFFFF become a surrogate pair in fromUcs4, which is why the code
            // is not cast to a QChar.
            if (!ok || code > 0x10FFFF) return false;
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            i = j;
        } else {
            return false; // text after the string
        }
    }
    value = out;
    return true;
}

// ---- the editor form -------------------------------------------------------------------

TPolyxOFMForm::TPolyxOFMForm(QWidget* parent) : TPolyxTranslatorForm(parent)
{
    {
        // The destructor writes these three switches under the same names. If the key does not
        // open, the members keep their initial values.
        TRegistry reg;
        if (reg.OpenKeyReadOnly(formKey())) {
            FShowOrigForm = readSwitch(reg, "ShowOrigForm", false);
            FShowXlatForm = readSwitch(reg, "ShowXlatForm", false);
            FStayOnTop = readSwitch(reg, "StayOnTop", false);
        }
    }
    FColIds = DefColIds();
    FUseObjectDelimiter = true;
    FormCreate();

    struct Def {
        const char *name, *caption, *hint;
        int key;
        std::function<void()> run;
    };
    const Def defs[] = {
        {"EditShowOrigForm", "Show orig. form", "Show original form", Qt::Key_F7,
         [this] { ShowOrigFormExecute(true); }},
        {"EditShowXlatForm", "Show curr. form", "Show translated form", Qt::Key_F8,
         [this] { ShowXlatFormExecute(true); }},
        {"EditRefreshXlatForm", "Refesh curr. form", "Refresh translated form", Qt::Key_F5,
         [this] { RefreshXlatFormExecute(); }},
        {"EditOnTopMode", "On Top Mode", "On top mode", Qt::Key_K, [this] { OnTopModeExecute(); }},
    };
    ToolBar()->addSeparator();
    for (const Def& def : defs) {
        // Each command exists twice: the TAction holds the state and does the work, and the
        // QAction is its button and shortcut. A click executes the TAction, and the change handler
        // carries its enabled state and hint back to the button.
        auto* a = new TAction(ActionList());
        a->SetName(QString::fromLatin1(def.name));
        a->SetCategory(QStringLiteral("Edit"));
        a->SetCaption(QString::fromLatin1(def.caption));
        a->SetHint(QString::fromLatin1(def.hint));
        a->SetShortCut(ShortCut(def.key, Qt::ControlModifier));
        ActionList()->AddAction(a);
        // The table is local to the constructor, so the handler keeps its own copy of the
        // function.
        const auto run = def.run;
        a->OnExecute = [run](TComponent*) { run(); };
        auto* q = new QAction(a->Caption(), this);
        // The methods below find the buttons by this name, and the lookups after the loop do so
        // without a null check, so a renamed command must be renamed there too.
        q->setObjectName(a->Name());
        q->setToolTip(a->Hint());
        // Qt flips a checkable button itself on a click; the execute methods then set the check
        // from their own flag, so the two cannot drift apart. Refreshing has no state to show.
        q->setCheckable(QByteArrayView(def.name) != "EditRefreshXlatForm");
        q->setShortcut(QKeySequence(a->ShortCut()));
        q->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(q, &QAction::triggered, this, [a] { a->Execute(); });
        a->AddChangeHandler([a, q] {
            q->setEnabled(a->Enabled());
            q->setToolTip(a->Hint());
        });
        ToolBar()->addAction(q);
        // The shortcut context covers the widgets that hold the action and their children. With
        // the toolbar alone, the keys would not work while the focus is elsewhere in the editor.
        addAction(q);
    }
    // setChecked does not emit triggered, so restoring the buttons does not run the commands and
    // flip the flags. The forms themselves appear once LoadFile has a file name.
    findChild<QAction*>(QStringLiteral("EditShowOrigForm"))->setChecked(FShowOrigForm);
    findChild<QAction*>(QStringLiteral("EditShowXlatForm"))->setChecked(FShowXlatForm);
    updateOnTopButton();

    // The live update follows the grid's own handling of a changed cell.
    FInheritedCellChanged = PolyxGrid()->OnCellValueChangedEvent;
    // The handler found here is kept and called first, and writeBack also calls it directly when
    // it wants the grid's handling without the live update.
    PolyxGrid()->OnCellValueChangedEvent = [this](int c, int r) {
        if (FInheritedCellChanged) FInheritedCellChanged(c, r);
        // A text the validation refused stays off the form.
        if (!FWritingBack && ColToEnum(c) == idColCurr && PolyxGrid()->IsCurrCellOk()) UpdateXlatForm(r);
    };
    // Separator lines between the properties of two components.
    FInheritedDrawCell = PolyxGrid()->OnDrawCell;
    // The saved handler paints first, so that the lines lie on top of the cell's content. Without
    // a colour scheme they are black.
    PolyxGrid()->OnDrawCell = [this](int c, int r, QPainter* painter, const QRect& rect) {
        if (FInheritedDrawCell) FInheritedDrawCell(c, r, painter, rect);
        bool top = false, bottom = false;
        SeparatorLines(r, top, bottom);
        if (!top && !bottom) return;
        TColor pen = clBlack;
        if (const TPolyxColorScheme* s = SelectedColorsScheme())
            pen = OFMSeparatorColor(s->GetColor(iclEditBackgroundColor), s->GetColor(iclEditForegroundColor),
                                    s->GetColor(iclNon_EditBackgroundColor), s->GetColor(iclNon_EditForegroundColor),
                                    s->GetColor(iclSelectionBackground));
        painter->save();
        painter->setPen(ColorToQColor(pen));
        if (top) painter->drawLine(rect.topLeft(), rect.topRight());
        if (bottom) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    };
    // Enumeration properties offer their value names in the translation cell.
    PolyxGrid()->OnGetPickListItems = [this](int c, int r) {
        return ColToEnum(c) == idColCurr ? PickListItems(r) : QStringList();
    };
    OFMViewer()->OnClose = [this](bool original) { viewerClosed(original); };
}

TColor OFMSeparatorColor(TColor editBack, TColor editFore, TColor nonEditBack, TColor nonEditFore, TColor selectionBack)
{
    // Black is used unless one of the three backgrounds is black. Then the edit text colour serves
    // if it differs from the selection and non-edit backgrounds: with black backgrounds, white
    // edit text and a blue selection the line is white. With a white selection it falls back to
    // the non-edit text colour.
    if (editBack != clBlack && nonEditBack != clBlack && selectionBack != clBlack) return clBlack;
    if (editFore != selectionBack && editFore != nonEditBack) return editFore;
    return nonEditFore;
}

TPolyxOFMForm::~TPolyxOFMForm()
{
    // The handler goes first, so that nothing done while the forms are destroyed reaches
    // viewerClosed, which would clear the flags before they are saved below.
    if (OFMViewer()->OnClose) OFMViewer()->OnClose = nullptr;
    OFMViewer()->DestroyForm(true);
    OFMViewer()->DestroyForm(false);
    try {
        kx::SettingsUpdate bracket;
        TRegistry reg;
        if (reg.OpenKey(formKey(), true)) {
            reg.WriteBool(QStringLiteral("ShowOrigForm"), FShowOrigForm);
            reg.WriteBool(QStringLiteral("ShowXlatForm"), FShowXlatForm);
            reg.WriteBool(QStringLiteral("StayOnTop"), FStayOnTop);
        }
    } catch (const std::exception&) {
        // Read-only settings: the switches are not kept.
    }
    // These handlers capture this form, so they must be off the grid before the form is gone.
    if (PolyxGrid()) {
        PolyxGrid()->OnCellValueChangedEvent = nullptr;
        PolyxGrid()->OnDrawCell = nullptr;
        PolyxGrid()->OnGetPickListItems = nullptr;
    }
    // Hiding a visible form runs hideEvent, which clears both show flags, so this has to stay
    // after the settings are written.
    hide();
}

TPolyxTranslator* TPolyxOFMForm::GetTranslator() { return OFMTranslator; }

int TPolyxOFMForm::firstRow() const { return PolyxGrid()->Model()->FixedRows(); }

QString TPolyxOFMForm::GetCurrID()
{
    // The result is the class of the current row's component, not the row's id: "C:TButton" gives
    // TButton. It is empty while the grid is hidden, without a manager, or when the row has no
    // form item.
    if (!PolyxGrid()->isVisible() || !Mgr()) return QString();
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(PolyxGrid()->Row(), item)) return QString();
    const IPtr<IPolyxFormNotesItem> formItem = Supports<IPolyxFormNotesItem>(item);
    if (!formItem) return QString();
    QString cls = formItem->GetClassType();
    if (cls.startsWith(QLatin1String("C:"))) cls.remove(0, 2);
    return cls;
}

void TPolyxOFMForm::LoadFile(const QString& fileName)
{
    // The file is loaded first because the show methods work from FileName(). The windows of the
    // previous file are destroyed, and passing false applies the switches to the new file without
    // flipping them.
    TPolyxTranslatorForm::LoadFile(fileName);
    OFMViewer()->DestroyForm(true);
    OFMViewer()->DestroyForm(false);
    ShowOrigFormExecute(false);
    ShowXlatFormExecute(false);
}

void TPolyxOFMForm::Save()
{
    if (auto* mgr = dynamic_cast<TOFMMgr*>(Mgr())) mgr->Save(true, 0, 0, true);
}

bool TPolyxOFMForm::ValidateText(TPolyxGridModel* grid, int col, int row)
{
    // Other columns are accepted unchecked. The status is processed just for an accepted text; a
    // refused one returns before that.
    if (ColToEnum(col) != idColCurr) return true;
    if (!ValidateGridEntry(grid, EnumToCol(idColOrig), col, row, false, false, QLatin1Char('\''))) return false;
    ProcessStatus(row);
    return true;
}

// ---- showing the forms -----------------------------------------------------------------

void TPolyxOFMForm::ShowOrigFormExecute(bool byUser)
{
    // A call by the user flips the switch, while false just applies it again. With no file loaded
    // the switch and button still change, and LoadFile acts on them later.
    if (byUser) FShowOrigForm = !FShowOrigForm;
    if (auto* q = findChild<QAction*>(QStringLiteral("EditShowOrigForm"))) q->setChecked(FShowOrigForm);
    if (FileName().isEmpty()) return;
    if (FShowOrigForm) OFMViewer()->ShowForm(FileName(), true, FStayOnTop);
    else OFMViewer()->HideForm(true);
    OFMViewer()->OnClose = [this](bool original) { viewerClosed(original); };
}

void TPolyxOFMForm::ShowXlatFormExecute(bool byUser)
{
    if (byUser) FShowXlatForm = !FShowXlatForm;
    if (auto* q = findChild<QAction*>(QStringLiteral("EditShowXlatForm"))) q->setChecked(FShowXlatForm);
    if (FileName().isEmpty()) return;
    if (FShowXlatForm) {
        // The form must be shown before its designer is asked for, and the notifier is set on
        // every showing because a refresh or a newly loaded file destroys the earlier form.
        OFMViewer()->ShowForm(FileName(), false, FStayOnTop);
        // The designer tells this editor what the user does on the form.
        if (const IPtr<IPolyxFormDesigner> designer = Supports<IPolyxFormDesigner>(OFMViewer()->GetDesigner()))
            designer->SetNotifier(IPtr<IPolyxFormDesignerNotifier>(new TPolyxFormDesignerNotifier(this)));
        OFMViewer()->UpdateDesignerOptions();
    } else {
        OFMViewer()->HideForm(false);
    }
    OFMViewer()->OnClose = [this](bool original) { viewerClosed(original); };
}

void TPolyxOFMForm::viewerClosed(bool original)
{
    // The viewer has closed the window itself, so just the switch and the button follow; the next
    // click then shows the form again.
    if (original) FShowOrigForm = false;
    else FShowXlatForm = false;
    if (auto* q =
            findChild<QAction*>(original ? QStringLiteral("EditShowOrigForm") : QStringLiteral("EditShowXlatForm")))
        q->setChecked(false);
}

void TPolyxOFMForm::hideEvent(QHideEvent* event)
{
    TPolyxTranslatorForm::hideEvent(event);
    // The two forms belong to the editor and vanish with it. Their switches go off too, so that
    // the buttons match what is on the screen.
    OFMViewer()->HideForm(true);
    OFMViewer()->HideForm(false);
    FShowOrigForm = FShowXlatForm = false;
    for (const char* n : {"EditShowOrigForm", "EditShowXlatForm"})
        if (auto* q = findChild<QAction*>(QString::fromLatin1(n))) q->setChecked(false);
}

void TPolyxOFMForm::RefreshXlatFormExecute()
{
    // The question is asked just when there are unsaved changes and automatic saving is off. The
    // forms leave the on-top mode meanwhile so that they do not cover the message, and they get it
    // back before the answer is examined, so that a refusal restores it too.
    if (IsDirty() && !(PolyxINTOptionProps && PolyxINTOptionProps->AutomaticSaveFiles.Value())) {
        const bool onTop = FStayOnTop;
        OFMViewer()->UpdateFormStyle(true, false);
        OFMViewer()->UpdateFormStyle(false, false);
        const TModalResult answer = MessageDlg(SRefreshQuestion, mtConfirmation, mbYesNo);
        OFMViewer()->UpdateFormStyle(true, onTop);
        OFMViewer()->UpdateFormStyle(false, onTop);
        if (answer != mrYes) return;
    }
    // Reached with unsaved changes after a Yes or under automatic saving. A failed save stops
    // here, while the old form still exists.
    if (IsDirty() && !SaveToFile()) return;
    OFMViewer()->DestroyForm(false);
    ShowXlatFormExecute(false);
}

void TPolyxOFMForm::updateOnTopButton()
{
    TAction* a = nullptr;
    for (int i = 0; i < ActionList()->ActionCount(); ++i)
        if (ActionList()->Actions(i)->Name() == QLatin1String("EditOnTopMode")) a = ActionList()->Actions(i);
    if (!a) return;
    a->SetImageIndex(FStayOnTop ? 14 : 13);
    // The hint names what the next click will do, not the present state.
    a->SetHint(FStayOnTop ? QStringLiteral("Don't keep forms on top") : QStringLiteral("Keep forms on top"));
    if (auto* q = findChild<QAction*>(QStringLiteral("EditOnTopMode"))) {
        q->setChecked(FStayOnTop);
        q->setToolTip(a->Hint());
    }
}

void TPolyxOFMForm::OnTopModeExecute()
{
    FStayOnTop = !FStayOnTop;
    updateOnTopButton();
    // Both open windows change at once; forms shown later receive the flag through ShowForm.
    OFMViewer()->UpdateFormStyle(true, FStayOnTop);
    OFMViewer()->UpdateFormStyle(false, FStayOnTop);
}

// ---- live update -----------------------------------------------------------------------

void TPolyxOFMForm::UpdateXlatForm(int row)
{
    // Without a translated form there is nothing to update and the method returns quietly. The
    // reference in xlat is held to the end because form points into the object behind it.
    const IPtr<IPolyxDesignerForm> xlat = OFMViewer()->Form(false);
    auto* designerForm = dynamic_cast<TPolyxDesignerForm*>(xlat.get());
    TCustomForm* form = designerForm ? designerForm->Form() : nullptr;
    if (!form) return;
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return;
    const QString id = item->GetID();
    QString value;
    // The text is encoded as a form literal and decoded again, so the control gets the plain
    // value. A literal that cannot be read is reported and the shown form stays as it was.
    if (!PolyxFormLiteralValue(PolyxEncodeFormString(item->GetXlatText()), value)) {
        ShowError(QStringLiteral("\"%1\" is not a valid value of %2").arg(item->GetXlatText(), id));
        return;
    }
    // The designer sets it (and keeps its handles on the control); a value
    // that does not fit the property is ignored.
    if (const IPtr<IPolyxFormDesigner> designer = Supports<IPolyxFormDesigner>(xlat->GetDesigner()))
        designer->SetPropValue(GetObjectName(id), GetPropName(id), value);
    else PolyxSetFormPropValue(*form, GetObjectName(id), GetPropName(id), value);
}

// ---- write-back ------------------------------------------------------------------------

void TPolyxOFMForm::writeBack(const QString& path, const std::vector<std::pair<QString, int>>& values)
{
    TPolyxGrid* grid = PolyxGrid();
    const int col = EnumToCol(idColCurr);
    if (!Mgr() || col < 1) return;
    auto pending = values;
    // The first two characters are cut from both the path and the row ids before comparing. For
    // O:Form1.O:Button1 the prefix is "Form1.O:Button1."; its closing dot keeps Button10 out. A
    // child's row also starts with the prefix, but leaves "O:X.Left", which equals no property
    // name.
    const QString prefix = idTail(path) + QLatin1Char('.');
    FWritingBack = true;
    // The guard clears the flag on every way out, exceptions included; a flag left set would
    // switch off the live update for good.
    const auto done = qScopeGuard([this] { FWritingBack = false; });
    for (int row = firstRow(); row < grid->RowCount() && !pending.empty(); ++row) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(row, item)) continue;
        const QString tail = idTail(item->GetID());
        if (!tail.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString prop = tail.mid(prefix.size());
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (prop.compare(it->first, Qt::CaseInsensitive) != 0) continue;
            const QString text = QString::number(it->second);
            const QString before = grid->GetCells(col, row);
            // An unchanged text is not written, so the row is neither validated nor marked dirty,
            // but its value still counts as done.
            if (before != text) {
                grid->SetCells(col, row, text);
                // The translation column becomes current (the row stays);
                // the validation and the status rule see the row's text as
                // just changed from what it held.
                grid->SetCurrentCell(col, grid->Row() >= firstRow() ? grid->Row() : row);
                grid->OldValue = before;
                ValidateText(grid->Model(), col, row);
                // The change handling without the live update: the form
                // already shows the value.
                if (FInheritedCellChanged) TPolyxGrid::runGuarded([&] { FInheritedCellChanged(col, row); });
                UpdateDirty(row);
                // The row written need not be the current one, so OldValue is set back to the text
                // of the cell that is current now.
                grid->OldValue = grid->GetCells(grid->Col(), grid->Row());
            }
            // Each value goes to the first row that matches, and the scan ends once none is left.
            // A value whose property has no row is dropped.
            pending.erase(it);
            break;
        }
    }
}

void TPolyxOFMForm::ComponentMoved(const QString& path, int left, int top)
{
    writeBack(path, {{QStringLiteral("Top"), top}, {QStringLiteral("Left"), left}});
}

void TPolyxOFMForm::ComponentResized(const QString& path, int width, int height)
{
    // A form may hold its size under either pair of names, so both are offered and writeBack uses
    // the ones that have rows.
    writeBack(path, {{QStringLiteral("Height"), height},
                     {QStringLiteral("Width"), width},
                     {QStringLiteral("ClientHeight"), height},
                     {QStringLiteral("ClientWidth"), width}});
}

void TPolyxOFMForm::ComponentSelected(const QString& path)
{
    if (!Mgr()) return;
    const QString tail = idTail(path);
    TPolyxGrid* grid = PolyxGrid();
    // The first matching row becomes current in the translation column; without one the selection
    // in the grid stays as it is.
    for (int row = firstRow(); row < grid->RowCount(); ++row) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(row, item)) continue;
        const QString id = idTail(item->GetID());
        if (id.startsWith(tail, Qt::CaseInsensitive) && !id.mid(tail.size()).contains(QLatin1Char(':'))) {
            grid->SetCurrentCell(EnumToCol(idColCurr), row);
            return;
        }
    }
}

void TPolyxFormDesignerNotifier::ComponentMoved(const QString& path, int left, int top)
{
    // A notifier without a form drops the call; the two methods below do the same.
    if (FForm) FForm->ComponentMoved(path, left, top);
}

void TPolyxFormDesignerNotifier::ComponentResized(const QString& path, int width, int height)
{
    if (FForm) FForm->ComponentResized(path, width, height);
}

void TPolyxFormDesignerNotifier::ComponentSelected(const QString& path)
{
    if (FForm) FForm->ComponentSelected(path);
}

// ---- pick lists and separator lines ----------------------------------------------------

QStringList TPolyxOFMForm::PickListItems(int row) const
{
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return {};
    const IPtr<IPolyxFormNotesItem> formItem = Supports<IPolyxFormNotesItem>(item);
    if (!formItem) return {};
    QString cls = formItem->GetClassType();
    if (cls.startsWith(QLatin1String("C:"))) cls.remove(0, 2);
    // The class is looked up by name and its published property by the last part of the row's id.
    // An unknown class, an unknown property or one that is not an enumeration gives an empty list,
    // so no names are offered.
    TPersistentClass c = GetClass(cls);
    const TPropInfo* p = c ? c->FindProperty(GetPropName(item->GetID()).toUtf8()) : nullptr;
    return p && p->Kind == pkEnumeration ? p->Names : QStringList();
}

void TPolyxOFMForm::SeparatorLines(int row, bool& top, bool& bottom) const
{
    top = bottom = false;
    TPolyxGridModel* model = PolyxGrid()->Model();
    // Rows outside the data and the first data row get no lines, which also makes row - 1 below a
    // data row.
    if (!model || row <= firstRow() || row >= PolyxGrid()->RowCount()) return;
    TBaseColDef* first = PolyxGrid()->ColDefs() ? PolyxGrid()->ColDefs()->GetColDef(0) : nullptr;
    if (!first) return;
    const TSortDirection dir = first->GetSortDirection();
    const bool here = model->GetObjectDelimeter(row) != 0;
    const bool next = row + 1 < PolyxGrid()->RowCount() && model->GetObjectDelimeter(row + 1) != 0;
    const bool prev = model->GetObjectDelimeter(row - 1) != 0;
    // A boundary is drawn by both cells that meet there. With row 5 marked and the first column
    // ascending, row 5 draws its top and row 4 its bottom; descending, row 5 draws its bottom and
    // row 6 its top. Without a sort direction there are no lines.
    if (dir == sdUp) {
        top = here;
        bottom = next;
    } else if (dir == sdDown) {
        bottom = here;
        top = prev;
    }
}

// ---- the translator and the file type ----------------------------------------------------

TPolyxOFMTranslator::TPolyxOFMTranslator()
{
    FTranslatorSubKey = QStringLiteral("\\Form");
    // Without the form types the extension list is empty, but the file type is still registered.
    const QString exts = PolyxFormTypes() ? PolyxFormTypes()->GetExts() : QString();
    FPolyxFileType =
        IPtr<IPolyxFileType>(new TPolyxFormFileType(SOFMFileType, exts, SForms, this, SOFMInstance, Updater));
    RegisterPolyxFileType(FPolyxFileType);
}

TPolyxOFMTranslator::~TPolyxOFMTranslator() { Shutdown(); }

TPolyxTranslatorMgrClass TPolyxOFMTranslator::GetMgrClass() { return OFMMgrClass(); }

TPolyxTranslatorForm* TPolyxOFMTranslator::GetForm()
{
    // The editor is made without a parent widget, so no Qt parent deletes it and Shutdown has to.
    if (!FForm) FForm = new TPolyxOFMForm(nullptr);
    return FForm;
}

void TPolyxOFMTranslator::Shutdown()
{
    // The editor's destructor still uses the viewer and the settings, so both must exist when this
    // runs. Clearing the pointer keeps GetForm from returning a deleted form.
    delete FForm;
    FForm = nullptr;
    if (FPolyxFileType) UnRegisterPolyxFileType(FPolyxFileType);
}

TColInfo TPolyxFormFileType::GetColumnInfo(TPolyxAllColId column)
{
    const auto& info = PolyxColInfo();
    const auto i = static_cast<std::size_t>(column);
    // A column number beyond the table gives a default entry instead of reading past its end.
    return i < info.size() ? info[i] : TColInfo();
}

TFileStats TPolyxFormFileType::GetStats(const QString& fileName, bool performCheck)
{
    // The :: selects the free function; without it the name would find this method and call it
    // again without end.
    return ::GetStats(fileName, performCheck);
}

QString TPolyxFormFileType::FormatItem(const QString& text, void* object)
{
    // The pointer is cast unchecked, so a caller must pass a TFormInfo or null, which
    // OFMFormatItem accepts.
    return OFMFormatItem(text, static_cast<const TFormInfo*>(object), InOrnith());
}

namespace PolyxOFMForm {
void initialization()
{
    TRegistry reg;
    if (reg.OpenKeyReadOnly(formKey())) {
        // The current value serves as the default, so an option missing from the settings keeps
        // what it had.
        bFormAsText = readSwitch(reg, "FormAsText", bFormAsText);
        bKeepFormTimeStamp = readSwitch(reg, "KeepFormTimeStamp", bKeepFormTimeStamp);
        bShowAllProperties = readSwitch(reg, "ShowAllProperties", bShowAllProperties);
    }
    OFMTranslator = new TPolyxOFMTranslator;
}

void finalization()
{
    // Deleting the translator also deletes its editor, so the pointer is cleared afterwards and
    // GetTranslator still has a value during the teardown.
    delete OFMTranslator;
    OFMTranslator = nullptr;
}
} // namespace PolyxOFMForm
