// The image-list editor window: the working copy and its edit states, the
// coalesced updates, the sources column, the strip's widgets, import and
// export, the embedded bitmap editor's side and the window's settings.
// The layer rows and the layer actions are in ZuvImgListLayerDesigner.cpp.
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "DesignHandlers.h"
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

#include "mdformdesigner/ZuvLoomUtils.h"

#include "hostcore/Settings.h"
#include "hostdesign/DesignWindow.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/ExtCtrls.h"
#include "loom/Menus.h"
#include "rtl/Format.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace mdce {

using namespace Zuv;

namespace ildesigner {

// The function-local static is built on first use, so a factory may be registered during static
// initialisation of another source file without depending on the order in which files are
// initialised. Until one is set it is empty, which MakeImageListBitmapEditor tests for.
TImageListBitmapEditorFactory& editorFactory()
{
    static TImageListBitmapEditorFactory factory;
    return factory;
}

// The strip's paint box: paints the strip and hands it the mouse.
class TStripBox : public QWidget {
public:
    TStripBox(TImageListDesignerForm* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        // Qt otherwise delivers move events only while a button is held; tracking lets
        // Strip.MouseMove see the pointer on its own as well.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // TimerDestination: scrolls while a drag rests near an edge.
        timer_.setInterval(10);
        // move() starts the timer and TimerTick ends it by returning false. While the pointer
        // rests no mouse events arrive, so each tick asks for the global cursor position and maps
        // it into this widget itself.
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            mdcontroleditors::guarded([&] {
                const QPoint at = mapFromGlobal(QCursor::pos());
                if (!form_->Strip.TimerTick(at.x(), rect().contains(at), height())) timer_.stop();
                update();
            });
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        // The strip paints in its own content coordinates, and the shift brings the scrolled part
        // into view: with Position 100, content x 130 lands on widget x 30. at() is the inverse
        // and has to change together with this.
        p.translate(-form_->Strip.Position(), 0);
        form_->Strip.Paint(p);
    }
    // Turns a widget point into strip content coordinates by adding the scroll position: widget x
    // 30 at Position 100 gives 130. Fractions are cut off, and y is left alone because the strip
    // scrolls sideways only.
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()) + form_->Strip.Position(), int(p.y())); }
    void mousePressEvent(QMouseEvent* e) override
    {
        mdcontroleditors::guarded([&] { form_->Strip.MouseDown(at(e->position()), e->button() == Qt::LeftButton); });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        mdcontroleditors::guarded([&] { move(e); });
    }
    // During a drag the strip gets two kinds of coordinates: DragOver takes the content point from
    // at(), while TimerTick takes the raw widget x, since closeness to an edge depends on what is
    // visible. Without a drag, a true result from MouseMove starts the scroll timer.
    void move(QMouseEvent* e)
    {
        if (form_->Strip.Dragging()) {
            form_->Strip.DragOver(at(e->position()));
            form_->Strip.TimerTick(int(e->position().x()), rect().contains(e->position().toPoint()), height());
            // Runs the destination update at once instead of posting it through UpdateControls, so
            // the strip follows the pointer within the same event.
            form_->RunUpdates(Part(TChangePart::Destination));
            update();
        } else {
            if (form_->Strip.MouseMove(at(e->position()))) timer_.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        mdcontroleditors::guarded([&] { release(e); });
    }
    // Ends what the press began. The last DragOver moves the target to the release point before
    // DragDrop uses it, and EndDrag comes last because it closes the drag that DragDrop works on.
    // Without a drag the release is an ordinary click for the strip.
    void release(QMouseEvent* e)
    {
        if (form_->Strip.Dragging()) {
            form_->Strip.DragOver(at(e->position()));
            form_->Strip.DragDrop();
            form_->Strip.EndDrag();
        } else {
            form_->Strip.MouseUp(at(e->position()));
        }
        update();
    }
    void focusInEvent(QFocusEvent*) override { form_->Strip.FocusChanged(true); }
    void focusOutEvent(QFocusEvent*) override { form_->Strip.FocusChanged(false); }
    // The strip is no widget and can't measure itself, so its sizes are copied here on each
    // resize. PanelClientHeight is the height with the scroll bar and 10 pixels added: 60 with a
    // bar of 17 gives 87. The queued destination update then recomputes the scroll range from the
    // new ClientWidth.
    void resizeEvent(QResizeEvent*) override
    {
        form_->Strip.ClientWidth = width();
        form_->Strip.ClientHeight = height();
        form_->Strip.PanelClientHeight = height() + form_->Strip.ScrollBarHeight + 10;
        form_->UpdateControls(Part(TChangePart::Destination));
    }

private:
    TImageListDesignerForm* form_;
    QTimer timer_;
};

// Makes an action owned by `owner`, which deletes it as its parent. Adding it to the owner is what
// activates its shortcut: ActnOk, for one, sits in no menu or toolbar, and Qt ignores the shortcut
// of an action that belongs to no widget.
QAction* action(QWidget* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    owner->addAction(a);
    return a;
}

} // namespace ildesigner
using namespace ildesigner;

QString TImageListDesignerForm::PicturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Replaces the factory for windows that ask for an editor from now on; an editor made earlier is
// not touched. An empty factory turns the embedded editor off.
void SetImageListBitmapEditorFactory(TImageListBitmapEditorFactory factory) { editorFactory() = std::move(factory); }

