// Markup snippets on the tool palette: the group "HTML Elements", one item
// per snippet of "HtmlSnippets.xml" in the host's template folder (or its
// localized variant).  An item shows while an HTML file is edited in the code
// editor or in the designer; executing it inserts its markup into the
// designer page (through the current module's IOTAExecutePaletteItem
// handler) or at the code editor's caret; dragging it drops the markup onto
// the code editor or, as text/html with text/plain beside it, onto any drop
// target.  Icons and drag cursors come from painters registered by image
// name; 22 built-in ones draw the package's element icons (its bitmap
// resource HTMLELEMENTS16, registered by the unit's initialization).
//
//     RegisterHTMLCodeSnipplets();      // reads the file, fills the group
//     ...
//     UnRegisterHTMLCodeSnipplets();    // the group goes
//
// The registration is held by a handle that the unit's finalization resets;
// registering again replaces the group.
//
// The snippet file:
//
//     <CodeSnipplets>
//       <Snipplet ID="5" Title="Button" Image="Button" Hint="A push button"
//                 Action="InsertButton" EditorOptions="Kestrix.EditOptions.HTML">
//         &lt;input type="button" value="Button"&gt;
//       </Snipplet>
//     </CodeSnipplets>
//
// Snippets are numbered in file order: each gets the larger of its "ID"
// and the running number (0 at each load), and the running number goes on
// from it.  A snippet without text, or with an empty "EditorOptions", is
// skipped; a root of any other name gives no snippets.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/ToolPalette.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>

class TImageList;
class TCustomEditControl;

// Palette states the items consult.
inline const QString sCodeEditorActive = QStringLiteral("CodeEditorActive");
inline const QString sHTMLEditorActive = QStringLiteral("HTMLEditorActive");
inline const QString sHTMLDesignerReadOnly = QStringLiteral("HTMLDesignerReadOnly");
inline const QString sHTMLDesignerViewFrameShowing = QStringLiteral("HTMLDesignerViewFrameShowing");
// The editor options of markup files: a snippet's default.
inline const QString sHTMLEditOptions = QStringLiteral("Kestrix.EditOptions.HTML");

struct IHtmlSnippletItem : IInterface {
    KX_INTERFACE(IHtmlSnippletItem, IInterface, "{6713B2DF-09F6-43EF-A7A7-9A2AFED60FB6}");
    virtual QString GetSnippletAction() = 0;
};

struct ISnippletItem : IInterface {
    KX_INTERFACE(ISnippletItem, IInterface, "{78943C0C-724B-424F-9BFA-719D3D5AA6C3}");
    virtual QString GetSnippletText() = 0;
    virtual int GetSnippletID() = 0;
    virtual QString GetEditorOpts() = 0;
    virtual void Reserved() = 0;
};

// A painter's drag cursor.
struct IPaletteGetCursor : IInterface {
    KX_INTERFACE(IPaletteGetCursor, IInterface, "{E183DDEB-84EB-45F7-9071-6AA708BF2D3D}");
    virtual const QCursor* GetCursor() = 0;
};

