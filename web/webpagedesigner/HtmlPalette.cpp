// Markup snippets on the tool palette (HtmlPalette.h).
#include "webpagedesigner/HtmlPalette.h"

#include "webpagedesigner/HtmlRegions.h"

#include "hostcore/Folders.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/LocaleFiles.h"
#include "rtl/PackageResources.h"
#include "rtl/SysUtils.h"
#include "rtl/Xml.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include <limits>
#include <utility>

namespace {

constexpr int kElementImageCount = 38;
const QString kPackage = QStringLiteral("webpagedesigner");

const IPtr<IOTAPaletteServices> palette() { return kx::PaletteServices(); }

// Without palette services each state reads as false.
bool state(const QString& Name)
{
    const IPtr<IOTAPaletteServices> p = palette();
    return p && p->GetPaletteState(Name);
}

// ---- the icon painters -------------------------------------------------------------

struct TPainterEntry {
    QString Name;
    IPtr<INTAPalettePaintIcon> Painter;
};

// The list is null until the first registration and again after finalization, so callers test the
// pointer before using the list.
std::unique_ptr<QList<TPainterEntry>>& painters()
{
    static std::unique_ptr<QList<TPainterEntry>> list;
    return list;
}

// Names are compared without regard to case. The answer is -1 both for an unknown name and when
// there is no list at all.
int painterIndex(const QString& Name)
{
    if (!painters()) return -1;
    for (int i = 0; i < painters()->size(); ++i)
        if (painters()->at(i).Name.compare(Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The 22 built-in painters: image name and index in the element icons.
struct TBuiltInPainter {
    const char* Name;
    // Has to stay below kElementImageCount, since the module cuts just that many icons; the
    // largest here is 36.
    int Index;
};
constexpr TBuiltInPainter kBuiltInPainters[] = {
    {"Label", 11},         {"Button", 0},       {"TextBox", 13},     {"TextArea", 12},   {"Password", 7},
    {"SubmitButton", 9},   {"ResetButton", 32}, {"ImageButton", 26}, {"CheckBox", 1},    {"RadioButton", 8},
    {"DropDown", 17},      {"ListBox", 28},     {"HiddenField", 36}, {"FileUpload", 19}, {"Anchor", 14},
    {"Image", 25},         {"Table", 34},       {"Span", 33},        {"Div", 18},        {"Panel", 29},
    {"HorizontalRule", 2}, {"Form", 20},
};

// A picture whose pixels of its bottom-left colour become transparent.
QPixmap transparentByBottomLeft(QImage Image)
{
    Image = Image.convertToFormat(QImage::Format_ARGB32);
    // The picture needs at least one row and one column. The whole ARGB value is compared, so
    // pixels of the ground colour inside the drawing become transparent too, not just those around
    // it.
    const QRgb ground = Image.pixel(0, Image.height() - 1);
    for (int y = 0; y < Image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(Image.scanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if (line[x] == ground) line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(Image);
}

// ---- the manager ---------------------------------------------------------------------

class TSnippletManager;

// The package's data module: the element icons.  The built-in painters
// share the image list: they outlive the module (a registration after an
// unregistration keeps the first painters).
class TSnippletData : public TComponent {
public:
    TSnippletData() : TComponent(nullptr), imglst16x16(std::make_shared<TImageList>(nullptr))
    {
        SetName(QStringLiteral("SnippletData"));
        imglst16x16->SetName(QStringLiteral("imglst16x16"));
        // The element icons side by side, drawn by resources/make_element_icons.py.
        const QImage strip(
            kx::packageResourcePath(kPackage, QString::fromLatin1(kx::rtBitmap), QStringLiteral("HTMLELEMENTS16")));
        // Each icon is a cell 16 pixels wide, so index 11 is cut at x = 176. White is handed over
        // as the mask colour.
        for (int i = 0; i < kElementImageCount; ++i)
            imglst16x16->AddMasked(strip.copy(i * 16, 0, 16, 16), qRgb(255, 255, 255));
    }
    std::shared_ptr<TImageList> imglst16x16;
};

void updateHTMLEditorActive()
{
    const IPtr<IOTAPaletteServices> p = palette();
    if (!p) return;
    const auto editors = Supports<IOTAEditorServices>(KestrixIDEServices());
    const IPtr<IOTAEditBuffer> top = editors ? editors->GetTopBuffer() : IPtr<IOTAEditBuffer>();
    // The file name of the top buffer decides. With no editor services or no top buffer this is
    // false, and the state is removed below.
    const bool html = top && kx::editOptionsIDForFile(top->GetFileName()) == sHTMLEditOptions;
    if (!html) {
        p->RemovePaletteState(sHTMLEditorActive);
    } else if (p->GetPaletteState(sHTMLEditorActive)) {
        // Already set: the palette shows its items afresh.
        p->Refresh();
    } else {
        p->SetPaletteState(sHTMLEditorActive, true);
    }
}

class TSnippletManager : public TInterfacedObject, public IOTAPaletteNotifier {
public:
    KX_INTERFACES(IOTAPaletteNotifier)
    TSnippletManager() = default;
    ~TSnippletManager() override = default;

    void AfterSave() override {}
    void BeforeSave() override {}
    void Modified() override {}
    void ItemAdded(const IPtr<IOTAPaletteGroup>&, const IPtr<IOTABasePaletteItem>&) override {}
    void ItemRemoved(const IPtr<IOTAPaletteGroup>&, const IPtr<IOTABasePaletteItem>&) override {}

    // Unregisters: the notifier, the group and the data go, the editor
    // events are let go.  Run by the package's handle, and by the palette
    // when it is reset (its groups are gone then).  The group goes only
    // while it is the palette's: a group of the same identifier that
    // another registration made since stays.
    void Destroyed() override
    {
        // The package's handle and the palette may both call this. The flag is cleared before
        // anything is undone, so a second or nested call returns here.
        if (!FRegistered) return;
        FRegistered = false;
        FNotifier.reset();
        // The exchange empties the member first, so the group is held only by the local pointer
        // while the palette is changed.
        if (const IPtr<IOTAPaletteGroup> group = std::exchange(FSnippletGroup, nullptr)) {
            const IPtr<IOTAPaletteGroup> base = palette()->GetBaseGroup();
            const QString id = group->GetIDString();
            // The test is on identity, not on the identifier. The cast brings both sides to the
            // same interface type, so that the two pointers can be compared.
            if (base->FindItem(id, false).get() == static_cast<IOTABasePaletteItem*>(group.get())) base->RemoveItem(id);
        }
        FSnippletData.reset();
        FEvents.reset();
    }

    // Null once Destroyed has dropped the data. The caller gets a plain pointer and no share in
    // the list.
    const TImageList* Images() const { return FSnippletData ? FSnippletData->imglst16x16.get() : nullptr; }

    // Registers with the palette, reads the snippet file and fills the group.
    void Load()
    {
        const IPtr<IOTAPaletteServices> p = palette();
        // Set before any step that can throw: after a failed Load the caller runs Destroyed, which
        // would otherwise return at once and leave the notifier and events in place.
        FRegistered = true;
        // Wraps this in a further IPtr, so the manager must already be held by one when Load is
        // called, as RegisterHTMLCodeSnipplets does.
        FNotifier = kx::addNotifier(p, IPtr<IOTAPaletteNotifier>(this));
        FSnippletData = std::make_unique<TSnippletData>();
        FEvents << kx::addHandler(EvEditorControlSetFocus(), [] { EditorControlFocused(); })
                << kx::addHandler(efEditorSwitchViewsEvent(), [](TEditWindow*) { updateHTMLEditorActive(); });
        for (const TBuiltInPainter& b : kBuiltInPainters)
            RegisterSnippletIconPainter(
                QString::fromLatin1(b.Name),
                IPtr<INTAPalettePaintIcon>(new TSnippletImageListIconPainter(FSnippletData->imglst16x16, b.Index)));
        // Each BeginUpdate needs its EndUpdate, hence the call in the catch block as well as the
        // one after it.
        p->BeginUpdate();
        try {
            FLastSnippletID = 0;
            const QString file = QDir(fnTemplateDir()).filePath(QStringLiteral("HtmlSnippets.xml"));
            // A missing snippet file is no error: the registration stands, but no group is made.
            if (LocaleFileExists(file)) {
                const QString chosen = GetLocaleFile(file);
                QFile f(chosen);
                if (!f.open(QIODevice::ReadOnly))
                    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(chosen, f.errorString()));
                // The file is read and checked as a whole before the first Add, so a bad entry
                // throws before the group exists.
                for (const TSnippletEntry& e : ReadSnippletFile(f.readAll())) Add(e);
            }
        } catch (...) {
            p->EndUpdate();
            throw;
        }
        p->EndUpdate();
    }

private:
    void Add(const TSnippletEntry& E)
    {
        // The group is made with the first snippet, so a file without usable snippets adds no
        // empty group to the palette.
        if (!FSnippletGroup)
            FSnippletGroup = palette()->GetBaseGroup()->AddGroup(QStringLiteral("HTML Elements"),
                                                                 QStringLiteral("HtmlSnippletsGroup"));
        FSnippletGroup->AddItem(IPtr<IOTABasePaletteItem>(
            new TSnippletItem(E.Image, E.Title, E.Hint, E.Text, E.Action, E.ID, E.EditorOptions)));
        // Widened before the addition: an ID of 2147483647 gives 2147483648 here, where an int
        // would overflow.
        FLastSnippletID = qint64(E.ID) + 1;
    }

    static void EditorControlFocused()
    {
        TCustomEditControl* focused = kx::FocusedEditControl();
        const IPtr<IDesignerEditControl> designer = focused ? focused->DesignerEditControl() : nullptr;
        // Only a focused designer control that is not a code editor sets this state; the HTML
        // editor state is worked out afresh for whatever has the focus.
        if (designer && !designer->GetIsCodeEditor()) palette()->SetPaletteState(sHTMLDesignerActive, true);
        updateHTMLEditorActive();
    }

    // True from the start of Load until Destroyed; it tells Destroyed whether there is anything to
    // undo.
    bool FRegistered = false;
    kx::NotifierHandle FNotifier;
    qint64 FLastSnippletID = 0;
    IPtr<IOTAPaletteGroup> FSnippletGroup;
    std::unique_ptr<TSnippletData> FSnippletData;
    kx::RegistrationList FEvents;
};

} // namespace

// ---- the file -----------------------------------------------------------------------

QList<TSnippletEntry> ReadSnippletFile(const QByteArray& Xml)
{
    QDomDocument doc;
    QString error;
    if (!kx::xmlParse(Xml, &doc, &error, false)) throw Exception(QStringLiteral("Invalid snippet file: %1").arg(error));
    QList<TSnippletEntry> entries;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("CodeSnipplets")) return entries;
    // The running number may pass the largest number a snippet can have
    // (after an "ID" of 2147483647): a snippet that would need it is refused.
    qint64 running = 0;
    // Only direct children of the root are looked at; a snippet nested in another element is not
    // found.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("Snipplet")) continue;
        TSnippletEntry s;
        s.Text = e.text();
        // A missing attribute gets the HTML default, but one that is present and empty stays
        // empty, and the next test then drops the snippet.
        s.EditorOptions = e.hasAttribute(QStringLiteral("EditorOptions")) ? e.attribute(QStringLiteral("EditorOptions"))
                                                                          : sHTMLEditOptions;
        // A snippet skipped here uses up no number, because running moves on only after an entry
        // is complete.
        if (s.Text.isEmpty() || s.EditorOptions.isEmpty()) continue;
        qint64 number = running;
        // An "ID" can raise the number but never lower it, which keeps the numbers unique. Three
        // snippets with ID 5, no ID and ID 3 get 5, 6 and 7.
        if (e.hasAttribute(QStringLiteral("ID")))
            number = qMax(running, qint64(StrToInt(e.attribute(QStringLiteral("ID")))));
        // Tested while the number is still 64 bits wide, so the narrowing to int below cannot
        // change it.
        if (number > std::numeric_limits<int>::max())
            throw EConvertError(QStringLiteral("No snippet number follows %1").arg(std::numeric_limits<int>::max()));
        s.ID = int(number);
        s.Action = e.attribute(QStringLiteral("Action"));
        s.Title = e.attribute(QStringLiteral("Title"));
        s.Image = e.attribute(QStringLiteral("Image"));
        s.Hint = e.attribute(QStringLiteral("Hint"));
        running = qint64(s.ID) + 1;
        entries.append(s);
    }
    return entries;
}

// ---- the item -------------------------------------------------------------------------

namespace {

QString nameOf(const QString& Title, QString Text)
{
    // A title is used as it stands; only the text that replaces a missing one is flattened to a
    // single line.
    if (!Title.isEmpty()) return Title;
    // The pair goes before the single characters, so a Windows line end gives one space and not
    // two. Runs of blanks are not merged: a line end followed by a tab leaves two spaces.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')}) Text.replace(c, u' ');
    return Text.trimmed();
}

QString hintOf(const QString& Hint, const QString& Title, const QString& Text)
{
    // The text used as a last resort keeps its line breaks, unlike the name made from it.
    return !Hint.isEmpty() ? Hint : !Title.isEmpty() ? Title : Text;
}

// The host edit control behind an acceptor's window, or null.
TCustomEditControl* editControlOf(const IPtr<IOTAPaletteDragAcceptor>& Target)
{
    QWidget* w = Target ? Target->GetHandle() : nullptr;
    if (!w) return nullptr;
    // The control is found by comparing widgets, so a target that is not a host edit control gives
    // null and the drag is refused.
    for (TCustomEditControl* c : kx::EditControlList())
        if (c->Widget == w) return c;
    return nullptr;
}

void repaint(TCustomEditControl* Control)
{
    if (Control->Widget) Control->Widget->update();
}

} // namespace

// The snippet number makes the item's identifier, for example "HtmlItem5", so two snippets must
// not share a number.
TSnippletItem::TSnippletItem(const QString& AImage, const QString& ATitle, const QString& AHint, const QString& AText,
                             const QString& AAction, int AID, const QString& AEditorOpts)
    : TBasePaletteItem(QStringLiteral("HtmlItem%1").arg(AID), nameOf(ATitle, AText), hintOf(AHint, ATitle, AText)),
      FSnippletText(AText), FSnippletImage(AImage), FSnippletID(AID), FEditorOpts(AEditorOpts), FSnippletAction(AAction)
{
    SetHelpName(QStringLiteral("SnippletItem"));
}

bool TSnippletItem::GetVisible()
{
    // Read-only rules out both designer cases, whether the designer view is showing or active. The
    // code editor case below is not affected by it.
    const bool designerEditable =
        !state(sHTMLDesignerReadOnly) && (state(sHTMLDesignerViewFrameShowing) || state(sHTMLDesignerActive));
    return (state(sCodeEditorActive) && state(sHTMLEditorActive)) || designerEditable;
}

void TSnippletItem::Execute()
{
    // An active, editable designer takes the click alone. The first module handler that can
    // execute palette items gets it, and if there is none the click ends here and does not reach a
    // text editor.
    if (state(sHTMLDesignerActive) && !state(sHTMLDesignerReadOnly)) {
        if (const IPtr<TDocumentModule> module = kx::currentModule())
            for (const IPtr<IInterface>& handler : module->ModuleHandlers())
                if (auto run = Supports<IOTAExecutePaletteItem>(handler)) {
                    run->ExecutePaletteItem(IPtr<IOTABasePaletteItem>(this));
                    return;
                }
        return;
    }
    // A read-only designer also comes this far, and then the HTML editor state decides.
    if (!state(sHTMLEditorActive)) return;
    const QList<TCustomEditControl*> controls = kx::EditControlList();
    if (controls.isEmpty()) return;
    // The text goes to the first control of the list, which is not looked up by focus. If that
    // control cannot insert, no other one is tried.
    TCustomEditControl* first = controls.first();
    if (first->CanInsert()) InsertIntoEditControl(first, FSnippletText);
}

void TSnippletItem::InsertIntoEditControl(TCustomEditControl* Control, const QString& Text)
{
    const IPtr<IOTAEditView> view = Control->EditView();
    // A control without a view or buffer is left alone, and it does not get the focus either.
    if (!view || !view->GetBuffer()) return;
    // The two-character line end is the first alternative, so "a\r\nb" gives two lines; with "\r"
    // first it would give an empty line between them.
    Control->InsertTemplate(Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
    Control->SetFocus();
}

bool TSnippletItem::SetCursor()
{
    // The painter is asked once. The flag is separate from FCursor so that a painter without a
    // cursor is not asked again on each call.
    if (!FCursorAsked) {
        FCursorAsked = true;
        // The item keeps only the pointer; the cursor itself stays with the painter.
        if (auto own = Supports<IPaletteGetCursor>(SnippletIconPainter(FSnippletImage))) FCursor = own->GetCursor();
    }
    if (!FCursor) return false;
    kx::SetPaletteDragCursor(FCursor);
    return true;
}

void TSnippletItem::Paint(QPainter& Canvas, int X, int Y, TPaletteIconSize Size)
{
    // An image name without a painter draws nothing and is no error.
    if (const IPtr<INTAPalettePaintIcon> painter = SnippletIconPainter(FSnippletImage))
        painter->Paint(Canvas, X, Y, Size);
}

void TSnippletItem::AddDragData(QMimeData& Data)
{
    // The same text is offered as HTML and as plain text, so a target that takes only one of the
    // two can still use it.
    Data.setData(QStringLiteral("text/html"), FSnippletText.toUtf8());
    Data.setText(FSnippletText);
}

void TSnippletItem::DragOver(const IPtr<IOTAPaletteDragAcceptor>& Target, int X, int Y, bool& Accept, int State)
{
    TCustomEditControl* control = editControlOf(Target);
    const IPtr<IOTAEditView> view = control ? control->EditView() : nullptr;
    Accept = view != nullptr;
    if (!Accept) return;
    if (State == DragEnter) {
        // The caret is saved before the lines below move it to the mouse. Saved any later, it
        // would be the drag position that DragLeave restores.
        const TOTAEditPos at = view->GetCursorPos();
        FOriginalX = at.Col;
        FOriginalY = at.Line;
        control->PaletteDragTarget = true;
    } else if (State == DragLeave) {
        view->SetCursorPos(TOTAEditPos{FOriginalX, FOriginalY});
        control->PaletteDragTarget = false;
    }
    // DragLeave is left out, as it has just put the caret back and moving it would undo that.
    if (State == DragEnter || State == DragMove) view->SetCursorPos(control->PosAtScreenPoint(QPoint(X, Y)));
    repaint(control);
}

void TSnippletItem::DragDrop(const IPtr<IOTAPaletteDragAcceptor>& Target, int, int)
{
    TCustomEditControl* control = editControlOf(Target);
    if (!control) return;
    // Drawing as a drag target ends here, since the drop does not rely on a DragLeave. The caret
    // is not restored: it stays where the last drag step put it.
    control->PaletteDragTarget = false;
    InsertIntoEditControl(control, FSnippletText);
}

// ---- the image-list painter --------------------------------------------------------------

TSnippletImageListIconPainter::TSnippletImageListIconPainter(std::shared_ptr<const TImageList> A16x16ImageList,
                                                             int AImageIndex)
    : FImageIndex(AImageIndex), F16x16ImageList(std::move(A16x16ImageList))
{}

// Each size is built on first use and then kept. The larger two are scaled from the small picture,
// so that one is always made first.
const QPixmap& TSnippletImageListIconPainter::Picture(TPaletteIconSize Size)
{
    if (!FSmallImg) {
        QImage small(16, 16, QImage::Format_ARGB32);
        small.fill(Qt::white);
        // Without an image list the picture stays plain white, which then becomes fully
        // transparent.
        if (F16x16ImageList) {
            QPainter p(&small);
            p.drawImage(0, 0, F16x16ImageList->Picture(FImageIndex));
        }
        FSmallImg = transparentByBottomLeft(small);
    }
    if (Size == TPaletteIconSize::pisSmall) return *FSmallImg;
    // Sizes other than small and medium share the large slot.
    std::optional<QPixmap>& scaled = Size == TPaletteIconSize::pisMedium ? FMiddleImg : FLargeImg;
    if (!scaled) {
        const int pixels = PaletteIconPixels(Size);
        QImage big(pixels, pixels, QImage::Format_ARGB32);
        big.fill(Qt::white);
        {
            // The inner block ends the painter before big is converted and read.
            QPainter p(&big);
            p.drawPixmap(QRect(0, 0, pixels, pixels), *FSmallImg);
        }
        scaled = transparentByBottomLeft(big);
    }
    return *scaled;
}

void TSnippletImageListIconPainter::Paint(QPainter& Canvas, int X, int Y, TPaletteIconSize Size)
{
    Canvas.drawPixmap(X, Y, Picture(Size));
}

// The pointer leads into this painter's own member, so it is good only as long as the painter
// lives.
const QCursor* TSnippletImageListIconPainter::GetCursor()
{
    if (!FCursor) {
        // A cross at the centre with the icon beside it, on black; where a
        // second drawing on fuchsia keeps fuchsia, the cursor is transparent.
        constexpr int size = 32;
        const int cx = size / 2, cy = size / 2;
        const auto draw = [&](QColor Ground) {
            // This format holds no alpha, so the transparent parts of the icon show the ground
            // colour, and that is what the comparison below relies on.
            QImage image(size, size, QImage::Format_RGB32);
            image.fill(Ground);
            QPainter p(&image);
            p.setPen(Qt::black);
            p.drawLine(cx, cy - 8, cx, cy + 8);
            p.drawLine(cx - 8, cy, cx + 8, cy);
            p.drawPixmap(cx + 1, cy + 1, Picture(TPaletteIconSize::pisSmall));
            return image;
        };
        QImage colour = draw(Qt::black).convertToFormat(QImage::Format_ARGB32);
        // The black cross cannot be told from the black ground in the first drawing. On fuchsia it
        // can, so this one shows which pixels were painted.
        const QImage mask = draw(QColor(0xFF, 0x00, 0xFF));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (mask.pixel(x, y) == qRgb(0xFF, 0x00, 0xFF)) colour.setPixel(x, y, qRgba(0, 0, 0, 0));
        // The hot spot is the centre of the cross, at 16, 16.
        FCursor.emplace(QPixmap::fromImage(colour), cx, cy);
    }
    return &*FCursor;
}

// ---- the registry and registration ---------------------------------------------------

int RegisterSnippletIconPainter(const QString& ImageName, const IPtr<INTAPalettePaintIcon>& APainter)
{
    if (!painters()) painters() = std::make_unique<QList<TPainterEntry>>();
    // The first painter under a name is kept, and one registered later under the same name is not
    // stored.
    if (const int at = painterIndex(ImageName); at >= 0) return at + 1;
    painters()->append(TPainterEntry{ImageName, APainter});
    return int(painters()->size()) - 1;
}

void UnregisterSnippletIconPainter(const QString& ImageName)
{
    const int at = painterIndex(ImageName);
    if (at < 0) throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(at));
    // The list exists here, because painterIndex answers -1 without one and the line above has
    // thrown.
    painters()->removeAt(at);
}

IPtr<INTAPalettePaintIcon> SnippletIconPainter(const QString& ImageName)
{
    const int at = painterIndex(ImageName);
    return at >= 0 ? painters()->at(at).Painter : IPtr<INTAPalettePaintIcon>();
}

namespace {
// The registered snippets: the manager (the element icons' owner) and the
// handle that takes its group, notifier and events away.  The palette and
// the editor's events it undoes into live as long as the process, so the
// handle may run at exit too.
struct TRegisteredSnippets {
    IPtr<TSnippletManager> Manager;
    kx::RegistrationHandle Handle; // declared last: goes first
};
TRegisteredSnippets gSnippets;
} // namespace

void RegisterHTMLCodeSnipplets()
{
    // The palette answers an existing group of the identifier as it is: the
    // snippets registered before go first, so that the new ones fill a
    // group of their own.
    UnRegisterHTMLCodeSnipplets();
    IPtr<TSnippletManager> m(new TSnippletManager);
    try {
        // The global is not set yet, so a failed Load leaves gSnippets empty.
        m->Load();
    } catch (...) {
        // A registration that fails leaves nothing behind.
        m->Destroyed();
        throw;
    }
    gSnippets.Manager = m;
    // The handle's function holds its own reference, so the manager is still there when Destroyed
    // runs, in whatever order the two members go.
    gSnippets.Handle = kx::RegistrationHandle([m] { m->Destroyed(); });
}

void UnRegisterHTMLCodeSnipplets()
{
    // Resetting the handle runs Destroyed, which takes the group away. With nothing registered,
    // both lines do nothing.
    gSnippets.Handle.reset();
    gSnippets.Manager = nullptr;
}

const TImageList* HtmlElementImages() { return gSnippets.Manager ? gSnippets.Manager->Images() : nullptr; }

alignas(16) extern const unsigned char kx_webpagedesigner_resources[];

namespace HtmlPalette {
// The package's bitmaps come with the unit and go with it.
void initialization() { kx::registerPackageResources(kPackage, kx_webpagedesigner_resources); }

void finalization()
{
    // The group goes before the painters, because its items look their painter up by name whenever
    // they draw.
    gSnippets.Handle.reset();
    gSnippets.Manager = nullptr;
    // The pointer becomes null rather than the list empty; a later registration makes a new list.
    painters().reset();
    kx::unregisterPackageResources(kPackage);
}
} // namespace HtmlPalette