std::unique_ptr<IImageListBitmapEditor> MakeImageListBitmapEditor(TImageListDesignerForm& form)
{
    // Without a factory the result is null, so callers must be ready to work with no bitmap
    // editor.
    return editorFactory() ? editorFactory()(form) : nullptr;
}

// The link on the working copy: its changes reach the window.
struct TImageListDesignerForm::TLink : ::TImageLink {
    explicit TLink(TImageListDesignerForm* form) : form_(form)
    {
        IgnoreIndex = true;
        OnChange = [this] {
            // The destructor raises FDestroying before it lets go of the link, so a notification
            // sent during teardown stops here and does not reach half-destroyed widgets.
            if (!form_->FDestroying) form_->workingCopyChanged();
        };
    }
    TImageListDesignerForm* form_;
};

// Builds the window in dependency order: update slots, actions, widgets, then the working copy
// with its link, and FCreated last. Strip is a member built before the body runs, so its callbacks
// capture the form and look up widgets and state when called. Two callbacks change the layer
// index: one goes through SetLayerIndex, the other stores the number without any of its effects.
TImageListDesignerForm::TImageListDesignerForm(QWidget* parent)
    : QDialog(parent), Strip(TImageListStrip::THost{
                           [this](TChangeParts p) { UpdateControls(p); },
                           [this](TChangeParts p) { RunUpdates(p); },
                           [this] { return FLayerIndex; },
                           [this](int i) { SetLayerIndex(i); },
                           [this](int i) { FLayerIndex = i; },
                           [this] { return FSourcesActive; },
                           [this] { SetMultiresVisible(false); },
                           [this] {
                               // The strip exists before its paint box does, so a repaint may be
                               // asked for when there is nothing to repaint yet.
                               if (PaintBoxDestination) PaintBoxDestination->update();
                           },
                       })
{
    setObjectName(QStringLiteral("ImageListDesignerForm"));
    setMinimumSize(540, 369);
    resize(524, 336);
    FDefaultDir = PicturesFolder();
    // The slot number is the bit number that RunUpdates tests, so slot p belongs to mask 1 << p.
    // The order is also the running order: sources first, the bitmap editor last. A new part needs
    // a matching TChangePart value and a wider loop there.
    FUpdatePart[0] = [this] { UpdateSource(); };
    FUpdatePart[1] = [this] { UpdateDest(); };
    FUpdatePart[2] = [this] { UpdateLayers(); };
    FUpdatePart[3] = [this] { UpdateMultiresEdit(); };

    ActnNewSource = action(this, "ActnNewSource", QStringLiteral("New Source"),
                           QStringLiteral("Add new item into Sources of Images"));
    ActnDelSource = action(this, "ActnDelSource", QStringLiteral("Delete Source"),
                           QStringLiteral("Delete selected item from Sources of Images"));
    ActnUp =
        action(this, "ActnUp", QStringLiteral("Move Up"), QStringLiteral("Move up selected item in Sources of Images"));
    ActnDown = action(this, "ActnDown", QStringLiteral("Move Down"),
                      QStringLiteral("Move down selected item in Sources of Images"));
    ActnClearUserInfo =
        action(this, "ActnClearUserInfo", QStringLiteral("Clear"), QStringLiteral("Clear design time information"));
    ActnShowSourceEditor = action(this, "ActnShowSourceEditor", QStringLiteral("Show Editor"),
                                  QStringLiteral("Show editor of the selected item in Sources of Images"));
    BrowseForFolder1 = action(this, "BrowseForFolder1", QStringLiteral("Load From Folder"), QString());
    // The keypad modifier ties the shortcut to the plus key of the numeric keypad; the plus on the
    // main keyboard does not trigger it.
    BrowseForFolder1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::KeypadModifier | Qt::Key_Plus));
    ActnNewLayer =
        action(this, "ActnNewLayer", QStringLiteral("New Layer"), QStringLiteral("Add new layer into Selected Image"));
    ActnDelLayer = action(this, "ActnDelLayer", QStringLiteral("Delete Layer"),
                          QStringLiteral("Delete current layer from Selected Image"));
    ActnUpLayer = action(this, "ActnUpLayer", QStringLiteral("Move Up"),
                         QStringLiteral("Move up the current layer in Selected Image"));
    ActnDownLayer = action(this, "ActnDownLayer", QStringLiteral("Move Down"),
                           QStringLiteral("Move down current layer in Selected Image"));
    ActnShowLayerEditor = action(this, "ActnShowLayerEditor", QStringLiteral("Show Editor"),
                                 QStringLiteral("Show editor of the current layer in Selected Image"));
    ActnNewDestination = action(this, "ActnNewDestination", QStringLiteral("New Image"),
                                QStringLiteral("Add new item into List of Images"));
    ActnDelDestination = action(this, "ActnDelDestination", QStringLiteral("Delete"),
                                QStringLiteral("Delete selected item from List of Images"));
    FileOpen1 =
        action(this, "FileOpen1", QStringLiteral("Add"), QStringLiteral("Add images from file into List of Images"));
    FileOpen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSaveAs1 =
        action(this, "FileSaveAs1", QStringLiteral("Export"), QStringLiteral("Export List of Images into file"));
    ActnOk = action(this, "ActnOk", QStringLiteral("OK"), QStringLiteral("Apply changes and close"));
    ActnOk->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    ActnApply = action(this, "ActnApply", QStringLiteral("Apply"), QStringLiteral("Apply changes without closing"));
    ActnCancel = action(this, "ActnCancel", QStringLiteral("Cancel"), QStringLiteral("Close window without applying"));
    ActnCancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    HelpCmd = action(this, "HelpCmd", QStringLiteral("Help"), QString());
    HelpCmd->setShortcut(QKeySequence(Qt::Key_F1));

    connect(ActnNewSource, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { NewSource(); }); });
    connect(ActnDelSource, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { DeleteSource(); }); });
    connect(ActnUp, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { MoveSource(-1); }); });
    connect(ActnDown, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { MoveSource(1); }); });
    connect(ActnClearUserInfo, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { ClearUserInfo(); }); });
    connect(ActnShowSourceEditor, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { ShowSourceEditor(); }); });
    connect(BrowseForFolder1, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { ExecuteLoadFromFolder(); }); });
    connect(ActnNewLayer, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { NewLayer(); }); });
    connect(ActnDelLayer, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { DeleteLayer(); }); });
    // Up adds one to the layer index, the reverse of the sources above, where up subtracts one
    // from the row. UpdateActions follows the same direction: Up is blocked at the last index and
    // Down at 0.
    connect(ActnUpLayer, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { MoveLayer(1); }); });
    connect(ActnDownLayer, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { MoveLayer(-1); }); });
    connect(ActnShowLayerEditor, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { ShowLayerEditor(); }); });
    connect(ActnNewDestination, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { NewDestination(); }); });
    connect(ActnDelDestination, &QAction::triggered, this,
            [this] { mdcontroleditors::guarded([&] { Strip.DeleteSelected(); }); });
    connect(FileOpen1, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { ExecuteAdd(); }); });
    connect(FileSaveAs1, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { ExecuteExport(); }); });
    connect(ActnOk, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { ExecuteOk(); }); });
    connect(ActnApply, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { DoApply(); }); });
    connect(ActnCancel, &QAction::triggered, this, [this] { mdcontroleditors::guarded([&] { ExecuteCancel(); }); });
    // When the host offers no help service, Supports yields a null pointer and the command does
    // nothing.
    connect(HelpCmd, &QAction::triggered, this, [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices()))
            help->ShowContextHelp(TImageListDesignerForm::HelpContext);
    });

    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    main->addLayout(left, 1);
    auto* top = new QHBoxLayout;
    left->addLayout(top, 1);

    GroupSource = new QGroupBox(QStringLiteral("Sou&rces of Images"), this);
    GroupSource->setObjectName(QStringLiteral("GroupSource"));
    GroupSource->setMaximumWidth(190);
    auto* sourceBox = new QVBoxLayout(GroupSource);
    auto* sourceBar = new QToolBar(GroupSource);
    sourceBar->addActions({ActnNewSource, ActnDelSource, ActnUp, ActnDown, ActnClearUserInfo});
    sourceBox->addWidget(sourceBar);
    ListSource = new QListWidget(GroupSource);
    ListSource->setObjectName(QStringLiteral("ListSource"));
    ListSource->setIconSize(QSize(19, 19));
    // F2 or a click on the selected entry starts renaming. Double click is left out of the
    // triggers because it is connected below to opening the source editor.
    ListSource->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ListSource->installEventFilter(this);
    sourceBox->addWidget(ListSource);
    top->addWidget(GroupSource);
    // itemChanged also fires when code fills or alters the list, so FFillingSources separates that
    // from a caption typed by the user. Without it a refill would be handled as a series of
    // renames.
    connect(ListSource, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!FFillingSources)
            mdcontroleditors::guarded([&] { SourceCaptionEdited(ListSource->row(item), item->text()); });
    });
    // Rebuilding the list moves the current row as well. While the source, layer or bitmap editor
    // update is running the signal is ignored, because otherwise each such pass would queue
    // another one after itself.
    connect(ListSource, &QListWidget::currentRowChanged, this, [this] {
        if (!(FUpdatingParts
              & (Part(TChangePart::Source) | Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit))))
            UpdateControls(Part(TChangePart::MultiresEdit));
    });
    connect(ListSource, &QListWidget::itemDoubleClicked, this,
            [this] { mdcontroleditors::guarded([&] { ShowSourceEditor(); }); });

    GroupSelected = new QGroupBox(QStringLiteral("&Selected Image"), this);
    GroupSelected->setObjectName(QStringLiteral("GroupSelected"));
    auto* selectedBox = new QVBoxLayout(GroupSelected);
    auto* layerBar = new QToolBar(GroupSelected);
    layerBar->addActions({ActnNewLayer, ActnDelLayer, ActnUpLayer, ActnDownLayer});
    selectedBox->addWidget(layerBar);
    ScrollBoxLayer = new QScrollArea(GroupSelected);
    ScrollBoxLayer->setObjectName(QStringLiteral("ScrollBoxLayer"));
    ScrollBoxLayer->setWidgetResizable(true);
    auto* rows = new QWidget;
    FLayerBox = new QVBoxLayout(rows);
    FLayerBox->setContentsMargins(0, 0, 0, 0);
    FLayerBox->setSpacing(0);
    // The stretch takes up the spare height, so layer rows placed before it stay packed at the
    // top.
    FLayerBox->addStretch(1);
    ScrollBoxLayer->setWidget(rows);
    selectedBox->addWidget(ScrollBoxLayer);
    top->addWidget(GroupSelected, 1);

    GroupDestination = new QGroupBox(QStringLiteral("List of &Images"), this);
    GroupDestination->setObjectName(QStringLiteral("GroupDestination"));
    GroupDestination->setMinimumHeight(110);
    GroupDestination->setMaximumHeight(200);
    auto* destBox = new QVBoxLayout(GroupDestination);
    auto* strip = new QHBoxLayout;
    auto* destBar = new QToolBar(GroupDestination);
    destBar->setOrientation(Qt::Vertical);
    destBar->addAction(ActnNewDestination);
    strip->addWidget(destBar);
    PaintBoxDestination = new TStripBox(this, GroupDestination);
    PaintBoxDestination->setObjectName(QStringLiteral("PaintBoxDestination"));
    PaintBoxDestination->setMinimumHeight(40);
    strip->addWidget(PaintBoxDestination, 1);
    // The paint box shares a column with its scroll bar, so the bar has exactly the width of the
    // strip while the toolbar stands beside both.
    auto* stripColumn = new QVBoxLayout;
    stripColumn->setSpacing(0);
    strip->removeWidget(PaintBoxDestination);
    stripColumn->addWidget(PaintBoxDestination, 1);
    ScrollBarDestination = new QScrollBar(Qt::Horizontal, GroupDestination);
    ScrollBarDestination->setObjectName(QStringLiteral("ScrollBarDestination"));
    // Handles scrolling by the user. The queued update ends in UpdateDest, which writes the
    // position back to the bar with signals blocked, so the two do not call each other in a loop.
    connect(ScrollBarDestination, &QScrollBar::valueChanged, this, [this](int v) {
        Strip.SetPosition(v);
        UpdateControls(Part(TChangePart::Destination));
    });
    stripColumn->addWidget(ScrollBarDestination);
    strip->addLayout(stripColumn, 1);
    destBox->addLayout(strip, 1);
    auto* down = new QHBoxLayout;
    auto* lw = new QLabel(QStringLiteral("&Width:"), GroupDestination);
    EditWidth = new QLineEdit(QStringLiteral("16"), GroupDestination);
    EditWidth->setObjectName(QStringLiteral("EditWidth"));
    EditWidth->setToolTip(QStringLiteral("Tile width. Used for importing and exporting images"));
    // Three characters, together with the digit filter in eventFilter, keep typed sizes at 999 or
    // below.
    EditWidth->setMaxLength(3);
    lw->setBuddy(EditWidth);
    auto* lh = new QLabel(QStringLiteral("&Height:"), GroupDestination);
    EditHeight = new QLineEdit(QStringLiteral("16"), GroupDestination);
    EditHeight->setObjectName(QStringLiteral("EditHeight"));
    EditHeight->setToolTip(QStringLiteral("Tile height. Used for importing and exporting images"));
    EditHeight->setMaxLength(3);
    lh->setBuddy(EditHeight);
    for (QLineEdit* e : {EditWidth, EditHeight}) e->installEventFilter(this);
    down->addWidget(lw);
    down->addWidget(EditWidth);
    down->addWidget(lh);
    down->addWidget(EditHeight);
    // The object names come from the action texts: ButtonAdd, ButtonDelete and ButtonExport, so
    // changing a caption changes the name as well. These buttons don't follow the enabled state of
    // their actions, but Qt ignores trigger() on a disabled action, and such a click has no
    // effect.
    for (QAction* a : {FileOpen1, ActnDelDestination, FileSaveAs1}) {
        auto* b = new QPushButton(a->text(), GroupDestination);
        b->setObjectName(QStringLiteral("Button") + a->text());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        down->addWidget(b);
    }
    destBox->addLayout(down);
    left->addWidget(GroupDestination);

    auto* buttons = new QVBoxLayout;
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // As the default button, OK is pressed by Enter anywhere in the dialog unless the key is taken
    // first, which eventFilter does for the tile size fields.
    ButtonOk->setDefault(true);
    ButtonApply = new QPushButton(QStringLiteral("Apply"), this);
    ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonOk, &QPushButton::clicked, ActnOk, &QAction::trigger);
    connect(ButtonApply, &QPushButton::clicked, ActnApply, &QAction::trigger);
    connect(help, &QPushButton::clicked, HelpCmd, &QAction::trigger);
    connect(ButtonCancel, &QPushButton::clicked, ActnCancel, &QAction::trigger);
    for (QPushButton* b : {ButtonOk, ButtonApply, help, ButtonCancel}) buttons->addWidget(b);
    buttons->addStretch(1);
    main->addLayout(buttons);

    PopupMenuSource = new QMenu(this);
    PopupMenuSource->addActions({ActnShowSourceEditor, ActnNewSource, ActnDelSource, BrowseForFolder1});
    PopupMenuSource->addSeparator();
    PopupMenuSource->addAction(ActnClearUserInfo);
    PopupMenuSource->setDefaultAction(ActnShowSourceEditor);
    PopupMenuLayers = new QMenu(this);
    PopupMenuLayers->addActions({ActnShowLayerEditor, ActnNewLayer, ActnDelLayer});
    PopupMenuLayers->setDefaultAction(ActnShowLayerEditor);
    PopupMenuDest = new QMenu(this);
    PopupMenuDest->addAction(ActnNewDestination);
    // Gives a widget a context menu. UpdateActions runs before the menu opens, because the last
    // queued update may not have run yet and the entries would show an outdated enabled state.
    const auto popup = [this](QWidget* w, QMenu* menu) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, menu](const QPoint& at) {
            mdcontroleditors::guarded([&] { UpdateActions(); });
            menu->popup(w->mapToGlobal(at));
        });
    };
    popup(ListSource, PopupMenuSource);
    popup(PaintBoxDestination, PopupMenuDest);
    // The right button over a layer row makes its layer current and shows
    // the layer menu; over no row it does nothing.
    ScrollBoxLayer->setContextMenuPolicy(Qt::CustomContextMenu);
    // LayerRowContext compares in form coordinates, hence the mapping. It refreshes the actions
    // itself when it finds a row, so this handler does not use the general popup helper.
    connect(ScrollBoxLayer, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mdcontroleditors::guarded([&] {
            if (LayerRowContext(ScrollBoxLayer->mapTo(this, at)))
                PopupMenuLayers->popup(ScrollBoxLayer->mapToGlobal(at));
        });
    });
    PaintBoxDestination->installEventFilter(this);
    // Wheel events over a scroll area arrive at its viewport, so that is where the filter has to
    // sit; on the area itself it would come too late.
    ScrollBoxLayer->viewport()->installEventFilter(this);

    // The link and the strip both hold a plain pointer to the working copy, so it must exist
    // before them and stay the same object for the life of the window. SetImages therefore assigns
    // into it and never replaces it.
    FImages = std::make_unique<Zuv::TImageList>();
    FLink = std::make_unique<TLink>(this);
    FLink->SetImages(FImages.get());
    Strip.Images = FImages.get();
    BrowseForFolder1->setVisible(false);
    // The window is still hidden, so this call can't mark the copy as changed; it clears the
    // previews and queues the strip and the layer rows.
    workingCopyChanged();
    // Opens RunUpdates, which returns at once before this point. Set any earlier, an update could
    // reach widgets that are not built.
    FCreated = true;
    UpdateControls(AllParts);
}

