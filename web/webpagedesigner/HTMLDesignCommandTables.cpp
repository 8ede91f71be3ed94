// The design commands' tables: the actions the form makes, its tool bars
// in button order and its menus.
#include "HTMLDesignCommandTables.h"

#include "webpagedesigner/HTMLDesignerCommands.h"

#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace kx::designer {

namespace {

// Turns a class into a row's factory: naming make<TWebBrowserBold> in a row stores a function
// pointer in TActionRow::Make, and nothing is constructed until createActions calls it. This lets
// one table mix plain TAction rows, whose behaviour the form wires up by name, with rows of
// browser action classes that bring their own. T needs a constructor taking the owner.
template <class T>
TAction* make(TComponent* owner)
{
    // The implicit conversion to TAction* is also a check at compile time: a class that does not
    // derive from TAction cannot be put in a row. The owner goes straight to the constructor, and
    // the form passes itself.
    return new T(owner);
}

} // namespace

// Name is the key that ties the program's tables together. The tool bar lists, the menu list and
// the form's Action() lookups repeat these strings, and many lookups use the result without
// testing it, so a renamed row must be renamed there too. Captions are no key: four rows are
// called "Properties...". Row order matters as well, since createActions adds the actions in this
// order and lists a category when it first meets it: "HTML View" from the first row, then "HTML
// Align" from the second.
const std::vector<TActionRow>& designActionRows()
{
    // Built on the first call and kept for later ones, because the rows hold std::function objects
    // and shortcuts worked out by ShortCut() at run time. The values are positional and follow the
    // fields of TActionRow: in the grid row, 12 is Image, 13811 is Help, 0 is Key and true is
    // AutoCheck. Image and Help are both ints, so the compiler does not notice if they are
    // swapped.
    static const std::vector<TActionRow> rows = {
        {"HTMLGridActn", make<TAction>, "HTML View", "Show Grid", "Show grid", 12, 13811, 0, true},
        {"HTMLSnapToGridActn", make<TAction>, "HTML Align", "Snap to Grid", "Snap to grid", 13, 13812, 0, true},
        {"HTMLShowGlyphsAction", make<TAction>, "HTML View", "Show Tag Glyphs", "Show tag glyphs", 60, 13814, 0, true},
        {"HTMLBackColor", make<TAction>, "HTML Format", "Background Color...", "Font background color", 42, 0, 0,
         false},
        {"HTMLForeColor", make<TAction>, "HTML Format", "Foreground Color...", "Font foreground color", 24, 0, 0,
         false},
        {"HTMLInsertTableAction", make<TAction>, "HTML Table", "&Table...", "Insert table", 63, 12464, 0, false},
        {"HTMLInsertImageAction", make<TAction>, "HTML Commands", "Image...", "Insert image", 65, 12466, 0, false},
        {"HTMLInsertInputAction", make<TAction>, "HTML Commands", "Input...", "Insert input", 70, 12465, 0, false},
        {"HTMLInsertUserControlAction", make<TAction>, "ASP Commands", "Insert User Control...", "Insert user control",
         -1, 0, 0, false},
        {"HTMLTablePropertiesAction", make<TWebBrowserTableAction>, "WebBrowser", "Properties...", "", -1, 0, 0, false},
        {"HTMLTableCellAction", make<TWebBrowserTableCellAction>, "WebBrowser", "Properties...", "", -1, 0, 0, false},
        {"HTMLImageAction", make<TWebBrowserImageAction>, "WebBrowser", "Properties...", "", -1, 0, 0, false},
        {"HTMLInputAction", make<TWebBrowserInputAction>, "WebBrowser", "Properties...", "", -1, 0, 0, false},
        {"HTMLShowTagEditorAction", make<TAction>, "HTML View", "Tag Editor", "Display the tag editor in the designer",
         74, 13815, 0, false},
        {"ViewInBrowser", make<TAction>, "WebBrowser", "View In Browser", "", -1, 0, 0, false},
        {"BrowseWith", make<TAction>, "WebBrowser", "Browse With...", "", -1, 0, 0, false},
        {"AddToRepository", make<TAction>, "WebBrowser", "Add to Repository...", "", -1, 0, 0, false},
        {"EditFormatDocument", make<TAction>, "", "&Format Document", "", 75, 0, 0, false},
        {"ShowMarkupEditor", make<TAction>, "WebBrowser", "Show Markup", "", -1, 0, 0, false},
        {"HTMLXHTMLTagsAction", make<TAction>, "", "Generate XHTML Tags", "", -1, 0, 0, true},
        {"HTMLUseFormattingAction", make<TAction>, "", "Use Formatting", "", -1, 0, 0, true},
        {"WebBrowserBold1", make<TWebBrowserBold>, "HTML Format", "Bold", "Bold", 2, 0,
         ShortCut(Qt::Key_B, Qt::ControlModifier), false},
        {"WebBrowserItalic1", make<TWebBrowserItalic>, "HTML Format", "Italic", "Italic", 3, 0,
         ShortCut(Qt::Key_I, Qt::ControlModifier), false},
        {"WebBrowserUnderLine1", make<TWebBrowserUnderLine>, "HTML Format", "Underline", "Underline", 4, 0,
         ShortCut(Qt::Key_U, Qt::ControlModifier), false},
        {"WebBrowserAlignLeft1", make<TWebBrowserAlignLeft>, "HTML Format", "Left", "Align left", 5, 0, 0, false},
        {"WebBrowserAlignRight1", make<TWebBrowserAlignRight>, "HTML Format", "Right", "Align right", 6, 0, 0, false},
        {"WebBrowserAlignCenter1", make<TWebBrowserAlignCenter>, "HTML Format", "Center", "Center", 7, 0, 0, false},
        {"WebBrowserAlignFull1", make<TWebBrowserAlignFull>, "HTML Format", "Justify", "Justify", 9, 0, 0, false},
        {"WebBrowserIndent1", make<TWebBrowserIndent>, "HTML Format", "Increase Indent", "Increase indent", 19, 0, 0,
         false},
        {"WebBrowserUnindent1", make<TWebBrowserUnindent>, "HTML Format", "Decrease Indent", "Decrease indent", 18, 0,
         0, false},
        {"WebBrowserOrderedList1", make<TWebBrowserOrderedList>, "HTML Format", "Ordered List", "Ordered list", 14, 0,
         0, false},
        {"WebBrowserUnorderedList1", make<TWebBrowserUnorderedList>, "HTML Format", "Bullet List", "Unordered list", 8,
         0, 0, false},
        {"WebBrowserSuperscript1", make<TWebBrowserSuperscript>, "HTML Format", "Superscript", "Superscript", 21, 0, 0,
         false},
        {"WebBrowserSubscript1", make<TWebBrowserSubscript>, "HTML Format", "Subscript", "Subscript", 22, 0, 0, false},
        {"WebBrowserZeroBorder1", make<TWebBrowserZeroBorder>, "HTML View", "Show Borders", "Show borders", 20, 13813,
         0, true},
        {"WebBrowserRespectVisiblity1", make<TWebBrowserRespectVisiblity>, "HTML View", "Respect Visibility", "", -1, 0,
         0, true},
        {"WebBrowserSelectAllControls1", make<TWebBrowserSelectAllControls>, "HTML Commands", "Select All Controls",
         "Select all HTML controls", -1, 1046, 0, false},
        {"WebBrowserCreateURL1", make<TWebBrowserCreateURL>, "HTML Commands", "Insert Hyperlink...", "Create link", 16,
         0, 0, false},
        {"WebBrowserRemoveURL1", make<TWebBrowserRemoveURL>, "HTML Commands", "Remove Link", "Remove URL", -1, 0, 0,
         false},
        {"WebBrowserAbsolutePosition1", make<TWebBrowserAbsolutePosition>, "HTML Commands", "Absolute Position",
         "Absolute position", 15, 0, 0, false},
        {"WebBrowserInsertFORMTag", make<TWebBrowserInsertFormTag>, "HTML Commands", "FORM", "Insert form tag", 73, 0,
         0, false},
        {"WebBrowserInsertDIVTag", make<TWebBrowserInsertTag>, "HTML Commands", "DIV", "Insert div tag", 72, 0, 0,
         false},
        {"WebBrowserInsertSPANTag", make<TWebBrowserInsertTag>, "HTML Commands", "SPAN", "Insert span tag", 71, 0, 0,
         false},
        {"WebBrowserDesignTimeLock1", make<TWebBrowserDesignTimeLock>, "HTML Commands", "Lock Element",
         "Lock Element|Lock one or more elements to prevent them from being moved", 66, 0, 0, false},
        {"WebBrowserTableDelete1", make<TWebBrowserTableDelete>, "HTML Table", "Delete Table", "Delete table", 64, 0, 0,
         false},
        {"WebBrowserTableMoveRowDown", make<TWebBrowserTableMoveRow>, "HTML Table", "Row Down", "Move row down", 56, 0,
         0, false},
        {"WebBrowserTableMoveRowUp",
         [](TComponent* o) {
             auto* a = new TWebBrowserTableMoveRow(o);
             // make<T> can only construct, so a row whose action needs a flag has a lambda
             // instead. The row for moving down uses the same class through make and keeps the
             // default of MoveUp; a change to that default in the class would therefore change the
             // "Row Down" command and leave this one alone.
             a->MoveUp = true;
             // The cast gives the lambda the same return type as make has, TAction*, which is what
             // the Make field hands back.
             return static_cast<TAction*>(a);
         },
         "HTML Table", "Row Up", "Move row up", 55, 0, 0, false},
        {"WebBrowserTableDeleteCell1", make<TWebBrowserTableDeleteCell>, "HTML Table", "Delete Cell", "Delete cell", 27,
         0, 0, false},
        {"WebBrowserTableInsertCell1", make<TWebBrowserTableInsertCell>, "HTML Table", "&Cell", "Insert cell", 30, 0, 0,
         false},
        {"WebBrowserTableDeleteRow1", make<TWebBrowserTableDeleteRow>, "HTML Table", "Delete Row", "Delete row", 29, 0,
         0, false},
        {"WebBrowserTableInsertRowAbove",
         [](TComponent* o) {
             auto* a = new TWebBrowserTableInsertRow(o);
             // Same class as the "Row &Below" row, told apart by this flag alone: that row goes
             // through make and relies on the class's default for InsertAbove.
             a->InsertAbove = true;
             return static_cast<TAction*>(a);
         },
         "HTML Table", "Row &Above", "Insert row above current row", 62, 0, 0, false},
        {"WebBrowserTableInsertRowBelow", make<TWebBrowserTableInsertRow>, "HTML Table", "Row &Below",
         "Insert row below current row", 61, 0, 0, false},
        {"WebBrowserTableInsertColumnLeft", make<TWebBrowserTableInsertColumn>, "HTML Table", "Column to the &Left",
         "Insert column to the left", 67, 0, 0, false},
        {"WebBrowserTableInsertColumnRight",
         [](TComponent* o) {
             auto* a = new TWebBrowserTableInsertColumn(o);
             // Here the flag is set for the right-hand command, and it is the left-hand row that
             // relies on the default. That is the other way round from the row commands, where the
             // "above" variant sets its flag to true, so check which side is explicit before
             // changing a default.
             a->InsertToLeft = false;
             return static_cast<TAction*>(a);
         },
         "HTML Table", "Column to the &Right", "Insert column to the right", 69, 0, 0, false},
        {"WebBrowserTableDeleteColumn1", make<TWebBrowserTableDeleteColumn>, "HTML Table", "Column", "Delete column",
         68, 0, 0, false},
        {"WebBrowserAlignControlsLeft1", make<TWebBrowserAlignControlsLeft>, "HTML Align", "Lefts",
         "Align control lefts", 33, 0, 0, false},
        {"WebBrowserAlignControlsRight1", make<TWebBrowserAlignControlsRight>, "HTML Align", "Rights",
         "Align control rights", 34, 0, 0, false},
        {"WebBrowserAlignControlsTop1", make<TWebBrowserAlignControlsTop>, "HTML Align", "Tops", "Align control tops",
         35, 0, 0, false},
        {"WebBrowserAlignControlsBottom1", make<TWebBrowserAlignControlsBottom>, "HTML Align", "Bottoms",
         "Align control bottoms", 31, 0, 0, false},
        {"WebBrowserAlignVerticalCenters1", make<TWebBrowserAlignVerticalCenters>, "HTML Align", "Middles",
         "Align vertical centers", 32, 0, 0, false},
        {"WebBrowserAlignHorizontalCenters1", make<TWebBrowserAlignHorizontalCenters>, "HTML Align", "Centers",
         "Align horizontal centers", 37, 0, 0, false},
        {"WebBrowserMakeSameWidth1", make<TWebBrowserMakeSameWidth>, "HTML Size", "Width", "Make same width", 50, 0, 0,
         false},
        {"WebBrowserMakeSameHeight1", make<TWebBrowserMakeSameHeight>, "HTML Size", "Height", "Make same height", 48, 0,
         0, false},
        {"WebBrowserMakeSameSize1", make<TWebBrowserMakeSameSize>, "HTML Size", "Both", "Make same size", 49, 0, 0,
         false},
        {"WebBrowserBringToFront1", make<TWebBrowserBringToFront>, "WebBrowser", "Bring to front", "", -1, 0, 0, false},
        {"WebBrowserSendToBack1", make<TWebBrowserSendToBack>, "WebBrowser", "Send to back", "", -1, 0, 0, false},
    };
    // The caller gets a reference to the static vector, so walking the rows copies no factories,
    // and the reference stays good after the call.
    return rows;
}

