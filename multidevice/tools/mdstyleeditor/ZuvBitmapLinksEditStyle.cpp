// The bitmap links editor's side of the style: the pictures a style object
// may take its source from (the platform style's and the style's own),
// adding, deleting and editing them, the object's links properties, the
// preview of the object drawn with the edited links, and the window's
// actions.
#include "mdstyleeditor/ZuvBitmapLinksEdit.h"

#include "mdstyleeditor/ZuvContainer.h"
#include "mdstyleeditor/ZuvNullScene.h"

#include "loom/Dialogs.h"
#include "zuv/Behaviors.h"
#include "zuv/Styles.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The window that is open at the moment, or null; ShowBitmapLinksEditForm sets it for as long as
// its modal window lives.
TBitmapLinksEditForm* BitmapLinksEditForm = nullptr;

namespace {

// A picture of the style: an image whose style name is a file name of a
// picture kind the class library reads.
bool isPictureName(const QString& name)
{
    // QFileInfo takes what follows the last dot: "arrow.2x.png" gives "png", which the codec
    // manager is then asked about, while a plain style name such as "buttonstyle" gives an empty
    // suffix and is turned down.
    const QString suffix = QFileInfo(name).suffix();
    return !suffix.isEmpty() && Zuv::TBitmapCodecManager::IsCodecRegistered(suffix);
}

} // namespace

// Fills the left column with the image buttons, the two lists and the preview. The widgets do no
// work of their own: a click becomes an action name for RunAction, so code calling RunAction takes
// the same path as the user.
void TBitmapLinksEditForm::buildStylePart(QVBoxLayout* left)
{
    const auto bar = [this, left](const char* caption,
                                  std::initializer_list<std::pair<const char*, const char*>> actions) {
        left->addWidget(new QLabel(QString::fromLatin1(caption), this));
        auto* row = new QHBoxLayout;
        for (const auto& [name, text] : actions) {
            auto* b = new QPushButton(QString::fromLatin1(text), this);
            b->setObjectName(QString::fromLatin1(name));
            // Kept by name for ActionButton and UpdateActions; a name without a button yields null
            // there, which callers have to expect.
            FActions.insert(QString::fromLatin1(name), b);
            // The lambda copies the pointer, which stays good after this call because it points to
            // a string literal; a reference to the loop's binding would dangle.
            connect(b, &QPushButton::clicked, this, [this, name = name] { RunAction(QString::fromLatin1(name)); });
            row->addWidget(b);
        }
        left->addLayout(row);
    };
    bar("Images:", {{"FileOpen1", "Open..."}, {"ImagesDel", "Delete"}, {"ImagesEdit", "Edit..."}});
    FImagesBox = new QListWidget(this);
    FImagesBox->setObjectName(QStringLiteral("ImagesBox"));
    connect(FImagesBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row travels inside the action name: a click on the fourth picture runs
        // "ImagesBoxClick:3".
        RunAction(QStringLiteral("ImagesBoxClick:%1").arg(FImagesBox->row(item)));
    });
    left->addWidget(FImagesBox);
    left->addWidget(new QLabel(QStringLiteral("Links:"), this));
    FLinksBox = new QListWidget(this);
    FLinksBox->setObjectName(QStringLiteral("LinksBox"));
    connect(FLinksBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { RunAction(QStringLiteral("LinksBoxClick:%1").arg(FLinksBox->row(item))); });
    left->addWidget(FLinksBox);
    // The preview: a picture in a ZUV scene, centred.
    FPreview = new TFMContainer(this);
    FPreview->setObjectName(QStringLiteral("PreviewPanel"));
    FPreview->setMinimumSize(120, 90);
    FPreviewImage = new Zuv::TImage;
    FPreviewImage->SetAlign(Zuv::TAlignLayout(9)); // Client
    FPreviewImage->WrapMode = Zuv::TImageWrapMode::Center;
    FPreview->Scene().AddObject(FPreviewImage);
}

QAbstractButton* TBitmapLinksEditForm::ActionButton(const QString& name) const { return FActions.value(name); }

