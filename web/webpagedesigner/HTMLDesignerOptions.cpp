// The designer and formatter option sets and their registration.
#include "webpagedesigner/HTMLDesignerOptions.h"

#include "HTMLOptionPages.h"

#include "hostcore/Settings.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/RegistrationHandles.h"

#include <utility>

// Holds the two option sets of the HTML designer and formatter, ties their fields to stored
// settings, and registers the sets together with their option pages. Each constructor first hooks
// up change reporting and then loads, so a set holds its stored values as soon as it exists. Code
// that reads options goes through designerOptions() and formatterOptions(), which hand out the set
// the global pointer names, or a private one reloaded on each request while that pointer is null.
// The registrations are withdrawn through file-level handles, and finalization() deletes the
// private sets.
THTMLDesignerAddInOptions* HTMLDesignerAddInOptions = nullptr;
THTMLFormatterAddInOptions* HTMLFormatterAddInOptions = nullptr;

namespace {

// Adds the one backslash between base key and relative path, so Relative must not start with its
// own: HTMLDesigner\General becomes rkBaseRegKey followed by \HTMLDesigner\General.
QString keyPath(const char* Relative) { return rkBaseRegKey + QLatin1Char('\\') + QLatin1String(Relative); }

// Fields that report their changes mark the set modified.
void reportChanges(TAddInOptionsEx* Set, std::initializer_list<TPropField*> Fields)
{
    // The handler keeps a bare pointer to the set. That holds because the fields passed in are
    // members of the same set and go when it goes. Assigning OnChange replaces whatever handler a
    // field had before.
    for (TPropField* f : Fields) f->OnChange = [Set](TPropField*) { Set->OptionChanged(); };
}

const QString kDesignerClass = QStringLiteral("THTMLDesignerAddInOptions");
const QString kFormatterClass = QStringLiteral("THTMLFormatterAddInOptions");

} // namespace

