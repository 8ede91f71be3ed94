// The common property and component editors of the multi-device controls.
#include "mdcontroleditors/ZuvCommonEditors.h"

#include "mdcontroleditors/ZuvDesignBrush.h"
#include "mdcontroleditors/ZuvDesignFont.h"
#include "mdcontroleditors/ZuvDesignImport.h"
#include "mdcontroleditors/ZuvDesignLang.h"
#include "mdcontroleditors/ZuvDesignPath.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "hostcommondesign/ActionListDesigner.h"
#include "hostdesign/HostStrings.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "zuv/Catalog.h"
#include "zuv/DesignHooks.h"
#include "zuv/Fonts.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <memory>

// Supplies what the inspector rows and component menus of the controls show, accept and run, from
// brushes, fonts and paths to triggers, shortcuts and action lists. The path, font and mesh Edit
// methods fill a dialog from the first selected instance and write back only on OK, while the
// brush window edits the brush itself as it runs. Number lists are checked before the text goes to
// the base SetValue. The trigger and number-list editors show their errors through ShowEditorError
// and return normally, whereas a bad shortcut text is thrown to the caller.
void ShowEditorError(const std::exception& e)
{
    const auto* ours = dynamic_cast<const Exception*>(&e);
    ShowMessagePos(ours ? ours->Message() : QString::fromUtf8(e.what()), -1, -1);
}

namespace {

// The property's sub-object of the first instance (a class row).
template <class T>
T* subObject(TPropertyEditor& editor)
{
    const TPropInfo* info = editor.GetPropInfo();
    TPersistent* instance = editor.GetComponent(0);
    if (!info || !instance || !info->Object) return nullptr;
    return dynamic_cast<T*>(info->Object(*instance));
}

// Whether the instance writes the property's value (its own stored rule,
// else a value other than the default).
bool isStored(TPersistent& instance, const TPropInfo& info)
{
    // The property's own rule wins over the default. Without such a rule, a property that cannot
    // be read counts as not stored, and one that has no default counts as stored whatever its
    // value is.
    if (info.Stored) return info.Stored(instance);
    if (!info.Get) return false;
    return !info.Default.isValid() || info.Get(instance) != info.Default;
}

// One instance with a stored value is enough for a true answer, so the font name and size rows
// show (Default) only when none of the selected objects holds a value of its own.
bool anyStored(TPropertyEditor& editor)
{
    const TPropInfo* info = editor.GetPropInfo();
    if (!info) return false;
    for (int i = 0; i < editor.PropCount(); ++i)
        if (TPersistent* p = editor.GetComponent(i); p && isStored(*p, *info)) return true;
    return false;
}

// Stores the text and tells the designer, as the base does, without its
// checks of the text.
void storeText(TPropertyEditor& editor, const QString& value) { editor.TPropertyEditor::SetValue(value); }

// Paints the object's form again.
void repaint(TPersistent* object)
{
    if (auto* o = dynamic_cast<TZuvObject*>(object))
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(o->Root())) form->Invalidate();
}

} // namespace

// ---- sub-objects --------------------------------------------------------------------------------------------

TPropertyAttributes TBrushProperty::GetAttributes() { return {paSubProperties, paDialog, paReadOnly}; }
QString TBrushProperty::GetValue() { return QStringLiteral("(Brush)"); }

// The window gets the component's brush itself, so edits land there while it is open. That is why
// the modal result is not looked at and Modified is not called here; TBrushDesigner reports
// changes on its own.
void TBrushProperty::Edit()
{
    auto* brush = subObject<Zuv::TBrush>(*this);
    if (!brush) return;
    {
        std::unique_ptr<TBrushDesigner> dialog(new TBrushDesigner);
        dialog->SetDesigner(Designer());
        dialog->SetComponent(GetComponent(0));
        dialog->SetCurrentBrush(brush);
        dialog->ShowModal();
    }
    // The block above has already destroyed the dialog when the designer is activated again.
    if (Designer()) Designer()->Activate();
}