// Runs one action by name and then refreshes the buttons, because an action can change the
// selection, the scales or the zoom. An unknown name does no more than clear the designer's
// selection and refresh the buttons.
void TBitmapLinksEditForm::RunAction(const QString& name)
{
    // The designer's inspector must not hold rows of what the actions change.
    if (FDesigner) FDesigner->ClearSelection();
    // Gives the number after the colon, so "LinksBoxClick:2" yields 2, or -1 when the name belongs
    // to another action. The upper bound is checked later, by ChangeImageIdx and ChangeLinksIdx.
    const auto clicked = [&](const char* box) {
        return name.startsWith(QLatin1String(box)) ? name.section(QLatin1Char(':'), 1).toInt() : -1;
    };
    if (name == QLatin1String("FileOpen1")) {
        TOpenDialog dialog;
        dialog.Title = QStringLiteral("Open");
        dialog.Filter = QStringLiteral("Images|*.bmp;*.png;*.jpg;*.jpeg");
        if (dialog.Execute()) AddSourceImage(dialog.FileName);
    } else if (name == QLatin1String("ImagesDel")) {
        if (SelectedRootImage()) DeleteImage();
    } else if (name == QLatin1String("ImagesEdit")) {
        if (SelectedRootImage()) EditImage();
    } else if (name == QLatin1String("AddScale")) {
        AddScale();
    } else if (name == QLatin1String("DeleteScale")) {
        DeleteScale();
    } else if (name == QLatin1String("ZoomIn")) {
        ChangeImageScale(FImageScale + 1);
    } else if (name == QLatin1String("ZoomOut")) {
        ChangeImageScale(FImageScale - 1);
    } else if (name == QLatin1String("RefreshAction")) {
        UpdatePreview();
    } else if (name == QLatin1String("CloseAction")) {
        done(mrOk);
    } else if (int row = clicked("ImagesBoxClick:"); row >= 0) {
        ChangeImageIdx(row);
    } else if (int link = clicked("LinksBoxClick:"); link >= 0) {
        ChangeLinksIdx(link);
    }
    UpdateActions();
}

// Delete and Edit need a selected picture that the edited style itself holds; the zoom buttons
// stop at 1 and 10.
void TBitmapLinksEditForm::UpdateActions()
{
    const auto enable = [this](const char* name, bool on) {
        if (QAbstractButton* b = FActions.value(QString::fromLatin1(name))) b->setEnabled(on);
    };
    const bool rootImage = SelectedRootImage() != nullptr;
    enable("ImagesDel", rootImage);
    enable("ImagesEdit", rootImage);
    enable("DeleteScale", DeleteScaleEnabled());
    enable("ZoomIn", FImageScale < 10);
    enable("ZoomOut", FImageScale > 1);
}

void TBitmapLinksEditForm::SetStyleRoot(TZuvObject* root)
{
    if (root == FStyleRoot) return;
    FStyleRoot = root;
    UpdateImagesBox();
}

// The order matters: the images box must be refilled before its selection is set, since the
// selection is a position in FImageNames, and the refill adds the object's own lookup name when no
// picture listed has it.
void TBitmapLinksEditForm::SetStyleObject(Zuv::TCustomStyleObject* object)
{
    if (object == FStyleObject) return;
    FStyleObject = object;
    UpdateSourceImage();
    UpdateBitmapLinks();
    UpdateImagesBox();
    UpdateImagesBoxSelection();
    UpdatePreview();
    UpdateActions();
}

void TBitmapLinksEditForm::SetTintedStages(Zuv::TTintedStages* stages)
{
    FTintedStages = stages;
    UpdateBitmapLinks();
}

// Tells whose class is searched for links properties: the tinted stages when the window was opened
// on them, otherwise the style object. The pictures and the preview still come from the style
// object in both cases.
TPersistent* TBitmapLinksEditForm::GetCurrentObject() const
{
    if (FTintedStages) return FTintedStages;
    return FStyleObject;
}

// ---- links properties ---------------------------------------------------------------------------------------