// The third argument of a field is the name it is stored under, which can differ from the field's
// own: DesignerCodeFolding is stored as HTMLCodeFolding, DesignerOptionsUseTheme as
// UseWindowsTheme. Renaming a field must leave it alone, or saved values are no longer found. The
// enum numbers must stay too, since the getters below compare against them.
THTMLDesignerAddInOptions::THTMLDesignerAddInOptions(TComponent* AOwner)
    : TAddInOptionsEx(AOwner),
      DesignerOptions(QStringLiteral("DesignerOptions"), kHTMLOptionsTag, keyPath("HTMLDesigner\\General")),
      DesignerOptGridSizeX(&DesignerOptions, QStringLiteral("DesignerOptGridSizeX"), QStringLiteral("GridSizeX"), 8, 2,
                           500),
      DesignerOptGridSizeY(&DesignerOptions, QStringLiteral("DesignerOptGridSizeY"), QStringLiteral("GridSizeY"), 8, 2,
                           500),
      DesignerOptShowGrid(&DesignerOptions, QStringLiteral("DesignerOptShowGrid"), QStringLiteral("ShowGrid"), true),
      DesignerOptSnapToGrid(&DesignerOptions, QStringLiteral("DesignerOptSnapToGrid"), QStringLiteral("SnapToGrid"),
                            true),
      DesignerOptionsUseTheme(&DesignerOptions, QStringLiteral("DesignerOptionsUseTheme"),
                              QStringLiteral("UseWindowsTheme"), true),
      TagEditorSplitterPos(&DesignerOptions, QStringLiteral("TagEditorSplitterPos"),
                           QStringLiteral("TagEditorSplitterPos"), 100),
      DesignerDisplayTagEditor(&DesignerOptions, QStringLiteral("DesignerDisplayTagEditor"),
                               QStringLiteral("DisplayTagEditor"), false),
      DesignerInsertDIVonReturn(&DesignerOptions, QStringLiteral("DesignerInsertDIVonReturn"),
                                QStringLiteral("InsertDIVonReturn"), false),
      DesignerHighlightColor(&DesignerOptions, QStringLiteral("DesignerHighlightColor"),
                             QStringLiteral("HighlightColor"), QStringLiteral("#FFFFD7")),
      DesignerAllowEditingASPNETTags(&DesignerOptions, QStringLiteral("DesignerAllowEditingASPNETTags"),
                                     QStringLiteral("AllowEditingASPNETTags"), true),
      DesignerHighlightTagEditorTag(&DesignerOptions, QStringLiteral("DesignerHighlightTagEditorTag"),
                                    QStringLiteral("HighlightTagEditorTag"), false),
      TrayPanelSplitterPos(&DesignerOptions, QStringLiteral("TrayPanelSplitterPos"),
                           QStringLiteral("TrayPanelSplitterPos"), 100),
      DesignerMaxFaultwiseErrors(&DesignerOptions, QStringLiteral("DesignerMaxFaultwiseErrors"),
                                 QStringLiteral("MaxFaultwiseErrors"), 100),
      DesignerCodeFolding(&DesignerOptions, QStringLiteral("DesignerCodeFolding"), QStringLiteral("HTMLCodeFolding"),
                          false),
      DefaultPageLayoutEnumPropField(&DesignerOptions, QStringLiteral("DefaultPageLayoutEnumPropField"),
                                     QStringLiteral("DefaultPageLayout"),
                                     {{QStringLiteral("Flow Layout"), 1}, {QStringLiteral("Grid Layout"), 0}}, 1),
      DefaultEditorViewEnumPropField(&DesignerOptions, QStringLiteral("DefaultEditorViewEnumPropField"),
                                     QStringLiteral("DefaultEditorView"),
                                     {{QStringLiteral("Designer"), 0}, {QStringLiteral("Markup Editor"), 1}}, 0),
      AspDefaultEditorViewEnumPropField(
          &DesignerOptions, QStringLiteral("AspDefaultEditorViewEnumPropField"), QStringLiteral("AspDefaultEditorView"),
          {{QStringLiteral("Designer"), 0}, {QStringLiteral("Markup Editor"), 1}, {QStringLiteral("Code Editor"), 2}},
          0),
      DesignerHighlightErrorColor(&DesignerOptions, QStringLiteral("DesignerHighlightErrorColor"),
                                  QStringLiteral("HighlightErrorColor"), QStringLiteral("lightpink")),
      DesignerUseErrorHighlight(&DesignerOptions, QStringLiteral("DesignerUseErrorHighlight"),
                                QStringLiteral("UseErrorHighlight"), false),
      DesignerAutoShowSmartTasks(&DesignerOptions, QStringLiteral("DesignerAutoShowSmartTasks"),
                                 QStringLiteral("AutoShowSmartTasks"), true)
{
    SetName(QStringLiteral("HTMLDesignerAddInOptions"));
    // Just these nine fields report to OptionChanged(). A field added to the class marks the set
    // modified only when it is listed here too; TrayPanelSplitterPos and the enum fields, for
    // example, are not.
    reportChanges(this, {&DesignerOptGridSizeX, &DesignerOptGridSizeY, &DesignerOptShowGrid, &DesignerOptSnapToGrid,
                         &DesignerOptionsUseTheme, &TagEditorSplitterPos, &DesignerDisplayTagEditor,
                         &DesignerInsertDIVonReturn, &DesignerHighlightColor});
    // A call from a constructor reaches this class's LoadOptions(), not an override in a class
    // derived from it, so such a class would have to load its own fields itself.
    LoadOptions();
}

THTMLDesignerAddInOptions::~THTMLDesignerAddInOptions()
{
    // The private set of designerOptions() is of this class too, so the global is cleared only
    // when it points at the object being destroyed; deleting the private set leaves a registered
    // one in place.
    if (HTMLDesignerAddInOptions == this) HTMLDesignerAddInOptions = nullptr;
}

void THTMLDesignerAddInOptions::LoadOptions() { DesignerOptions.Load(); }

void THTMLDesignerAddInOptions::SaveOptions()
{
    TAddInOptionsEx::SaveOptions();
    DesignerOptions.Save();
}

void THTMLDesignerAddInOptions::CustomizeDialog(QStringList& PropertySheets)
{
    // RegisterHTMLDesignerOptionsPage() registers the page factory under this same name; the two
    // must agree for the dialog to find the page.
    PropertySheets << sHTMLDesignerOptionsPage;
}

TDefaultEditorView THTMLDesignerAddInOptions::GetDefaultEditorView() const
{
    return DefaultEditorViewEnumPropField.Value() == 0 ? devDesigner : devMarkupEditor;
}