TPropertyAttributes TPathDataProperty::GetAttributes() { return {paSubProperties, paDialog, paReadOnly}; }
QString TPathDataProperty::GetValue() { return QStringLiteral("(PathData)"); }

void TPathDataProperty::Edit()
{
    Zuv::TPathData* path = subObject<Zuv::TPathData>(*this);
    if (!path) return;
    std::unique_ptr<TPathDataDesigner> dialog(new TPathDataDesigner(Zuv::Application()));
    dialog->PathData->setPlainText(path->Data());
    dialog->PathData->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    dialog->PathDataChange();
    if (dialog->ShowModal() != mrOk) return;
    path->SetData(dialog->PathData->toPlainText());
    if (dynamic_cast<Zuv::TControl*>(GetComponent(0))) repaint(GetComponent(0));
    if (Designer()) Designer()->Modified();
}

TPropertyAttributes TFontProperty::GetAttributes() { return {paSubProperties, paDialog, paMultiSelect, paReadOnly}; }

// The dialog opens with the font of the first instance, and on OK its family, size and style go to
// every selected instance that has a font. Differences between the selected fonts in these three
// values are lost.
void TFontProperty::Edit()
{
    const TPropInfo* info = GetPropInfo();
    if (!info || !info->Object || !GetComponent(0)) return;
    // A TTextSettings object gives its Font member directly; another object is asked through the
    // property's accessor. The loop below uses the same lookup and skips objects for which it
    // gives null.
    auto fontOf = [&](TPersistent* object) -> Zuv::TFont* {
        if (auto* settings = dynamic_cast<Zuv::TTextSettings*>(object)) return &settings->Font;
        return object ? dynamic_cast<Zuv::TFont*>(info->Object(*object)) : nullptr;
    };
    Zuv::TFont* first = fontOf(GetComponent(0));
    if (!first) return;
    std::unique_ptr<TFontDialogDesigner> dialog(new TFontDialogDesigner(Zuv::Application()));
    dialog->Setup(first->Family, first->Size, first->StyleExt());
    if (dialog->ShowModal() != mrOk) return;
    for (int i = 0; i < PropCount(); ++i)
        if (Zuv::TFont* font = fontOf(GetComponent(i))) {
            // The three change together.
            font->Family = dialog->FFamilyName;
            font->Size = dialog->FFontSize;
            font->SetStyleExt(dialog->FFontStyle);
            repaint(GetComponent(i));
        }
    if (Designer()) Designer()->Modified();
}

TPropertyAttributes TMeshDataProperty::GetAttributes() { return {paSubProperties, paReadOnly}; }
QString TMeshDataProperty::GetValue() { return QStringLiteral("(Mesh)"); }

TPropertyAttributes TMeshCollectionProperty::GetAttributes() { return {paDialog, paReadOnly}; }
QString TMeshCollectionProperty::GetValue() { return QStringLiteral("(MeshCollection)"); }

// After OK the dialog's Command decides what happens to each selected TModel3D: cClear empties it,
// cOpen loads the chosen file into it, and another value leaves it alone. The dialog itself is
// filled from the first model only.
void TMeshCollectionProperty::Edit()
{
    auto* first = dynamic_cast<Zuv::TModel3D*>(GetComponent(0));
    if (!first) return;
    std::unique_ptr<TMeshCollectionDesigner> dialog(new TMeshCollectionDesigner);
    dialog->CloneMeshCollection(first);
    dialog->SetScale(first->Scale.x());
    const bool any = dialog->Model3D1->ChildrenCount() > 0;
    for (Zuv::TButton* b : {dialog->btnClear, dialog->btnUp, dialog->btnDown, dialog->btnLeft, dialog->btnRight})
        b->Enabled = any;
    if (dialog->ShowModal() != mrOk) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* model = dynamic_cast<Zuv::TModel3D*>(GetComponent(i))) {
            if (dialog->Command() == TMeshCollectionDesigner::cClear) model->Clear();
            else if (dialog->Command() == TMeshCollectionDesigner::cOpen) model->LoadFromFile(dialog->FileName());
        }
    // OK marks the row modified even when nothing was cleared or loaded.
    if (Designer()) Designer()->Modified();
}