TImageListDesignerForm::~TImageListDesignerForm()
{
    // The order matters. The flag silences notifications first, then the bitmap editor goes while
    // the form it refers to is still whole, then the link is released before FImages, a member
    // that outlives this body. The layer rows are deleted here and not left to Qt's later removal
    // of child widgets.
    FDestroying = true;
    FMultiresEditor.reset();
    FLink.reset();
    qDeleteAll(FLayers);
    FLayers.clear();
}

// ---- the edited list ----------------------------------------------------------------------------------

void TImageListDesignerForm::SetImages(TCustomImageList* list)
{
    // The target is cleared during the copy and set again by Final, whose destructor runs on each
    // way out, exceptions and the early return for null included. Notifications raised by Assign
    // may set any state in between; Final overwrites it with Assigned, or with None when there is
    // no list.
    FEditingImages = nullptr;
    struct Final {
        TImageListDesignerForm* form;
        TCustomImageList* list;
        ~Final()
        {
            form->FEditingImages = list;
            form->FEditState = list ? TEditState::Assigned : TEditState::None;
            // The copy's own change notification, told once the state is
            // Assigned: the copy now equals the list.
            if (list) form->workingCopyChanged();
        }
    } final{this, list};
    if (!list) {
        setWindowTitle(SNull);
        return;
    }
    FImages->Assign(*list);
    // An owner Form1 and a list ImageList1 give the caption the arguments "Form1", ".ImageList1"
    // and an empty text. All three go in through one arg call, so a percent sign inside a name is
    // not taken for a placeholder.
    if (TComponent* owner = list->Owner())
        setWindowTitle(
            ZuvMultiResBitmapEdit::SColEditCaption.arg(owner->Name(), QStringLiteral(".") + list->Name(), QString()));
    else setWindowTitle(ZuvMultiResBitmapEdit::SColEditCaption.arg(list->Name(), QString(), QString()));
}