namespace {

// The tool bars in button order ("-" a separator; "@" a combo).
const char* const kDesignBar[] = {"HTMLForeColor",
                                  "HTMLBackColor",
                                  "-",
                                  "WebBrowserSubscript1",
                                  "WebBrowserSuperscript1",
                                  "-",
                                  "HTMLShowGlyphsAction",
                                  "WebBrowserZeroBorder1",
                                  "HTMLGridActn",
                                  "WebBrowserAbsolutePosition1",
                                  "-",
                                  "WebBrowserCreateURL1",
                                  "HTMLInsertInputAction",
                                  "HTMLInsertImageAction",
                                  "WebBrowserDesignTimeLock1"};
// What follows "@" is an action name: "@FontSizeAction" becomes "FontSizeAction" when the bar is
// built. These three actions have no row in the table above; createActions makes them after the
// rows, so the bar can be built only after that. Buttons are named by position with separators
// counted, which makes the first separator HTMLFormatToolBarButton3 and bold
// HTMLFormatToolBarButton4. An entry put in front renames those behind it.
const char* const kFormatBar[] = {"@FontSizeAction",
                                  "@FontNameAction",
                                  "@BlockFormatsAction",
                                  "-",
                                  "WebBrowserBold1",
                                  "WebBrowserItalic1",
                                  "WebBrowserUnderLine1",
                                  "-",
                                  "WebBrowserAlignLeft1",
                                  "WebBrowserAlignCenter1",
                                  "WebBrowserAlignRight1",
                                  "WebBrowserAlignFull1",
                                  "-",
                                  "WebBrowserOrderedList1",
                                  "WebBrowserUnorderedList1",
                                  "WebBrowserUnindent1",
                                  "WebBrowserIndent1"};
// Laid out in two columns but read left to right, line by line: the insert table button is 0, the
// first separator 1, insert row above 2, insert row below 3. The order of the strings is the order
// on the bar, so keep that reading when an entry is added in the middle.
const char* const kTableBar[] = {"HTMLInsertTableAction",           "-",
                                 "WebBrowserTableInsertRowAbove",   "WebBrowserTableInsertRowBelow",
                                 "WebBrowserTableDeleteRow1",       "WebBrowserTableMoveRowUp",
                                 "WebBrowserTableMoveRowDown",      "-",
                                 "WebBrowserTableInsertCell1",      "WebBrowserTableDeleteCell1",
                                 "WebBrowserTableInsertColumnLeft", "WebBrowserTableInsertColumnRight",
                                 "WebBrowserTableDeleteColumn1"};

// A menu: an action's name, "-" a separator, "~" a hidden separator,
// ">Caption" opens a submenu and "<" closes it; "=Caption" after an action
// gives its item a caption of its own, "!" hides the item before.
const char* const kMenus[] = {
    ">&Format",
    "HTMLForeColor",
    "HTMLBackColor",
    "-",
    ">Font",
    "WebBrowserBold1",
    "WebBrowserItalic1",
    "WebBrowserUnderLine1",
    "-",
    "WebBrowserSuperscript1",
    "WebBrowserSubscript1",
    "<",
    ">Justify",
    "WebBrowserAlignLeft1",
    "WebBrowserAlignCenter1",
    "WebBrowserAlignRight1",
    "WebBrowserAlignFull1",
    "<",
    "-",
    "WebBrowserUnindent1",
    "WebBrowserIndent1",
    ">Align",
    "WebBrowserAlignControlsLeft1",
    "WebBrowserAlignHorizontalCenters1",
    "WebBrowserAlignControlsRight1",
    "-",
    "WebBrowserAlignControlsTop1",
    "WebBrowserAlignVerticalCenters1",
    "WebBrowserAlignControlsBottom1",
    "<",
    ">Make Same Size",
    "WebBrowserMakeSameWidth1",
    "WebBrowserMakeSameHeight1",
    "WebBrowserMakeSameSize1",
    "<",
    "~",
    "WebBrowserDesignTimeLock1",
    "<",
    ">Table",
    ">Insert",
    "HTMLInsertTableAction",
    "!",
    "~",
    "WebBrowserTableInsertColumnLeft",
    "WebBrowserTableInsertColumnRight",
    "-",
    "WebBrowserTableInsertRowAbove",
    "WebBrowserTableInsertRowBelow",
    "-",
    "WebBrowserTableInsertCell1",
    "<",
    ">Delete",
    "WebBrowserTableDelete1",
    "=Table",
    "WebBrowserTableDeleteColumn1",
    "WebBrowserTableDeleteRow1",
    "=Row",
    "WebBrowserTableDeleteCell1",
    "=Cell",
    "<",
    ">Move",
    "WebBrowserTableMoveRowUp",
    "WebBrowserTableMoveRowDown",
    "<",
    "<",
    ">Insert",
    "WebBrowserInsertFORMTag",
    "WebBrowserInsertSPANTag",
    "WebBrowserInsertDIVTag",
    "-",
    "HTMLInsertInputAction",
    "HTMLInsertTableAction",
    "HTMLInsertImageAction",
    "?Bookmark...",
    "WebBrowserCreateURL1",
    "HTMLInsertUserControlAction",
    "<",
};

} // namespace

// The arrays are local to this unit, and these four functions hand them out. Each span takes its
// length from the array's type, so an added entry needs no count changed elsewhere, and since the
// arrays are static the span stays valid for as long as the caller keeps it.
std::span<const char* const> designBarItems() { return kDesignBar; }
std::span<const char* const> formatBarItems() { return kFormatBar; }
std::span<const char* const> tableBarItems() { return kTableBar; }
// createMenus reads this list with a stack, so every ">" needs its "<"; one "<" too many would pop
// the root menu off. "=" and "!" act on the item added last, and "<" does not change which one
// that is, so they must directly follow their action. One more form is in use: "?Bookmark..."
// makes an item with that caption and no action, disabled and hidden. The outermost ">" entries
// become the top menus: Format, Table and Insert.
std::span<const char* const> menuItems() { return kMenus; }

} // namespace kx::designer