void TTabCustomIconProperty::Edit()
{
    TMultiResBitmapProperty::Edit();
    for (int i = 0; i < PropCount(); ++i)
        if (auto* tab = dynamic_cast<Zuv::TTabItem*>(GetComponent(i)))
            tab->StyleLookup = QStringLiteral("tabitemcustom");
}

// ---- texts --------------------------------------------------------------------------------------------------

TPropertyAttributes TTriggerProperty::GetAttributes() { return {paValueList, paMultiSelect, paRevertable}; }

QString TTriggerProperty::GetValue()
{
    try {
        return TStringProperty::GetValue();
    } catch (const std::exception& e) {
        ShowEditorError(e);
        return {};
    }
}

// Offers each trigger twice, as in IsOpen=true and IsOpen=false, which makes sixteen entries. They
// are only suggestions, since SetValue stores other texts as well.
void TTriggerProperty::GetValues(const TGetStrProc& proc)
{
    try {
        for (const char* t : {"IsChecked", "IsDragOver", "IsFocused", "IsMouseOver", "IsOpen", "IsPressed",
                              "IsSelected", "IsVisible"}) {
            proc(QString::fromLatin1(t) + QStringLiteral("=true"));
            proc(QString::fromLatin1(t) + QStringLiteral("=false"));
        }
    } catch (const std::exception& e) {
        ShowEditorError(e);
    }
}

void TTriggerProperty::SetValue(const QString& value)
{
    try {
        storeText(*this, value);
    } catch (const std::exception& e) {
        ShowEditorError(e);
    }
}

TPropertyAttributes TFontNameProperty::GetAttributes()
{
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

QString TFontNameProperty::GetValue()
{
    return anyStored(*this) ? TStringProperty::GetValue() : QStringLiteral("(Default)");
}

void TFontNameProperty::GetValues(const TGetStrProc& proc)
{
    for (const QString& f : Zuv::FontFamilies()) proc(f);
}

QString TFontSizeProperty::GetValue()
{
    return anyStored(*this) ? TFloatProperty::GetValue() : QStringLiteral("(Default)");
}

namespace {

// The library's tokenizer: the token from `pos` (1-based) up to the next
// separator; `pos` moves past that separator.
QString wideGetToken(int& pos, const QString& s, const QString& separators)
{
    QString token;
    while (pos <= s.size() && !separators.contains(s[pos - 1])) token += s[pos++ - 1];
    // No separator follows the last token, so pos then stays one past the end. For "0.5 1" the
    // first call returns 0.5 and leaves pos at 5, and the second returns 1 and leaves it at 6.
    if (pos <= s.size()) ++pos;
    return token;
}

// Walks the text in groups of `group` tokens; each must fit `valid`.
void checkNumberList(const QString& text, const QString& separators, int group, const QString& message,
                     const std::function<bool(const QString&)>& valid)
{
    int pos = 1;
    while (pos < text.size()) {
        for (int i = 0; i < group; ++i) {
            const QString token = wideGetToken(pos, text, separators);
            // Each separator ends a token, so two in a row make an empty one, which is refused
            // like a bad number. With comma and blank as separators, "1, 2, 3" fails for this
            // reason while "1,2,3" passes. Empty text does not enter the loop and is accepted.
            if (token.isEmpty() || !valid(token)) throw EPropertyError(message);
        }
    }
}

// The C locale makes the decimal sign a point, whatever the user's language is.
bool isInvariantFloat(const QString& token)
{
    bool ok = false;
    QLocale::c().toDouble(token, &ok);
    return ok;
}

// The number is read from the trimmed text, so the second test is what refuses other white space,
// such as a tab, next to the digits. Values outside the int range fail as well.
bool isInteger(const QString& token)
{
    bool ok = false;
    token.trimmed().toInt(&ok);
    return ok && token.trimmed() == token;
}

// The whole text is checked before it is stored, so refused input leaves the old value in place.
// The error is shown here and not passed on, so the caller of SetValue sees a normal return.
template <class Editor>
void setCheckedList(Editor& editor, const QString& value, const QString& separators, int group, const QString& message,
                    const std::function<bool(const QString&)>& valid)
{
    try {
        checkNumberList(value, separators, group, message, valid);
        storeText(editor, value);
    } catch (const std::exception& e) {
        ShowEditorError(e);
    }
}

} // namespace

void TStringOfFloatTripletsProperty::SetValue(const QString& value)
{
    setCheckedList(*this, value, QStringLiteral(" ,"), 3, SThreeFloatsException, isInvariantFloat);
}

void TStringOfFloatDoublesProperty::SetValue(const QString& value)
{
    setCheckedList(*this, value, QStringLiteral(" ,"), 2, STwoFloatsException, isInvariantFloat);
}

// Only a blank separates the integers, so "1,2" is one token and is refused.
void TStringOfIntegersProperty::SetValue(const QString& value)
{
    setCheckedList(*this, value, QStringLiteral(" "), 1, SIntegersSetException, isInteger);
}

TPropertyAttributes TLangProperty::GetAttributes() { return {paDialog, paRevertable}; }

void TLangProperty::Edit() { ShowDsgnLang(dynamic_cast<Zuv::TLang*>(GetComponent(0)), Designer()); }

// ---- shortcuts ----------------------------------------------------------------------------------------------

namespace {
// A value without a text form is shown as its number in parentheses. The shortcut editor's
// SetValue reads that form back, so such a value can be shown and entered again unchanged.
QString shortCutText(int value)
{
    const QString text = ShortCutToText(value);
    return text.isEmpty() ? QStringLiteral("(%1)").arg(value) : text;
}
} // namespace

// Gives empty text when the selected objects differ or the value cannot be read, and srNone for
// zero, which means no shortcut here as in SetValue.
QString ZuvReg::TShortCutProperty::GetValue()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    if (!info || !info->Get || !instance || !AllEqual()) return {};
    const int value = int(info->Get(*instance).toLongLong());
    return value == 0 ? srNone : shortCutText(value);
}