void TBitmapLinksEditForm::UpdateBitmapLinks()
{
    // Lists the properties of type TBitmapLinks found by walking the class's property list.
    // FLinkProps and the box are filled side by side, so a row of the box is also the index into
    // FLinkProps that ChangeLinksIdx uses.
    const QSignalBlocker block(FLinksBox);
    FLinksBox->clear();
    FLinkProps.clear();
    TPersistent* current = GetCurrentObject();
    TPersistentClass cls = current ? ClassOf(*current) : nullptr;
    if (!FStyleObject || !cls) return;
    for (const TPropInfo* p : cls->PropList()) {
        if (p->Kind != pkClass || !p->Object || p->TypeName.compare("TBitmapLinks", Qt::CaseInsensitive) != 0) continue;
        FLinkProps << p;
        FLinksBox->addItem(QString::fromUtf8(p->Name));
        // The row of the links now being edited is recognised by address, so FBitmapLinks has to
        // be set before this runs for a row to be marked.
        if (p->Object(*current) == FBitmapLinks) FLinksBox->setCurrentRow(FLinksBox->count() - 1);
    }
}

// Switches the window to another links property of the same object. A row out of range, or a
// property holding no links, leaves everything as it was.
void TBitmapLinksEditForm::ChangeLinksIdx(int index)
{
    TPersistent* current = GetCurrentObject();
    if (!current || index < 0 || index >= FLinkProps.size()) return;
    auto* links = dynamic_cast<Zuv::TBitmapLinks*>(FLinkProps[index]->Object(*current));
    if (!links) return;
    // The scale index counts within one set of links; the next set may have fewer scales, so it
    // starts again at 0 before the links are changed.
    FCurrentScaleIdx = 0;
    SetBitmapLinks(links);
    UpdateBitmapLinks();
    UpdateSourceImage();
    UpdatePreview();
}

// ---- images ---------------------------------------------------------------------------------------------------

void TBitmapLinksEditForm::UpdateImagesBox()
{
    // Rebuilds the list of pictures the object can name. FImageNames, FImageInRoot and the box's
    // rows must stay in step, because the selection code uses one row number for all three.
    const QSignalBlocker block(FImagesBox);
    FImagesBox->clear();
    FImageNames.clear();
    FImageInRoot.clear();
    if (!FStyleRoot) return;
    const auto add = [this](TZuvObject* style, bool inRoot) {
        for (int i = 0; style && i < style->ChildrenCount(); ++i) {
            auto* image = dynamic_cast<Zuv::TImage*>(style->Children(i));
            // The first holder of a name decides its row. The platform style is added first, so a
            // name found there is listed as not being the style's own, and Delete and Edit stay
            // disabled for it.
            if (!image || !isPictureName(image->StyleName) || FImageNames.contains(image->StyleName)) continue;
            FImageNames << image->StyleName;
            FImageInRoot << inRoot;
        }
    };
    add(FDefaultStyle, false);
    add(FStyleRoot, true);
    // A lookup name that matched no listed picture still gets a row, so that the box can show what
    // the object refers to; it isn't marked as the style's own.
    if (FStyleObject && !FStyleObject->SourceLookup.isEmpty() && !FImageNames.contains(FStyleObject->SourceLookup)) {
        FImageNames << FStyleObject->SourceLookup;
        FImageInRoot << false;
    }
    FImagesBox->addItems(FImageNames);
}

void TBitmapLinksEditForm::UpdateImagesBoxSelection()
{
    const QSignalBlocker block(FImagesBox);
    // A name that isn't listed gives -1, which leaves the box without a current row.
    FImagesBox->setCurrentRow(FStyleObject ? int(FImageNames.indexOf(FStyleObject->SourceLookup)) : -1);
}

void TBitmapLinksEditForm::ChangeImageIdx(int index)
{
    if (!FStyleObject || index < 0 || index >= FImageNames.size()) return;
    FStyleObject->SourceLookup = FImageNames[index];
    // The picture follows the name chosen.
    FStyleObject->Source = nullptr;
    UpdateSourceImage();
    UpdatePreview();
}

// Gives the selected picture if it is the style's own, else null. RunAction and UpdateActions both
// ask here, so a disabled button and a direct RunAction call follow the same rule.
Zuv::TImage* TBitmapLinksEditForm::SelectedRootImage() const
{
    const int row = FImagesBox->currentRow();
    if (!FStyleRoot || row < 0 || row >= FImageNames.size() || !FImageInRoot[row]) return nullptr;
    return dynamic_cast<Zuv::TImage*>(Zuv::FindStyleResource(FStyleRoot, FImageNames[row]));
}