// Moves the edit state on when the working copy changes. The first change after SetImages only
// turns Assigned into NoChanges; a later one in the visible window turns NoChanges into Changed.
// None and Changed stay as they are, and a hidden window never becomes Changed.
void TImageListDesignerForm::workingCopyChanged()
{
    if (FDestroying) return;
    // This test has to come before the one for Assigned. The other way round, a copy assigned in a
    // visible window would run from Assigned through NoChanges to Changed in a single call and
    // look edited.
    if (isVisible() && FEditState == TEditState::NoChanges) FEditState = TEditState::Changed;
    if (FEditState == TEditState::Assigned) FEditState = TEditState::NoChanges;
    // The previews were drawn from the former content, so they go before the strip is painted
    // again.
    Strip.ClearPreviews();
    UpdateControls(Part(TChangePart::Destination) | Part(TChangePart::Layers));
}

// Copies the working copy back into the edited list and tells the designer, in the state Changed
// alone. The state is reset after Assign, so if Assign throws, the changes still count as not
// applied and can be applied again.
void TImageListDesignerForm::DoApply()
{
    if (FEditState != TEditState::Changed) return;
    if (FEditingImages) FEditingImages->Assign(*FImages);
    FEditState = TEditState::NoChanges;
    if (FDesigner) FDesigner->Modified();
}

