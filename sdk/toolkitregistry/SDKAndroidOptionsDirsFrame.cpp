// The Android SDK options frame: fifteen path entries in three tabs, each
// with its test, warning image and dialog.
#include "SDKAndroidOptionsDirsFrame.h"

#include "toolkitregistry/AndroidSDKFinder.h"

#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace SDKAndroidOptionsDirsFrame {

namespace {

// Shows and edits the paths of one Android SDK, and marks the entries whose file or folder is not
// found. The constructor builds each row through addEdit, which records the edit, its test, its
// dialog and its warning image in FEditWarning; the other methods work from that list. Typing, a
// dialog result or SetData changes the text, and change then repeats the test and shows or hides
// the image. SetData fills the entries from an SDK and GetData writes them back. UpdateProperties
// asks the user about the first entry still marked.
const QString sCannotLocate = QStringLiteral(
    "Cannot locate %s in this path, please, check your selection. Do you want to save your changes anyway?");
const QString sSelectPath = QStringLiteral("Select %s path");

// The hint is stored on the edit by addEdit. It is also the dialog title, the proposed file name
// and the name in the warning text, so changing a hint changes all of these.
QString frameHint(QLineEdit* Edit) { return Edit->property("hint").toString(); }

// Blanks around the path are ignored, and an empty entry fails, so a tool that has not been set is
// marked like one that is missing.
bool frameFileTest(const QString& Text)
{
    const QString t = Text.trimmed();
    return !t.isEmpty() && QFileInfo(t).isFile();
}

bool frameFolderTest(const QString& Text)
{
    const QString t = Text.trimmed();
    return !t.isEmpty() && QFileInfo(t).isDir();
}

bool frameSDKRootTest(const QString& Text)
{
    // The version is required by the call but not used here; only whether one could be determined
    // counts. The folder test comes first, so an empty path never gets that far.
    QString version;
    return frameFolderTest(Text) && AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(Text.trimmed(), version);
}

bool frameApiLevelTest(const QString& Text)
{
    // The folder alone is not enough: for ".../platforms/android-26" the file
    // ".../platforms/android-26/android.jar" must exist as well.
    return frameFolderTest(Text)
           && QFileInfo(IncludeTrailingPathDelimiter(Text.trimmed()) + QStringLiteral("android.jar")).isFile();
}

bool frameNDKApiTest(const QString& Text)
{
    // Checks for the ARM library inside the chosen platform folder, so a folder one level too
    // high, such as ".../platforms", fails although it exists.
    return frameFolderTest(Text)
           && QFileInfo(IncludeTrailingPathDelimiter(Text.trimmed()) + QStringLiteral("arch-arm/usr/lib/libandroid.so"))
                  .isFile();
}

// The element after "gnu-libstdc++" in a path list; empty when none.
QString frameGnuSTLVersion(const QString& Paths)
{
    // Separators are made uniform first, then the whole list is cut at slashes and semicolons. For
    // "ndk/sources/cxx-stl/gnu-libstdc++/4.9/libs" the parts end in "gnu-libstdc++", "4.9" and
    // "libs", which gives "4.9". With several such paths the first one counts.
    const QStringList parts = kx::normalizeSeparators(Paths).split(QRegularExpression(QStringLiteral("[/;]")));
    const qsizetype at = parts.indexOf(QStringLiteral("gnu-libstdc++"));
    return at >= 0 && at + 1 < parts.size() ? parts.at(at + 1) : QString();
}

} // namespace

