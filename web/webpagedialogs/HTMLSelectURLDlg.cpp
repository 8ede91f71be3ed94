// The Select-URL dialog and its URL builder (see HTMLSelectURLDlg.h).
#include "webpagedialogs/HTMLSelectURLDlg.h"

#include "hostdesign/EditorAPI.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

// Lets a person pick a file and turns it into one of three URL forms: the path as it stands, a
// path relative to the current document, or one below the site root. Execute builds a fresh
// TPreviewUrlBuilder from the editor's top buffer and from RootFolder and DocumentPath, which must
// be set beforehand, then runs the base dialog. Shown fills the combo, whose index is kept in
// FURLFilterIndex and chooses the form in PreviewURLOf. The preview line and CanClose both go
// through that function, so the URL shown and the URL checked on closing are made alike.
const QString sSelectURLTitle = QStringLiteral("Select URL");
const QString sSelectURLFilter = QStringLiteral(
    "All Files (*.*)|*.*|Web Documents (*.htm; *.html; *.asp; *.aspx; *.xml)|*.htm;*.html;*.asp;*.aspx;*.xml|"
    "Image Files (*.gif; *.jpg; *.jpeg; *.bmp; *.png)|*.gif;*.jpg;*.jpeg;*.bmp;*.png;|"
    "Image Maps (*.map)|*.map");
const QString sCannotConstructDocumentRelative =
    QStringLiteral("A document relative path cannot be constructed for file \"%s\". Choose a file that is located "
                   "within the directory of the current document");
const QString sCannotConstructRootRelative =
    QStringLiteral("A root relative path cannot be constructed for file \"%s\".  Choose a file that is located within "
                   "the project directory.");

