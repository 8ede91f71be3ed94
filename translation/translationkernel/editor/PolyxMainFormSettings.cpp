// The workspace main window's settings and translator packages: the
// translators and the history read at creation and written at destruction,
// the window's placement, and loading and unloading translators on demand.
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxWorkspace.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace PolyxMainFormSettingsImpl {

// LoadSettings looks for these in the package directory when the stored count is missing or 0. A
// list saved empty therefore leads back to them at the next start.
const QStringList& defaultTranslators()
{
    static const QStringList names = {QStringLiteral("formfiletranslator.kpl"),
                                      QStringLiteral("resscripttranslator.kpl")};
    return names;
}

// A translator named as data (".kpl") exists when its package file does.
bool translatorExists(const QString& path) { return QFileInfo::exists(kx::packageFileName(path)); }

// The hook may be unset; then nothing is refreshed.
void refreshDisplay()
{
    if (GlobalRefreshTM) GlobalRefreshTM();
}

} // namespace PolyxMainFormSettingsImpl

using namespace PolyxMainFormSettingsImpl;

void TPolyxfrmMain::LoadSettings()
{
    // A stored width or height of 0 counts as no saved placement, and the window keeps the
    // geometry it has.
    TPolyxINTOptionProps* options = PolyxINTOptionProps;
    if (options && options->QDKWidth.Value() != 0 && options->QDKHeight.Value() != 0)
        setGeometry(options->QDKLeft.Value(), options->QDKTop.Value(), options->QDKWidth.Value(),
                    options->QDKHeight.Value());

    TPolyxRegistry reg;
    // A key that cannot be opened, whether by result or by exception, ends the loading quietly,
    // with neither translators nor history read.
    try {
        if (!reg.OpenKey(PolyxBaseRegKey(), true)) return;
    } catch (const Exception&) {
        return;
    }
    // Without a loader host no translator is loaded, but the file history below is still read.
    const bool loader = kx::PackageLoader::host() != nullptr;
    const int count =
        reg.ValueExists(QStringLiteral("TranslatorCount")) ? reg.SafeReadInt(QStringLiteral("TranslatorCount"), 0) : 0;
    if (count != 0) {
        for (int i = 0; i < count; ++i) {
            // Paths are stored with the root folder as a macro, which SaveSettings puts in. An
            // entry that is empty or whose package is gone is skipped; it never reaches
            // FTranslatorList, so the next save drops it.
            const QString path =
                PolyxExpandRootMacro(reg.SafeReadStr(QStringLiteral("Translator%1").arg(i), QString()));
            if (loader && !path.isEmpty() && translatorExists(path)) ProcessLoadTranslator(path);
        }
    } else {
        const QString dir = ExcludeTrailingPathDelimiter(fnPackageDir());
        for (const QString& name : defaultTranslators()) {
            const QString path = dir + QLatin1Char('/') + name;
            if (loader && translatorExists(path)) ProcessLoadTranslator(path);
        }
    }
    if (reg.ValueExists(QStringLiteral("FileHistoryCount"))) {
        const int n = reg.SafeReadInt(QStringLiteral("FileHistoryCount"), 0);
        for (int i = 0; i < n; ++i)
            FFileHistoryList << reg.SafeReadStr(QStringLiteral("FileHistory%1").arg(i), QString());
    }
}

void TPolyxfrmMain::SaveSettings()
{
    // Set before the work starts, so a second call does nothing.
    if (FSettingsSaved) return;
    FSettingsSaved = true;
    // The tree's nodes hold the translators' file types: they go first.
    if (Workspace) Workspace->ClearTree();
    if (TPolyxINTOptionProps* options = PolyxINTOptionProps) {
        // The normal geometry is the one outside the maximized state, so a window closed while
        // maximized does not store the size of the screen. The current geometry stands in when
        // there is no valid normal one.
        const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
        options->QDKLeft.SetValue(r.left());
        options->QDKTop.SetValue(r.top());
        options->QDKWidth.SetValue(r.width());
        options->QDKHeight.SetValue(r.height());
        options->SaveOptions();
    }
    // Last loaded first: a translator may build on one loaded before it.
    for (qsizetype i = FTranslatorHandles.size() - 1; i >= 0; --i) {
        if (!FTranslatorHandles[i]) continue;
        QString err;
        if (!kx::UnloadPackage(FTranslatorHandles[i], &err)) qWarning("%s", qUtf8Printable(err));
        // Only the handle is cleared, also after a failed unload. The path stays in
        // FTranslatorList because the list is written to the registry below.
        FTranslatorHandles[i] = 0;
    }
    try {
        TPolyxRegistry reg;
        if (!reg.OpenKey(PolyxBaseRegKey(), true)) return;
        // The old entries go first, counted by the old count. With five stored and three loaded
        // now, Translator3 and Translator4 would otherwise stay behind.
        const int old = reg.ValueExists(QStringLiteral("TranslatorCount"))
                            ? reg.SafeReadInt(QStringLiteral("TranslatorCount"), 0)
                            : 0;
        for (int i = 0; i < old; ++i)
            if (reg.ValueExists(QStringLiteral("Translator%1").arg(i)))
                reg.DeleteValue(QStringLiteral("Translator%1").arg(i));
        reg.WriteInteger(QStringLiteral("TranslatorCount"), int(FTranslatorList.size()));
        for (int i = 0; i < FTranslatorList.size(); ++i)
            reg.WriteString(QStringLiteral("Translator%1").arg(i), PolyxCollapseRootMacro(FTranslatorList[i]));
        // History entries beyond the new count are not deleted, but LoadSettings reads no further
        // than this count.
        reg.WriteInteger(QStringLiteral("FileHistoryCount"), int(FFileHistoryList.size()));
        for (int i = 0; i < FFileHistoryList.size(); ++i)
            reg.WriteString(QStringLiteral("FileHistory%1").arg(i), FFileHistoryList[i]);
        reg.CloseKey();
    } catch (const Exception& e) {
        qWarning("The workspace settings could not be written: %s", qUtf8Printable(e.Message()));
    }
}