void TImageListDesignerForm::ExecuteOk()
{
    // DoApply resets the state, so it is read beforehand. OK without any change therefore ends
    // with mrCancel, which tells the caller that nothing was modified since the last Apply.
    const TEditState state = FEditState;
    DoApply();
    // With None, closeEvent skips its question if closing the dialog leads there.
    FEditState = TEditState::None;
    done(state == TEditState::Changed ? mrOk : mrCancel);
}

// Drops the edits without asking. They remain in the working copy, and the edited list never
// receives them.
void TImageListDesignerForm::ExecuteCancel()
{
    FEditState = TEditState::None;
    done(mrCancel);
}

// Decides whether the window may close and leaves the outcome in the dialog result. Yes applies
// and gives mrOk, No closes with mrCancel and applies nothing, and Cancel returns false to keep
// the window open. With nothing changed there is no question.
bool TImageListDesignerForm::CloseQuery()
{
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        focus->clearFocus(); // a pending edit takes effect
        // Delivers outstanding notifications now, so an edit just committed by the loss of focus
        // has already set the state to Changed when it is tested below.
        FImages->UpdateImmediately();
    }
    setResult(mrCancel);
    if (FEditState != TEditState::Changed) return true;
    switch (MessageDlg(SQueryApply, mtConfirmation, mbYesNoCancel)) {
    case mrCancel: return false;
    case mrYes:
        DoApply();
        setResult(mrOk);
        return true;
    default: return true;
    }
}