TDefaultPositioning THTMLDesignerAddInOptions::GetDefaultPositioning() const
{
    // The numbers run against the order of the list: "Flow Layout" is 1 and the default, "Grid
    // Layout" is 0. Only 0 gives dpGridLayout, any other number gives flow.
    return DefaultPageLayoutEnumPropField.Value() == 0 ? dpGridLayout : dpFlowLayout;
}

TAspDefaultEditorView THTMLDesignerAddInOptions::GetAspDefaultEditorView() const
{
    // 0 and any number without a case of its own end at the designer, the same view the default of
    // 0 picks.
    switch (AspDefaultEditorViewEnumPropField.Value()) {
    case 1: return devAspMarkupEditor;
    case 2: return devAspCodeEditor;
    default: return devAspDesigner;
    }
}

// As in the designer set, the third argument is the stored name. The enum fields end with the
// number of their default, so FormatterOptionsAttributeAlignment starts as 1, "Indented", and the
// two case options as 0, "Lower".
THTMLFormatterAddInOptions::THTMLFormatterAddInOptions(TComponent* AOwner)
    : TAddInOptionsEx(AOwner),
      FormatterOptions(QStringLiteral("FormatterOptions"), kHTMLOptionsTag, keyPath("Editor\\HTML\\Formatter")),
      FormatterOptionsUseTabIndent(&FormatterOptions, QStringLiteral("FormatterOptionsUseTabIndent"),
                                   QStringLiteral("UseTabIndent"), false),
      FormatterOptionsIndentSize(&FormatterOptions, QStringLiteral("FormatterOptionsIndentSize"),
                                 QStringLiteral("IndentSize"), 2),
      FormatterOptionsUseXHTML(&FormatterOptions, QStringLiteral("FormatterOptionsUseXHTML"),
                               QStringLiteral("FormatAsXHTML"), false),
      FormatterOptionsShowWarnings(&FormatterOptions, QStringLiteral("FormatterOptionsShowWarnings"),
                                   QStringLiteral("ShowWarnings"), false),
      FormatterOptionsEndTagsOnSameLine(&FormatterOptions, QStringLiteral("FormatterOptionsEndTagsOnSameLine"),
                                        QStringLiteral("EndTagsOnSameLine"), false),
      HTMLAttributeCase(&FormatterOptions, QStringLiteral("HTMLAttributeCase"), QStringLiteral("HTMLAttributeCase"),
                        {{QStringLiteral("Lower"), 0}, {QStringLiteral("Upper"), 1}}, 0),
      HTMLTagCase(&FormatterOptions, QStringLiteral("HTMLTagCase"), QStringLiteral("HTMLTagCase"),
                  {{QStringLiteral("Lower"), 0}, {QStringLiteral("Upper"), 1}}, 0),
      FormatterOptionsWrapMargin(&FormatterOptions, QStringLiteral("FormatterOptionsWrapMargin"),
                                 QStringLiteral("WrapMargin"), 250),
      FormatterOptionsAttributeAlignment(&FormatterOptions, QStringLiteral("FormatterOptionsAttributeAlignment"),
                                         QStringLiteral("AttributeAlignment"),
                                         {{QStringLiteral("None"), 0},
                                          {QStringLiteral("Indented"), 1},
                                          {QStringLiteral("Indented Extra"), 2},
                                          {QStringLiteral("Aligned"), 3}},
                                         1),
      FormatterOptionsWrapAttributes(&FormatterOptions, QStringLiteral("FormatterOptionsWrapAttributes"),
                                     QStringLiteral("WrapAttributes"), true)
{
    SetName(QStringLiteral("HTMLFormatterAddInOptions"));
    // Seven fields report their changes; the wrap margin, the attribute alignment and the
    // attribute wrapping do not mark the set modified.
    reportChanges(this, {&FormatterOptionsUseTabIndent, &FormatterOptionsIndentSize, &FormatterOptionsUseXHTML,
                         &FormatterOptionsShowWarnings, &FormatterOptionsEndTagsOnSameLine, &HTMLAttributeCase,
                         &HTMLTagCase});
    LoadOptions();
}

THTMLFormatterAddInOptions::~THTMLFormatterAddInOptions()
{
    if (HTMLFormatterAddInOptions == this) HTMLFormatterAddInOptions = nullptr;
}

void THTMLFormatterAddInOptions::LoadOptions() { FormatterOptions.Load(); }