// Loads one package and gives it an entry in the remove menu. A path already in the list, compared
// without regard to case, is only reported. On failure the lists and the menu stay as they were.
void TPolyxfrmMain::ProcessLoadTranslator(const QString& path)
{
    for (const QString& loaded : FTranslatorList)
        if (loaded.compare(path, Qt::CaseInsensitive) == 0) {
            ShowQDKMessage(QStringLiteral("Library is already loaded: \"%1\"").arg(path));
            return;
        }
    try {
        // Comparing the latest file type before and after the load shows whether the package
        // registered one. If it did, its description becomes the menu caption, otherwise the path
        // does.
        const IPtr<IPolyxFileType> before = PolyxFileTypes ? PolyxFileTypes->LatestAdded() : IPtr<IPolyxFileType>();
        QString err;
        const kx::PackageHandle handle = kx::LoadPackage(path, &err);
        if (!handle) {
            // The loader's cause goes to the log; the message is the one users know.
            FLastTranslatorError = err;
            qWarning("%s", qUtf8Printable(err));
            ShowQDKError(QStringLiteral("Translator load failed. LoadPackage can not load %1").arg(path));
            return;
        }
        // The two lists run in parallel: the same index must mean the same translator, since
        // RemoveFileTypeClick removes from both by one index.
        FTranslatorList << path;
        FTranslatorHandles << handle;
        const IPtr<IPolyxFileType> latest = PolyxFileTypes ? PolyxFileTypes->LatestAdded() : IPtr<IPolyxFileType>();
        const QString caption = latest && latest != before ? latest->GetDesc() : path;
        QAction* item = RemoveMenu->addAction(caption);
        item->setToolTip(path);
        // RemoveFileTypeClick finds the menu entry again by this value.
        item->setData(QVariant::fromValue(quint64(handle)));
        connect(item, &QAction::triggered, this, [this, handle] { RemoveFileTypeClick(handle); });
        RemoveMenu->setEnabled(true);
    } catch (const Exception& e) {
        ShowQDKError(QStringLiteral("Translator load failed: %1 (%2)").arg(path, e.Message()));
    }
}

void TPolyxfrmMain::FileTypeAddExecute()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open");
    dlg.DefaultExt = QStringLiteral("kpl");
    dlg.Filter = QStringLiteral("PolyxFileTypes (*.kpl)|*.kpl|All files (*.*)|*.*");
    dlg.AllowMultiSelect = true;
    dlg.InitialDir = fnPackageDir();
    if (dlg.Execute()) {
        // Falls back to the single file name when the dialog fills no list.
        const QStringList files = dlg.Files.isEmpty() ? QStringList{dlg.FileName} : dlg.Files;
        for (const QString& f : files)
            if (translatorExists(f)) ProcessLoadTranslator(f);
    }
    refreshDisplay();
}

void TPolyxfrmMain::RemoveFileTypeClick(kx::PackageHandle handle)
{
    // A handle of 0 must not match, because SaveSettings leaves zeros in the list for unloaded
    // translators.
    const qsizetype i = FTranslatorHandles.indexOf(handle);
    if (!handle || i < 0) return;
    QString err;
    // Unloading comes first: if it fails, the lists and the menu still describe a loaded
    // translator and the user can try again.
    if (!kx::UnloadPackage(handle, &err)) {
        ShowQDKError(err);
        return;
    }
    // The loop runs over a copy of the action list, so deleting an action, which also takes it out
    // of the menu, does not disturb it.
    for (QAction* a : RemoveMenu->actions())
        if (a->data().toULongLong() == quint64(handle)) delete a;
    FTranslatorList.removeAt(i);
    FTranslatorHandles.removeAt(i);
    RemoveMenu->setEnabled(!RemoveMenu->actions().isEmpty());
    refreshDisplay();
}