void TImageListDesignerForm::closeEvent(QCloseEvent* event)
{
    if (FEditState != TEditState::None && !CloseQuery()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent rejects the dialog and so overwrites the result. Saving and restoring it
    // keeps the mrOk that CloseQuery set after a Yes.
    const int r = result();
    QDialog::closeEvent(event);
    setResult(r);
}

// The common way out for OK, Cancel and closing. Settings are stored first, while the window is
// still shown with its real sizes, and the embedded editor is hidden so that it doesn't outlast
// the dialog on screen.
void TImageListDesignerForm::done(int result)
{
    SaveSettings();
    SetMultiresVisible(false);
    QDialog::done(result);
}

void TImageListDesignerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The registry key comes from the designer, so SetDesigner must be called before the window is
    // shown; otherwise the built-in defaults stay.
    LoadSettings();
}

void TImageListDesignerForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Escape without asking. Calling close() instead goes through
    // closeEvent, and so through CloseQuery, which offers to apply pending changes. Ctrl+Escape is
    // the shortcut that leaves without the question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- updates ------------------------------------------------------------------------------------------

void TImageListDesignerForm::UpdateControls(TChangeParts parts)
{
    // Requests add up in FChangedParts and share one posted call. Ten changes made in one event
    // handler thus cost a single pass, which runs when control returns to the event loop.
    FChangedParts |= parts;
    if (FChangedParts == 0 || FPosted) return;
    FPosted = true;
    // Because `this` is the context object, Qt discards the posted call if the window is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that an update asking for further parts can post a new
            // call; cleared afterwards, such a request would have been left waiting.
            FPosted = false;
            mdcontroleditors::guarded([&] { RunUpdates(FChangedParts); });
        },
        Qt::QueuedConnection);
}

// Runs the updates for the bits in `parts` directly, in slot order. Mask 6, for example, skips
// slot 0, runs UpdateDest and UpdateLayers, and skips slot 3. The actions are refreshed at the end
// whatever the mask was.
void TImageListDesignerForm::RunUpdates(TChangeParts parts)
{
    if (!FCreated || FDestroying) return;
    for (int p = 0; p < 4; ++p) {
        const TChangeParts bit = 1u << p;
        // A part that is already running is passed over, which stops an update that triggers
        // RunUpdates from entering itself again.
        if (!(parts & bit) || !FUpdatePart[p] || (FUpdatingParts & bit)) continue;
        FUpdatingParts |= bit;
        // Clears the running bit when the scope is left, also by an exception; a bit left standing
        // would shut that part out of all later passes.
        struct Done {
            TChangeParts& running;
            TChangeParts bit;
            ~Done() { running &= ~bit; }
        } done{FUpdatingParts, bit};
        FUpdatePart[p]();
        // Reached only when the update returned normally, so a part whose update threw stays
        // pending for the next pass. A request for the same part made while it was running is
        // settled by this line too.
        FChangedParts &= ~bit;
    }
    UpdateActions();
}