void THTMLFormatterAddInOptions::SaveOptions()
{
    TAddInOptionsEx::SaveOptions();
    FormatterOptions.Save();
}

void THTMLFormatterAddInOptions::CustomizeDialog(QStringList& PropertySheets)
{
    PropertySheets << sHTMLFormatterOptionsPage;
}

namespace {
// The sets read while the add-ins are not registered (read again on each
// request); freed when the package goes.
THTMLDesignerAddInOptions* gFreshDesigner = nullptr;
THTMLFormatterAddInOptions* gFreshFormatter = nullptr;
// The add-ins and the options pages, taken away by their handles.
kx::RegistrationHandle gDesignerAddIn, gFormatterAddIn, gDesignerPage, gFormatterPage;
} // namespace

// A registered set wins and is returned as it stands, without a reload. Callers should not hold
// the reference for long: a registration makes later calls return another object, and
// finalization() deletes the private one.
THTMLDesignerAddInOptions& designerOptions()
{
    if (HTMLDesignerAddInOptions) return *HTMLDesignerAddInOptions;
    // The same object is refilled, so a reference from an earlier call shows the new values as
    // well. The else branch needs no LoadOptions(), because the constructor already loads.
    if (gFreshDesigner) gFreshDesigner->LoadOptions();
    else gFreshDesigner = new THTMLDesignerAddInOptions;
    return *gFreshDesigner;
}

// Works as designerOptions() does, but with its own pointer and private set, so the two can come
// from different sources at the same moment.
THTMLFormatterAddInOptions& formatterOptions()
{
    if (HTMLFormatterAddInOptions) return *HTMLFormatterAddInOptions;
    if (gFreshFormatter) gFreshFormatter->LoadOptions();
    else gFreshFormatter = new THTMLFormatterAddInOptions;
    return *gFreshFormatter;
}

void RegisterHTMLDesignerAddInOptions()
{
    gDesignerAddIn = kx::addAddInOptions(kDesignerClass, &HTMLDesignerAddInOptions);
}
void RegisterHTMLFormatterAddInOptions()
{
    gFormatterAddIn = kx::addAddInOptions(kFormatterClass, &HTMLFormatterAddInOptions);
}
void RegisterHTMLDesignerOptionsPage()
{
    // No page is built at this point. The lambda makes a new one for the Owner it is given each
    // time the factory is called.
    gDesignerPage = kx::addOptionPageFactory(sHTMLDesignerOptionsPage, sHTMLDesignerOptionsPath,
                                             [](TComponent* Owner) { return newHTMLDesignerOptionsPage(Owner); });
}
void RegisterHTMLFormatterOptionsPage()
{
    gFormatterPage = kx::addOptionPageFactory(sHTMLFormatterOptionsPage, sHTMLFormatterOptionsPath,
                                              [](TComponent* Owner) { return newHTMLFormatterOptionsPage(Owner); });
}
void UnRegisterHTMLDesignerAddInOptions() { gDesignerAddIn.reset(); }
void UnRegisterHTMLFormatterAddInOptions() { gFormatterAddIn.reset(); }
void UnRegisterHTMLDesignerOptionsPage() { gDesignerPage.reset(); }
void UnRegisterHTMLFormatterOptionsPage() { gFormatterPage.reset(); }

// The sets are registered before the pages, and UnRegisterHTMLOptions() runs the four steps
// exactly backwards. A new entry belongs in both functions, at mirrored places.
void RegisterHTMLOptions()
{
    RegisterHTMLDesignerAddInOptions();
    RegisterHTMLFormatterAddInOptions();
    RegisterHTMLDesignerOptionsPage();
    RegisterHTMLFormatterOptionsPage();
}

void UnRegisterHTMLOptions()
{
    UnRegisterHTMLFormatterOptionsPage();
    UnRegisterHTMLDesignerOptionsPage();
    UnRegisterHTMLFormatterAddInOptions();
    UnRegisterHTMLDesignerAddInOptions();
}

namespace HTMLDesignerOptions {
// The add-ins and pages are withdrawn by the package's tear-down.
void finalization()
{
    // The pointer is null before the destructor runs, so it never names a deleted object, and a
    // later designerOptions() call would build a new set.
    delete std::exchange(gFreshDesigner, nullptr);
    delete std::exchange(gFreshFormatter, nullptr);
}
} // namespace HTMLDesignerOptions