// One snippet of the palette.
class WEBPAGEDESIGNER_EXPORT TSnippletItem : public TBasePaletteItem,
                                             public IOTAPaletteCursor,
                                             public INTAPalettePaintIcon,
                                             public IOTAPaletteOleDragDropOp,
                                             public IOTAPaletteDragDropOp,
                                             public IHtmlSnippletItem,
                                             public ISnippletItem {
public:
    KX_INTERFACES(IOTABasePaletteItem, IOTAPaletteCursor, INTAPalettePaintIcon, IOTAPaletteOleDragDropOp,
                  IOTAPaletteDragDropOp, IHtmlSnippletItem, ISnippletItem)
    TSnippletItem(const QString& AImage, const QString& ATitle, const QString& AHint, const QString& AText,
                  const QString& AAction, int AID, const QString& AEditorOpts);

    // Visible in an HTML code editor, or in an editable designer.
    bool GetVisible() override;
    void Execute() override;
    bool GetCanDelete() override { return false; }
    void Delete() override {}

    bool SetCursor() override;
    void Paint(QPainter& Canvas, int X, int Y, TPaletteIconSize Size) override;
    void AddDragData(QMimeData& Data) override;
    // Over a host edit control (its widget is the acceptor's window): the
    // caret follows the mouse and goes back when the drag leaves.
    void DragOver(const IPtr<IOTAPaletteDragAcceptor>& Target, int X, int Y, bool& Accept, int State) override;
    void DragDrop(const IPtr<IOTAPaletteDragAcceptor>& Target, int X, int Y) override;

    QString GetSnippletAction() override { return FSnippletAction; }
    QString GetSnippletText() override { return FSnippletText; }
    int GetSnippletID() override { return FSnippletID; }
    QString GetEditorOpts() override { return FEditorOpts; }
    void Reserved() override {}
    QString SnippletImage() const { return FSnippletImage; }

    // Inserts the snippet at the caret of the control's view and focuses it.
    static void InsertIntoEditControl(TCustomEditControl* Control, const QString& Text);

private:
    int FOriginalX = 0;
    int FOriginalY = 0;
    QString FSnippletText;
    QString FSnippletImage;
    int FSnippletID = 0;
    QString FEditorOpts;
    QString FSnippletAction;
    const QCursor* FCursor = nullptr; // the painter's
    bool FCursorAsked = false;
};

// Paints one image of a 16-pixel image list at 16, 24 or 32 pixels, on a
// white ground made transparent; its drag cursor is a cross with the image
// beside its centre.
class WEBPAGEDESIGNER_EXPORT TSnippletImageListIconPainter : public TInterfacedObject,
                                                             public INTAPalettePaintIcon,
                                                             public IPaletteGetCursor {
public:
    KX_INTERFACES(INTAPalettePaintIcon, IPaletteGetCursor)
    TSnippletImageListIconPainter(std::shared_ptr<const TImageList> A16x16ImageList, int AImageIndex);
    void Paint(QPainter& Canvas, int X, int Y, TPaletteIconSize Size) override;
    const QCursor* GetCursor() override;
    // The picture painted at a size (made once).
    const QPixmap& Picture(TPaletteIconSize Size);

private:
    int FImageIndex;
    std::shared_ptr<const TImageList> F16x16ImageList;
    std::optional<QPixmap> FSmallImg, FMiddleImg, FLargeImg;
    std::optional<QCursor> FCursor;
};

// Registers a painter under an image name (names compare without case).
// Answers its index; for a name registered already the painter is not
// taken and the answer is the existing entry's index + 1.
WEBPAGEDESIGNER_EXPORT int RegisterSnippletIconPainter(const QString& ImageName,
                                                       const IPtr<INTAPalettePaintIcon>& APainter);
// Removes the name; raises EStringListError for a name never registered.
WEBPAGEDESIGNER_EXPORT void UnregisterSnippletIconPainter(const QString& ImageName);
// The painter of an image name, or null.
WEBPAGEDESIGNER_EXPORT IPtr<INTAPalettePaintIcon> SnippletIconPainter(const QString& ImageName);

WEBPAGEDESIGNER_EXPORT void RegisterHTMLCodeSnipplets();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLCodeSnipplets();
// The element icons of the package (38 images of 16 x 16 pixels).
WEBPAGEDESIGNER_EXPORT const TImageList* HtmlElementImages();

// One snippet as the file gives it.
struct TSnippletEntry {
    QString Image, Title, Hint, Text, Action, EditorOptions;
    int ID = 0;
};
// Reads a snippet file's text into numbered entries (the rules above).
// Raises EConvertError for an "ID" that is not an integer and Exception for
// text that is not well-formed XML.
WEBPAGEDESIGNER_EXPORT QList<TSnippletEntry> ReadSnippletFile(const QByteArray& Xml);

namespace HtmlPalette {
WEBPAGEDESIGNER_EXPORT void initialization();
WEBPAGEDESIGNER_EXPORT void finalization();
} // namespace HtmlPalette