void TImageListDesignerForm::UpdateActions()
{
    const bool source = SelectedSource() != nullptr;
    const int row = ListSource->currentRow();
    ActnDelSource->setEnabled(source);
    ActnUp->setEnabled(source && row > 0);
    // With three sources, Move Down is available on rows 0 and 1 and Move Up on rows 1 and 2.
    ActnDown->setEnabled(source && row < ListSource->count() - 1);
    ActnClearUserInfo->setEnabled(HasDesignInfo());
    ActnShowSourceEditor->setEnabled(source && FSourcesActive);
    TLayer* layer = Layer();
    bool inRows = false;
    // Looks for a row showing the current layer index. An index of -1 means no layer and never
    // matches, even if a row carries the same number.
    for (TFrameLayer* f : FLayers) inRows |= f->Index() == FLayerIndex && FLayerIndex >= 0;
    ActnNewLayer->setEnabled(DestinationItem() != nullptr);
    ActnDelLayer->setEnabled(DestinationItem() != nullptr && inRows);
    // DestinationItem() is used without a test of its own; this relies on Layer() returning a
    // layer only when an image is selected.
    ActnUpLayer->setEnabled(layer && FLayerIndex < DestinationItem()->Layers().Count() - 1);
    ActnDownLayer->setEnabled(layer && FLayerIndex > 0);
    ActnShowLayerEditor->setEnabled(inRows && !FSourcesActive);
    ActnDelDestination->setEnabled(Strip.CanDelete());
    // Export needs at least one image and a tile of 8 by 8 or more, the same tile size the width
    // and height fields set.
    FileSaveAs1->setEnabled(FImages->Count() > 0 && FDefaultWidth >= 8 && FDefaultHeight >= 8);
    ActnOk->setEnabled(FEditState == TEditState::NoChanges || FEditState == TEditState::Changed);
    ActnApply->setEnabled(FEditState == TEditState::Changed);
    // These two buttons are tied to their actions by the click alone, so their enabled state is
    // copied by hand.
    ButtonOk->setEnabled(ActnOk->isEnabled());
    ButtonApply->setEnabled(ActnApply->isEnabled());
}

void TImageListDesignerForm::UpdateDest()
{
    // The strip has to compute its layout first, since the range and position read below come from
    // it.
    Strip.UpdateDest();
    // Changing the range or the value would emit valueChanged, whose handler sets the position and
    // queues this same update again.
    const QSignalBlocker quiet(ScrollBarDestination);
    // The bar covers the part that doesn't fit: a range of 500 in a width of 300 scrolls from 0 to
    // 200, while a range of 200 gives 0 and no scrolling.
    ScrollBarDestination->setRange(0, std::max(0, Strip.Range() - Strip.ClientWidth));
    ScrollBarDestination->setPageStep(std::max(1, Strip.ClientWidth));
    ScrollBarDestination->setValue(Strip.Position());
    PaintBoxDestination->update();
}

// Makes the layer of the row under `position`, given in form coordinates, the current one and
// reports whether there was such a row. Hidden rows are skipped, because their old geometry could
// still contain the point. The actions are refreshed here so the menu opened next is up to date.
bool TImageListDesignerForm::LayerRowContext(QPoint position)
{
    for (TFrameLayer* row : FLayers) {
        if (!row->isVisible() || !QRect(row->mapTo(this, QPoint(0, 0)), row->size()).contains(position)) continue;
        if (!row->IsFocused()) row->SelectComboBox();
        SetLayerIndex(row->Index());
        UpdateActions();
        return true;
    }
    return false;
}

// Sends the wheel to whatever lies under `position`, in form coordinates. Over the image list it
// scrolls the strip; over the selected image it scrolls the layer rows, or with Ctrl or a sideways
// wheel moves the source rectangle of the row whose paint box is hit. False leaves the event to
// Qt.
bool TImageListDesignerForm::MouseWheel(QPoint position, int delta, bool ctrl, bool horizontal)
{
    const auto inside = [&](QWidget* w) {
        return w->isVisible() && QRect(w->mapTo(this, QPoint(0, 0)), w->size()).contains(position);
    };
    if (inside(GroupDestination)) {
        Strip.Wheel(delta);
        UpdateControls(Part(TChangePart::Destination));
        return true;
    }
    if (inside(GroupSelected)) {
        if (ctrl || horizontal) {
            for (TFrameLayer* row : FLayers)
                if (inside(row->PaintBoxLayer)) row->MoveSourceRectHorz(delta < 0, false);
            return true;
        }
        // While a name list is dropped down the wheel belongs to it, so the rows beneath must not
        // scroll.
        for (TFrameLayer* row : FLayers)
            if (row->ComboBoxName->view()->isVisible()) return false;
        QScrollBar* bar = ScrollBoxLayer->verticalScrollBar();
        // A usual wheel notch is 120 units and moves the rows by 40 pixels; a positive delta
        // scrolls towards the top.
        bar->setValue(bar->value() - delta / 3);
        return true;
    }
    return false;
}