void TBitmapLinksEditForm::DeleteImage()
{
    const int row = FImagesBox->currentRow();
    if (!FStyleRoot || row < 0 || row >= FImageNames.size()) return;
    TZuvObject* found = Zuv::FindStyleResource(FStyleRoot, FImageNames[row]);
    if (!found) return;
    // The object must let go of the picture before it is freed, or Source would point to a deleted
    // object.
    if (FStyleObject && FStyleObject->Source == found) FStyleObject->Source = nullptr;
    // Taking the picture out of the tree at once keeps UpdateImagesBox below from listing it
    // again; deleteLater frees it only when control is back in the event loop.
    found->SetParent(nullptr);
    found->deleteLater();
    if (FStyleObject) {
        // FImageNames is still the list from before the deletion. With a, b and c listed, deleting
        // c or b moves the lookup to the row above, deleting a moves it to b, and deleting the
        // last picture left clears it.
        if (row > 0) FStyleObject->SourceLookup = FImageNames[row - 1];
        else if (FImageNames.size() > 1) FStyleObject->SourceLookup = FImageNames[1];
        else FStyleObject->SourceLookup.clear();
    }
    UpdateImagesBox();
    UpdateImagesBoxSelection();
    UpdateSourceImage();
    UpdatePreview();
}

void TBitmapLinksEditForm::EditImage()
{
    const int row = FImagesBox->currentRow();
    if (row < 0 || row >= FImageNames.size()) return;
    // Through the class library's global lookup (the application's active
    // style), as the selected name is looked up for editing.
    auto* image = dynamic_cast<Zuv::TImage*>(
        Zuv::FindStyleResource(TStyleManager::ActiveStyleForScene(nullptr), FImageNames[row]));
    if (image) EditSourceImage(&image->MultiResBitmap);
}

// Brings a picture file into the style under its file name and makes the object use it. A picture
// already there under that name, in whatever case, is taken as it is; files are loaded and the
// picture editor opened just for a new one.
void TBitmapLinksEditForm::AddSourceImage(const QString& fileName)
{
    if (!FStyleRoot) {
        // A window on a bare picture loads the files into it.
        if (Zuv::TCustomMultiResBitmap* picture = SourceImage()) {
            picture->SizeKind = Zuv::TSizeKind::Source;
            LoadScaleFiles(*picture, fileName, FBitmapLinks);
            EditSourceImage(picture);
            UpdateSourceImage();
        }
        return;
    }
    // The name keeps its suffix, "C:/art/Button.png" becoming "Button.png", and that suffix is
    // what lets isPictureName list the picture later.
    const QString name = QFileInfo(fileName).fileName();
    Zuv::TImage* image = nullptr;
    for (int i = 0; i < FStyleRoot->ChildrenCount() && !image; ++i) {
        auto* candidate = dynamic_cast<Zuv::TImage*>(FStyleRoot->Children(i));
        if (candidate && candidate->StyleName.compare(name, Qt::CaseInsensitive) == 0) image = candidate;
    }
    if (!image) {
        image = new Zuv::TImage(FStyleRoot);
        image->StyleName = name;
        FStyleRoot->AddObject(image);
        Zuv::TImage* source = FStyleObject ? FStyleObject->SourceImage() : nullptr;
        if (source) image->MultiResBitmap.Assign(source->MultiResBitmap);
        // Without a source to copy the scales from, the picture takes the
        // scales of the links edited (else it would have none and stay
        // empty whatever the files hold).
        if (image->MultiResBitmap.Count() == 0) {
            QList<double> scales;
            for (int i = 0; FBitmapLinks && i < FBitmapLinks->Count(); ++i) {
                const double s = FBitmapLinks->Links(i)->Scale;
                // Zero, negative and too large scales are left out and repeats are dropped: links
                // at 1, 2 and 2 give a picture with scales 1 and 2.
                if (s > 0 && s <= Zuv::MaxBitmapScale && !scales.contains(s)) scales << s;
            }
            // With no usable links the picture still gets one scale, 1.0, for the files to load
            // into.
            if (scales.isEmpty()) scales << 1.0;
            for (double s : scales) image->MultiResBitmap.Add()->SetScale(s);
        }
        image->MultiResBitmap.SizeKind = Zuv::TSizeKind::Source;
        image->Visible = false;
        LoadScaleFiles(image->MultiResBitmap, fileName, FBitmapLinks);
        EditSourceImage(&image->MultiResBitmap);
    }
    if (FStyleObject) {
        FStyleObject->SourceLookup = image->StyleName;
        // With Source cleared, the picture is found through the lookup name just set.
        FStyleObject->Source = nullptr;
    }
    UpdateSourceImage();
    UpdateImagesBox();
    UpdateImagesBoxSelection();
    UpdatePreview();
}