TSDKAndroidOptionsFrame::TSDKAndroidOptionsFrame(QWidget* AOwner) : QWidget(AOwner)
{
    const int size = 16;
    // Never shown itself; it holds the picture that addEdit copies into the warning label of each
    // row, so it must exist before the first addEdit call.
    Image1 = new QLabel(this);
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    Image1->setVisible(false);
    SDKCategories = new QTabWidget;
    pnSDK = new QWidget;
    pnNDK = new QWidget;
    pnJava = new QWidget;
    // addEdit casts the panel's layout to a grid without a check, so each panel needs its grid
    // before rows are added.
    for (QWidget* panel : {pnSDK, pnNDK, pnJava}) new QGridLayout(panel);
    SDKCategories->addTab(pnSDK, QStringLiteral("SDK"));
    SDKCategories->addTab(pnNDK, QStringLiteral("NDK"));
    SDKCategories->addTab(pnJava, QStringLiteral("Java"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SDKCategories);

    using H = THandler;
    using D = TDialog;
    // The order of these calls is the order of the rows in a tab and also of FEditWarning, and so
    // decides which marked entry UpdateProperties reports first.
    SDKBasePathEdit = addEdit(pnSDK, "SDK base path:", "Android SDK", H::SDKBasePath, D::Directory);
    ZipAlignEdit = addEdit(pnSDK, "ZipAlign location:", "ZipAlign.exe", H::Tool, D::Open);
    AndroidEdit = addEdit(pnSDK, "Android location:", "Android.bat", H::Tool, D::Open);
    AdbLocationEdit = addEdit(pnSDK, "Adb location:", "adb.exe", H::Tool, D::Open);
    AaptEdit = addEdit(pnSDK, "Aapt location:", "Aapt.exe", H::Tool, D::Open);
    SDKApiLevelEdit =
        addEdit(pnSDK, "SDK API-Level location (e.g. SDK_BASE_PATH\\platforms\\android-26):", "SDK API LEVEL",
                H::SDKApiLevel, D::Directory);
    NDKBasePathEdit = addEdit(pnNDK, "NDK base path:", "NDK Base path", H::Path, D::Directory);
    ArmLinuxFileEdit = addEdit(pnNDK,
                               "arm-linux-androideabi-ld.exe location (e.g. "
                               "NDK_BASE_PATH\\toolchains\\arm-linux-androideabi-4.9\\prebuilt\\windows\\bin):",
                               "arm-linux-androideabi-ld.exe", H::Tool, D::Open);
    ArmLinuxAndroidStripEdit = addEdit(pnNDK,
                                       "arm-linux-androideabi-strip.exe location (e.g. "
                                       "NDK_BASE_PATH\\toolchains\\arm-linux-androideabi-4.9\\prebuilt\\windows\\bin):",
                                       "arm-linux-androideabi-strip.exe", H::Tool, D::Open);
    NDKGdbServerEdit =
        addEdit(pnNDK, "gdbserver location (e.g. NDK_BASE_PATH\\prebuilt\\android-arm\\gdbserver):", "gdbserver",
                H::Tool, D::Open);
    NDKApiEdit = addEdit(pnNDK, "NDK API location (e.g. NDK_BASE_PATH\\platforms\\android-19):", "NDK API", H::NDKApi,
                         D::Directory);
    CorvaneNDKLibraryPathEdit =
        addEdit(pnNDK, "Corvane NDK Library path:", "Corvane NDK Library Path", H::None, D::OrderedList);
    OrnithNDKLibraryPathEdit =
        addEdit(pnNDK, "Ornith NDK Library path:", "Ornith NDK Library Path", H::None, D::OrderedList);
    KeyToolEdit = addEdit(pnJava, "KeyTool location:", "KeyTool.exe", H::Tool, D::Open);
    JarsignerEdit = addEdit(pnJava, "Jarsigner location:", "Jarsigner.exe", H::Tool, D::Open);
    // An entry adds four items but only two rows, so the item count always lies beyond the last
    // used row: the SDK tab has 6 entries, 24 items and about 12 rows. The stretch on that empty
    // row takes the spare height and keeps the entries at the top.
    for (QWidget* panel : {pnSDK, pnNDK, pnJava})
        static_cast<QGridLayout*>(panel->layout())->setRowStretch(panel->layout()->count(), 1);
    SDKCategories->setCurrentWidget(pnSDK);
}

TSDKAndroidOptionsFrame::~TSDKAndroidOptionsFrame() = default;

QLineEdit* TSDKAndroidOptionsFrame::addEdit(QWidget* Panel, const QString& Label, const QString& Hint, THandler Handler,
                                            TDialog Dialog)
{
    auto* grid = static_cast<QGridLayout*>(Panel->layout());
    // The label takes this row across all three columns; edit, button and warning image share the
    // next one.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(Label), row, 0, 1, 3);
    auto* edit = new QLineEdit;
    edit->setProperty("hint", Hint);
    edit->setToolTip(Hint);
    TEntry entry;
    entry.Edit = edit;
    entry.Handler = Handler;
    entry.Dialog = Dialog;
    entry.Warning.WarningImage = new QLabel;
    entry.Warning.WarningImage->setPixmap(Image1->pixmap());
    entry.Warning.WarningImage->setToolTip(QString(sCannotLocate).replace(QStringLiteral("%s"), Hint));
    // Hidden explicitly, because WarningShown and UpdateProperties ask isHidden, which reports
    // this setting and not whether the label can be seen at the moment.
    entry.Warning.WarningImage->setVisible(false);
    entry.Warning.SearchButton = new QPushButton(QStringLiteral("..."));
    grid->addWidget(edit, row + 1, 0);
    grid->addWidget(entry.Warning.SearchButton, row + 1, 1);
    grid->addWidget(entry.Warning.WarningImage, row + 1, 2);
    edit->installEventFilter(this);
    connect(entry.Warning.SearchButton, &QPushButton::clicked, this, [this, edit] { ShowDialogFor(edit); });
    if (Handler != THandler::None)
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // The entry is looked up at each change instead of being captured by address, since
            // FEditWarning may move its elements while later rows are appended.
            if (const TEntry* e = entryOf(edit)) change(*e);
        });
    FEditWarning.append(entry);
    // Sets the initial state: the text is still empty, so each entry with a test starts out
    // marked. It must follow the addWidget calls, which give the label its parent; a label without
    // one would open as a window of its own.
    change(entry);
    return edit;
}