// Handles the wheel, the focus of the sources list and the keys of the tile size fields in one
// place. True swallows the event; false, as for the list, lets the widget process it normally.
bool TImageListDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == PaintBoxDestination || watched == ScrollBoxLayer->viewport())) {
        auto* w = static_cast<QWheelEvent*>(event);
        // A wheel event counts as horizontal only if it has no vertical part; when both are
        // present the vertical one is used.
        const bool horizontal = w->angleDelta().y() == 0 && w->angleDelta().x() != 0;
        const int delta = horizontal ? w->angleDelta().x() : w->angleDelta().y();
        bool handled = false;
        mdcontroleditors::guarded([&] {
            handled = MouseWheel(static_cast<QWidget*>(watched)->mapTo(this, w->position().toPoint()), delta,
                                 w->modifiers() & Qt::ControlModifier, horizontal);
        });
        return handled;
    }
    if (watched == ListSource) {
        if (event->type() == QEvent::FocusIn) {
            // Focus decides which side the bitmap editor serves. UpdateActions reads the same
            // flag, so the source editor command is available while the list has the focus and the
            // layer editor command while it has not.
            FSourcesActive = true;
            GroupSource->setVisible(true);
            UpdateControls(Part(TChangePart::MultiresEdit));
        } else if (event->type() == QEvent::FocusOut) {
            FSourcesActive = false;
            UpdateControls(Part(TChangePart::MultiresEdit));
        }
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The cast gives null for anything that is not a line edit, and a field not yet created may be
    // null as well; the second test keeps the two from being taken as equal.
    if ((edit == EditWidth || edit == EditHeight) && edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                UpdateControls(Part(TChangePart::Source));
                // Taking the key here keeps Enter in a size field from pressing the default OK
                // button and closing the dialog.
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // Escape puts the last accepted sizes back into the fields and is consumed, so it
                // doesn't also close the window.
                SetDefaultWidth(FDefaultWidth);
                SetDefaultHeight(FDefaultHeight);
                return true;
            }
            const QString t = k->text();
            // Lets through shortcuts with Ctrl or Alt, keys without text such as the arrows,
            // Backspace, Tab and single digits. "7" reaches the field, while "a" gives a beep and
            // is dropped.
            const bool passes = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || t.isEmpty()
                                || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab
                                || (t.size() == 1 && t[0].isDigit());
            if (!passes) {
                kx::MessageBeep();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving a field commits it. CloseQuery depends on this when it takes the focus away
            // before checking for changes.
            mdcontroleditors::guarded([&] { applyTileEdits(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- settings -----------------------------------------------------------------------------------------

QString TImageListDesignerForm::RegKey() const
{
    // Without a designer there is no base key. The empty result tells LoadSettings and
    // SaveSettings to do nothing.
    if (!FDesigner) return {};
    return FDesigner->GetBaseRegKey() + QStringLiteral("\\Property Editors\\ImageList Editor\\TImageListDesignerForm");
}

void TImageListDesignerForm::LoadSettings()
{
    const QString key = RegKey();
    if (key.isEmpty()) return;
    TRegistryIniFile ini(key);
    LoadFormPos(ini, QStringLiteral("0"), *this);
    SetDefaultWidth(ini.ReadInteger(QString(), QStringLiteral("DefaultWidth"), 16));
    SetDefaultHeight(ini.ReadInteger(QString(), QStringLiteral("DefaultHeight"), 16));
    GroupSource->setMaximumWidth(ini.ReadInteger(QString(), QStringLiteral("GroupSourceWidth"), 190));
    // The stored height is held within 110 and 200, the limits the constructor gives the group: a
    // stored 350 becomes 200.
    GroupDestination->setMinimumHeight(std::clamp(
        ini.ReadInteger(QString(), QStringLiteral("GroupDestinationHeight"), GroupDestination->height()), 110, 200));
    FDefaultDir = ini.ReadString(QString(), QStringLiteral("DefaultDir"), PicturesFolder());
    FDefaultExportDir = ini.ReadString(QString(), QStringLiteral("DefaultExportDir"), QString());
    FSourceFolder = ini.ReadString(QString(), QStringLiteral("SourceFolder"), QString());
}

void TImageListDesignerForm::SaveSettings()
{
    const QString key = RegKey();
    if (key.isEmpty()) return;
    TRegistryIniFile ini(key);
    SaveFormPos(ini, QStringLiteral("0"), *this);
    ini.WriteInteger(QString(), QStringLiteral("DefaultWidth"), FDefaultWidth);
    ini.WriteInteger(QString(), QStringLiteral("DefaultHeight"), FDefaultHeight);
    // The actual width is stored, and LoadSettings brings it back as the maximum width of the
    // group.
    ini.WriteInteger(QString(), QStringLiteral("GroupSourceWidth"), GroupSource->width());
    ini.WriteInteger(QString(), QStringLiteral("GroupDestinationHeight"), GroupDestination->height());
    ini.WriteString(QString(), QStringLiteral("DefaultDir"), FDefaultDir);
    ini.WriteString(QString(), QStringLiteral("DefaultExportDir"), FDefaultExportDir);
    ini.WriteString(QString(), QStringLiteral("SourceFolder"), FSourceFolder);
}

// The component editor's window: modal, freed afterwards.
void RunImageListEditor(const IPtr<IDesigner>& designer, TCustomImageList* list)
{
    // The window lives on the stack, so it is destroyed when the modal loop ends, and `list` has
    // to stay alive until then. The designer is set first because showing the window reads the
    // settings through it, and the list is assigned while the window is hidden, so the copy starts
    // out as unchanged.
    TImageListDesignerForm form(QApplication::activeWindow());
    form.SetDesigner(designer);
    form.SetImages(list);
    ShowModalForm(&form, TImageListDesignerForm::HelpContext);
}

} // namespace mdce