void ZuvReg::TShortCutProperty::GetValues(const TGetStrProc& proc)
{
    proc(srNone);
    for (int s : Zuv::RegisteredShortCuts()) proc(shortCutText(s));
}

void ZuvReg::TShortCutProperty::SetValue(const QString& value)
{
    const QString text = value.trimmed();
    int shortCut = 0;
    if (!text.isEmpty() && text.compare(srNone, Qt::CaseInsensitive) != 0) {
        static const QRegularExpression number(QStringLiteral("^\\((\\d+)\\)$"));
        // A number in parentheses is the value itself (how a value without
        // a name is shown).
        if (const QRegularExpressionMatch m = number.match(text); m.hasMatch()) shortCut = m.captured(1).toInt();
        // Zero marks failure for both ways of reading. A number too large for int also comes out
        // of toInt as zero, so it goes on to the name lookup like other text.
        if (shortCut == 0) shortCut = TextToShortCut(text);
        if (shortCut == 0) throw EPropertyError(SInvalidPropertyValue);
    }
    TPropertyEditor::SetValue(QString::number(shortCut));
}

// ---- component editors --------------------------------------------------------------------------------------

QString TActionListEditor::GetVerb(int) { return SActionListEdit; }

// The designer gets a list of category and name for each action, taken at this moment. A component
// that is not a TActionList raises EInvalidCast before the list is used.
void TActionListEditor::ExecuteVerb(int)
{
    auto* list = dynamic_cast<Zuv::TActionList*>(GetComponent());
    if (!list) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    QList<TActionListEntry> actions;
    for (Zuv::TCustomAction* a : list->Actions()) actions.append({a->Category, a->Name()});
    ShowActionListDesigner(GetDesigner(), list, actions);
}

QString TCommonDialogEditor::GetVerb(int) { return STestDialog; }

void TCommonDialogEditor::ExecuteVerb(int)
{
    if (auto* dialog = dynamic_cast<Zuv::TCommonDialog*>(GetComponent())) dialog->Execute();
}

void TLangEditor::Edit() { ShowDsgnLang(dynamic_cast<Zuv::TLang*>(GetComponent()), GetDesigner()); }