// The result points into FEditWarning and holds only until that list changes. Null means that the
// edit is not one of this frame's entries.
const TSDKAndroidOptionsFrame::TEntry* TSDKAndroidOptionsFrame::entryOf(QLineEdit* Edit) const
{
    for (const TEntry& e : FEditWarning)
        if (e.Edit == Edit) return &e;
    return nullptr;
}

TEditWarning TSDKAndroidOptionsFrame::WarningOf(QLineEdit* Edit) const
{
    const TEntry* e = entryOf(Edit);
    return e ? e->Warning : TEditWarning{};
}

bool TSDKAndroidOptionsFrame::WarningShown(QLineEdit* Edit) const
{
    const TEntry* e = entryOf(Edit);
    // isVisible would be false for entries on a tab that is not in front; isHidden gives the state
    // that change has set, whichever tab is showing.
    return e && !e->Warning.WarningImage->isHidden();
}

// The single place where a warning is switched on or off after creation. It looks at the disk each
// time, so the result can differ for the same text.
void TSDKAndroidOptionsFrame::change(const TEntry& Entry)
{
    const QString text = Entry.Edit->text();
    bool valid = true;
    switch (Entry.Handler) {
    case THandler::None: return; // the library paths are never marked
    case THandler::Tool: valid = frameFileTest(text); break;
    case THandler::Path: valid = frameFolderTest(text); break;
    case THandler::SDKBasePath: valid = frameSDKRootTest(text); break;
    case THandler::SDKApiLevel: valid = frameApiLevelTest(text); break;
    case THandler::NDKApi: valid = frameNDKApiTest(text); break;
    }
    Entry.Warning.WarningImage->setVisible(!valid);
}

void TSDKAndroidOptionsFrame::UpdateWarnings()
{
    for (const TEntry& e : std::as_const(FEditWarning)) change(e);
}

bool TSDKAndroidOptionsFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* edit = qobject_cast<QLineEdit*>(Watched);
    if (edit && entryOf(edit)) {
        if (Event->type() == QEvent::FocusOut) {
            const QString trimmed = edit->text().trimmed();
            // Setting the text emits textChanged, which runs the test again. The comparison avoids
            // this when there is nothing to trim, and setText would also clear the edit's undo
            // history.
            if (trimmed != edit->text()) edit->setText(trimmed);
        } else if (Event->type() == QEvent::MouseButtonDblClick) {
            ShowDialogFor(edit);
            // The event ends here, so the edit does not also select the word under the mouse.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSDKAndroidOptionsFrame::ShowDialogFor(QLineEdit* Edit)
{
    // Reached from the button and from a double click. In each case the edit changes only when the
    // dialog is confirmed, and the new text then runs through textChanged like typed text.
    const TEntry* e = entryOf(Edit);
    if (!e) return;
    const QString hint = frameHint(Edit);
    switch (e->Dialog) {
    case TDialog::Open: {
        TOpenDialog dialog;
        dialog.Title = hint;
        // The dialog starts in the folder of the current path and proposes the hint, such as
        // "adb.exe", as the file name.
        dialog.InitialDir = ExtractFileDir(Edit->text());
        dialog.FileName = hint;
        // Described by the tool's name; the Linux tool has no ".exe".
        dialog.Filter = hint + QStringLiteral("|*");
        if (dialog.Execute()) Edit->setText(dialog.FileName);
        break;
    }
    case TDialog::Directory: {
        QString folder = Edit->text();
        // The same variable gives the starting folder and receives the choice, so it is copied to
        // the edit only after a confirmed selection.
        if (SelectDirectory(QString(sSelectPath).replace(QStringLiteral("%s"), hint), folder, folder))
            Edit->setText(folder);
        break;
    }
    case TDialog::OrderedList: {
        QString paths = Edit->text();
        if (DirListDialog(sDirListCaption,
                          QString(sDirListDescription).replace(QStringLiteral("%s"), sDirListLibraryWord), paths))
            Edit->setText(paths);
        break;
    }
    }
}

void TSDKAndroidOptionsFrame::SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto sdk = Supports<IOTAPlatformSDKAndroid>(PlatformSDK);
    // An SDK of another platform, or none, leaves the entries as they are.
    if (!sdk) return;
    KeyToolEdit->setText(sdk->GetJDKKeyToolPath());
    JarsignerEdit->setText(sdk->GetJDKJarsignerPath());
    ZipAlignEdit->setText(sdk->GetSDKZipAlignPath());
    AndroidEdit->setText(sdk->GetSDKAndroidPath());
    AdbLocationEdit->setText(sdk->GetSDKAdbPath());
    AaptEdit->setText(sdk->GetSDKAaptPath());
    ArmLinuxFileEdit->setText(sdk->GetNDKArmLinuxAndroidFile());
    ArmLinuxAndroidStripEdit->setText(sdk->GetNDKArmLinuxAndroidStripFile());
    NDKBasePathEdit->setText(sdk->GetNDKBasePath());
    NDKApiEdit->setText(sdk->GetNDKApiPath());
    NDKGdbServerEdit->setText(sdk->GetNDKGdbServerPath());
    // The SDK base path has no Android value of its own: it is the SystemRoot that SDKs of each
    // platform have. GetData writes it back to the same place.
    SDKBasePathEdit->setText(sdk->GetSystemRoot());
    SDKApiLevelEdit->setText(sdk->GetSDKApiLevel());
    OrnithNDKLibraryPathEdit->setText(sdk->GetOrnithNDKLibraryPath());
    CorvaneNDKLibraryPathEdit->setText(sdk->GetCorvaneNDKLibraryPath());
    // An unchanged text signals no change: the warnings follow the content.
    UpdateWarnings();
}

void TSDKAndroidOptionsFrame::GetData(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto sdk = Supports<IOTAPlatformSDKAndroid>(PlatformSDK);
    // Only properties with an entry here are written, plus the version derived below. Others, such
    // as JDKPath, keep the value the SDK already has.
    if (!sdk) return;
    sdk->SetJDKKeyToolPath(KeyToolEdit->text());
    sdk->SetJDKJarsignerPath(JarsignerEdit->text());
    sdk->SetSDKZipAlignPath(ZipAlignEdit->text());
    sdk->SetSDKAndroidPath(AndroidEdit->text());
    sdk->SetSDKAdbPath(AdbLocationEdit->text());
    sdk->SetSDKAaptPath(AaptEdit->text());
    sdk->SetNDKBasePath(NDKBasePathEdit->text());
    sdk->SetNDKArmLinuxAndroidFile(ArmLinuxFileEdit->text());
    sdk->SetNDKArmLinuxAndroidStripFile(ArmLinuxAndroidStripEdit->text());
    sdk->SetNDKApiPath(NDKApiEdit->text());
    sdk->SetNDKGdbServerPath(NDKGdbServerEdit->text());
    sdk->SetSystemRoot(SDKBasePathEdit->text());
    sdk->SetSDKApiLevel(SDKApiLevelEdit->text());
    sdk->SetOrnithNDKLibraryPath(OrnithNDKLibraryPathEdit->text());
    sdk->SetCorvaneNDKLibraryPath(CorvaneNDKLibraryPathEdit->text());
    // The version has no entry of its own. It is taken from the NDK library path list on each
    // call, and becomes empty when that list has no "gnu-libstdc++" folder.
    sdk->SetGnuSTLVersion(frameGnuSTLVersion(OrnithNDKLibraryPathEdit->text()));
}

bool TSDKAndroidOptionsFrame::HasValidate(const IPtr<IOTAPlatformSDKAndroid>& PlatformSDK)
{
    const auto& s = PlatformSDK;
    // Applies the same kinds of test as the entries, but to the values of an SDK, so it needs no
    // text in the controls. Thirteen of the fifteen paths are checked and must all pass; the two
    // library path lists are left out, just as their entries are never marked. No SDK counts as
    // not valid.
    if (!s) return false;
    QString version;
    return frameFileTest(s->GetSDKZipAlignPath()) && frameFileTest(s->GetSDKAdbPath())
           && frameFileTest(s->GetSDKAaptPath()) && frameFileTest(s->GetSDKAndroidPath())
           && frameApiLevelTest(s->GetSDKApiLevel())
           && AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(s->GetSystemRoot(), version)
           && frameNDKApiTest(s->GetNDKApiPath()) && frameFileTest(s->GetNDKArmLinuxAndroidFile())
           && frameFileTest(s->GetNDKArmLinuxAndroidStripFile()) && frameFileTest(s->GetNDKGdbServerPath())
           && frameFileTest(s->GetJDKJarsignerPath()) && frameFileTest(s->GetJDKKeyToolPath())
           && frameFolderTest(s->GetNDKBasePath());
}

bool TSDKAndroidOptionsFrame::UpdateProperties()
{
    // Files may have come or gone since the last change of text, so the tests are repeated before
    // the user is asked.
    UpdateWarnings();
    for (const TEntry& e : std::as_const(FEditWarning)) {
        if (e.Warning.WarningImage->isHidden()) continue;
        // Bring its tab to the front and give it the focus.
        for (QWidget* panel : {pnSDK, pnNDK, pnJava})
            if (panel->isAncestorOf(e.Edit)) SDKCategories->setCurrentWidget(panel);
        // After EnableUI(false) the edit cannot take the focus, but the question is still asked.
        if (e.Edit->isEnabled()) e.Edit->setFocus();
        // Only the first marked entry is reported, with the tooltip that addEdit composed as the
        // message; the return ends the loop, so there is one question however many entries are
        // marked.
        return MessageDlg(e.Warning.WarningImage->toolTip(), mtWarning, mbOKCancel) == mrOk;
    }
    // Reached when no entry is marked. True therefore means only that something was marked and the
    // user chose OK, while false stands for Cancel as well as for nothing to ask.
    return false;
}

void TSDKAndroidOptionsFrame::EnableUI(bool DoEnable)
{
    FEnabledUI = DoEnable;
    for (const TEntry& e : std::as_const(FEditWarning)) e.Edit->setEnabled(DoEnable);
}

} // namespace SDKAndroidOptionsDirsFrame