namespace {

const QString sURLType = QStringLiteral("URL Type:");
const QString sPreview = QStringLiteral("Preview:");
const QString sUserSpecified = QStringLiteral("User specified");
const QString sDocumentRelative = QStringLiteral("Document Relative");
const QString sRootRelative = QStringLiteral("Root Relative");

QString withSlash(const QString& Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// The folder part of a path, with its closing "/" ("/sub/page.htm" gives
// "/sub/"); empty without one.
QString folderPart(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : Path.left(slash + 1);
}

// Folder must end in "/": with "/w/site/" the file "/w/site2/a.htm" is outside, where a bare
// "/w/site" would take it in. The test for empty is needed because every string starts with an
// empty one.
bool within(const QString& FileName, const QString& Folder)
{
    return !Folder.isEmpty() && FileName.startsWith(Folder, Qt::CaseSensitive);
}

} // namespace

// ---- TPreviewUrlBuilder -----------------------------------------------------------

TPreviewUrlBuilder::TPreviewUrlBuilder(const QString& ARootFolder, const QString& ADocumentFileName,
                                       const QString& ADocumentPath)
    : FRootFolder(ARootFolder)
{
    // Without a document there is no document folder: no file is then
    // document relative (a bare "/" would take in every path).
    if (!ADocumentFileName.isEmpty()) FPhysicalDocumentFolder = withSlash(QFileInfo(ADocumentFileName).path());
    // Finds the site root on disk by taking the document's URL folder off the end of its disk
    // folder. With ADocumentPath "/sub/page.htm" and the file "/w/site/sub/page.htm", "/sub/"
    // comes off "/w/site/sub/" and leaves "/w/site", stored as "/w/site/". If the two do not end
    // alike, the root stays unset and no file is root relative.
    if (!ARootFolder.isEmpty() && !ADocumentPath.isEmpty() && !FPhysicalDocumentFolder.isEmpty()) {
        const QString docFolder = folderPart(QString(ADocumentPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (docFolder.size() <= FPhysicalDocumentFolder.size()
            && FPhysicalDocumentFolder.endsWith(docFolder, Qt::CaseSensitive)) {
            const QString root = FPhysicalDocumentFolder.left(FPhysicalDocumentFolder.size() - docFolder.size());
            FPhysicalRootFolder = withSlash(root);
        }
    }
}

// An empty result means that the file is not below the document folder; the folder itself gives
// empty too. For a document in "/w/site/sub/", the file "/w/site/sub/img/a.gif" gives "img/a.gif".
// Steps upwards ("../") are not made.
QString TPreviewUrlBuilder::GetDocumentRelativePath(const QString& AFileName) const
{
    if (!within(AFileName, FPhysicalDocumentFolder)) return QString();
    return AFileName.mid(FPhysicalDocumentFolder.size()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TPreviewUrlBuilder::GetRootRelativePath(const QString& AFileName) const
{
    if (!within(AFileName, FPhysicalRootFolder)) return QString();
    // FRootFolder goes in front unchanged, so it has to bring its own closing "/": "/app/" and
    // "/w/site/img/a.gif" give "/app/img/a.gif".
    return FRootFolder + AFileName.mid(FPhysicalRootFolder.size()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// ---- TSelectURLDialog -------------------------------------------------------------

TSelectURLDialog::TSelectURLDialog(TComponent* AOwner) : TOpenDialog(AOwner)
{
    Title = sSelectURLTitle;
    Filter = sSelectURLFilter;
    FilterIndex = 1;
    // Made without a parent, so the destructor deletes it; the combo, the edit, the labels and the
    // timer are its children and go with it. It is also the context of both connections, which
    // therefore end with it.
    FComboPanel = new QWidget;
    FComboPanel->setObjectName(QStringLiteral("URLPanel"));
    auto* layout = new QFormLayout(FComboPanel);
    FURLCombo = new QComboBox(FComboPanel);
    FURLCombo->setObjectName(QStringLiteral("URLCombo"));
    FPreviewURLEdit = new QLineEdit(FComboPanel);
    FPreviewURLEdit->setObjectName(QStringLiteral("PreviewURLLabel"));
    FPreviewURLEdit->setReadOnly(true);
    FPreviewURLEdit->setFrame(false);
    auto* urlLabel = new QLabel(sURLType, FComboPanel);
    urlLabel->setObjectName(QStringLiteral("URLLabel"));
    urlLabel->setBuddy(FURLCombo);
    auto* previewLabel = new QLabel(sPreview, FComboPanel);
    previewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    layout->addRow(urlLabel, FURLCombo);
    layout->addRow(previewLabel, FPreviewURLEdit);
    QObject::connect(FURLCombo, &QComboBox::currentIndexChanged, FComboPanel, [this](int Index) {
        // With -1 nothing is selected. Kept in FURLFilterIndex, it would make PreviewURLOf fall
        // through to the root relative form.
        if (Index < 0) return;
        FURLFilterIndex = Index;
        UpdatePreview(CurrentFileName());
    });
    // Looks ten times a second for a current file that changed without a call of
    // OnSelectionChange. It does not run until UpdatePreview starts it.
    FPreviewTimer = new QTimer(FComboPanel);
    FPreviewTimer->setInterval(100);
    QObject::connect(FPreviewTimer, &QTimer::timeout, FComboPanel, [this] {
        const QString current = CurrentFileName();
        if (current.compare(FPreviewingFileName, Qt::CaseSensitive) != 0) UpdatePreview(current);
    });
    ExtraPanel = FComboPanel;
    OnShow = [this] { Shown(); };
    OnSelectionChange = [this](const QString& File) { UpdatePreview(File); };
    OnCanClose = [this](const QString& File) { return CanClose(File); };
}

TSelectURLDialog::~TSelectURLDialog() { delete FComboPanel; }

// Empty when the editor services or a top buffer cannot be had. Execute then leaves InitialDir
// alone, and the builder has no document folder.
QString TSelectURLDialog::ModuleFileName() const
{
    IOTAEditorServices* raw = nullptr;
    if (kx::queryEditorHostServices(IOTAEditorServices::IID, reinterpret_cast<void**>(&raw)) != S_OK || !raw)
        return QString();
    const IPtr<IOTAEditorServices> services = IPtr<IOTAEditorServices>::adopt(raw);
    const IPtr<IOTAEditBuffer> buffer = services->GetTopBuffer();
    return buffer ? buffer->GetFileName() : QString();
}

void TSelectURLDialog::Shown()
{
    // Filling the combo moves its index, and each move would run UpdatePreview. With the signals
    // blocked, FURLFilterIndex has to be set by hand at the end.
    const QSignalBlocker block(FURLCombo);
    FURLCombo->clear();
    // PreviewURLOf and CanClose rely on these positions: 0 user specified, 1 document relative, 2
    // root relative. The last item added is selected, so root relative is the default where it can
    // be made and document relative otherwise.
    FURLCombo->addItem(sUserSpecified);
    FURLCombo->addItem(sDocumentRelative);
    if (FPreviewUrlBuilder && FPreviewUrlBuilder->CanGetRootRelativePath()) FURLCombo->addItem(sRootRelative);
    FURLCombo->setCurrentIndex(FURLCombo->count() - 1);
    FURLFilterIndex = FURLCombo->currentIndex();
}

QString TSelectURLDialog::PreviewURL() const { return PreviewURLOf(CurrentFileName()); }

QString TSelectURLDialog::PreviewURLOf(const QString& File) const
{
    QString file = File;
    if (FURLFilterIndex == 0) return file;
    if (!FPreviewUrlBuilder) return QString();
    // The builder compares against folders with a closing "/", so the site root picked as
    // "/w/site" would not be found within "/w/site/" without this.
    if (QFileInfo(file).isDir() && !file.endsWith(QLatin1Char('/'))) file += QLatin1Char('/');
    return FURLFilterIndex == 1 ? FPreviewUrlBuilder->GetDocumentRelativePath(file)
                                : FPreviewUrlBuilder->GetRootRelativePath(file);
}

void TSelectURLDialog::UpdatePreview(const QString& File)
{
    FPreviewURLEdit->setText(PreviewURLOf(File));
    FPreviewingFileName = File;
    FPreviewTimer->start();
}

// A user specified path is never refused; the other two are when no URL can be made. After a
// refusal the timer rests until the next UpdatePreview.
bool TSelectURLDialog::CanClose(const QString& File)
{
    FPreviewTimer->stop();
    const QString url = PreviewURLOf(File);
    if (FURLFilterIndex == 1 && url.isEmpty()) {
        // The name is put in by a plain replace on a copy of the constant, so percent signs in a
        // file name are not read as format marks.
        MessageDlg(QString(sCannotConstructDocumentRelative).replace(QStringLiteral("%s"), File), mtError, mbOK);
        return false;
    }
    if (FURLFilterIndex == 2 && url.isEmpty()) {
        MessageDlg(QString(sCannotConstructRootRelative).replace(QStringLiteral("%s"), File), mtError, mbOK);
        return false;
    }
    return true;
}

bool TSelectURLDialog::Execute()
{
    const QString module = ModuleFileName();
    // The builder has to exist before the base Execute runs, as Shown asks it whether root
    // relative can be offered. It is kept afterwards, so PreviewURL still works once the dialog
    // has closed.
    FPreviewUrlBuilder = std::make_unique<TPreviewUrlBuilder>(RootFolder, module, DocumentPath);
    if (!module.isEmpty()) InitialDir = QFileInfo(module).path();
    const bool result = TOpenDialog::Execute();
    FPreviewTimer->stop();
    return result;
}