// ---- preview --------------------------------------------------------------------------------------------------

const Zuv::TBitmap& TBitmapLinksEditForm::PreviewBitmap() const { return FPreviewImage->Bitmap; }

void TBitmapLinksEditForm::UpdatePreview()
{
    if (!FStyleObject || !FBitmapLinks) return;
    Zuv::TBitmap& picture = FPreviewImage->Bitmap;
    picture.SetSize(int(FStyleObject->Width()), int(FStyleObject->Height()));
    // An object less than one unit wide or high truncates to a size of 0, and there is nothing to
    // draw on.
    if (!picture.IsEmpty()) {
        Zuv::TCanvas& canvas = picture.Canvas();
        if (canvas.BeginScene()) {
            canvas.Clear(0);
            TFMNullScene scene;
            // The scene takes the scale of the link being edited; empty links have no current link
            // to ask, hence 1.0.
            scene.SetScale(FBitmapLinks->Count() > 0 ? GetCurrentLink()->Scale : 1.0);
            scene.SetCanvas(&canvas);
            auto* object = new Zuv::TStyleObject(&scene);
            object->Source = FStyleObject->SourceImage();
            object->SourceLinks.Assign(*FBitmapLinks);
            object->SetSize(FStyleObject->Width(), FStyleObject->Height());
            scene.AddObject(object);
            scene.DrawObject(*object, FStyleObject->LocalRect());
            canvas.EndScene();
        }
    }
    // The scene needs the area in its update list, because controls outside that list aren't
    // painted; the widget's update then brings on the paint event.
    FPreview->Scene().AppendUpdateRect(Zuv::TRectF(0, 0, FPreview->width(), FPreview->height()));
    FPreview->update();
}

// ---- showing --------------------------------------------------------------------------------------------------

void ShowBitmapLinksEditForm(const IPtr<IDesigner>& designer, TZuvObject* defaultStyle, TZuvObject* styleRoot,
                             Zuv::TTintedStages* tintedStages, Zuv::TBitmapLinks* bitmapLinks,
                             Zuv::TCustomStyleObject* styleObject)
{
    {
        // The inner block ends the form's life before the designer is told of the change below.
        TBitmapLinksEditForm form;
        BitmapLinksEditForm = &form;
        // Declared after the form and so destroyed before it: the global pointer is already null
        // while the form goes, also when an exception ends the dialog.
        struct Reset {
            ~Reset() { BitmapLinksEditForm = nullptr; }
        } reset;
        // The setters build on each other. The default style comes before the root, whose setter
        // fills the images box from both; the links come before the object, whose setter marks
        // their row and draws them; the stages come last and relist the links by their own class.
        form.SetDesigner(designer);
        form.SetDefaultStyle(defaultStyle);
        form.SetStyleRoot(styleRoot);
        form.SetBitmapLinks(bitmapLinks);
        form.SetStyleObject(styleObject);
        form.SetTintedStages(tintedStages);
        // Needed here because SetStyleObject returns early when the object is null, and the
        // buttons would then never be set.
        form.UpdateActions();
        ShowModalForm(&form);
    }
    // The links are edited in place, so the designer is told of a change however the window was
    // closed.
    if (designer && styleObject) {
        designer->SelectComponent(styleObject);
        designer->Modified();
    }
}
