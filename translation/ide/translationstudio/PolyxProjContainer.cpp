// The localization model of a project: reading the marker comments of the
// resource-module library sources, the languages of a project's options,
// and the root-directory fix-up.
#include "translationstudio/PolyxProjContainer.h"

#include "translationstudio/PolyxBaseResDLLProject.h"
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxSetRootDirectoryDlg.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QXmlStreamReader>

namespace polyxmodel {

// The inner text of the next comment opened by `open` behind `pos` and
// closed by `close` behind the opening; false when either is missing.
bool nextComment(const QByteArray& text, qsizetype& pos, const QByteArray& open, const QByteArray& close,
                 QByteArray& inner)
{
    // Text between pos and the opening is skipped, whatever it is. pos and inner change only when
    // both ends are found, so a failed call leaves the caller's position alone.
    const qsizetype o = text.indexOf(open, pos);
    if (o < 0) return false;
    const qsizetype start = o + open.size();
    const qsizetype c = text.indexOf(close, start);
    if (c < 0) return false;
    inner = text.mid(start, c - start);
    pos = c + close.size();
    return true;
}

bool isCppSource(const QString& name)
{
    static const QStringList exts = {QStringLiteral(".cpp"), QStringLiteral(".cc"), QStringLiteral(".cxx"),
                                     QStringLiteral(".c"),   QStringLiteral(".h"),  QStringLiteral(".hpp")};
    return exts.contains(ExtractFileExt(name), Qt::CaseInsensitive);
}

// A path such as "..\DEU\" gives "DEU"; without removing the trailing delimiter first the file
// name would be empty.
QString lastComponent(const QString& path)
{
    return ExtractFileName(ExcludeTrailingPathDelimiter(kx::fromWindowsPath(path)));
}

} // namespace polyxmodel

using namespace polyxmodel;

// Each marker is followed by a comment with the type name and one with the file name, as in
// "{Polyx} {T} {a.txt}", which yields the entry T, a.txt. Order and duplicates are kept. Reading
// ends at the first marker whose comments are incomplete, and the entries found so far are
// returned.
QList<TPolyxLibraryEntry> PolyxReadLibraryEntries(const QByteArray& Text, bool Pascal)
{
    const QByteArray marker = Pascal ? QByteArrayLiteral("{Polyx}") : QByteArrayLiteral("/*Polyx*/");
    const QByteArray open = Pascal ? QByteArrayLiteral("{") : QByteArrayLiteral("/*");
    const QByteArray close = Pascal ? QByteArrayLiteral("}") : QByteArrayLiteral("*/");
    QList<TPolyxLibraryEntry> result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype m = Text.indexOf(marker, pos);
        if (m < 0) break;
        // Continuing behind the marker matters, since the marker is itself a comment and would
        // otherwise be read as the type name.
        pos = m + marker.size();
        QByteArray type, file;
        if (!nextComment(Text, pos, open, close, type)) break;
        // A Pascal compiler directive such as {$R x} opens with the same brace as a comment. One
        // directive directly behind the marker is passed over and the next comment is taken as the
        // type.
        if (Pascal && type.startsWith('$') && !nextComment(Text, pos, open, close, type)) break;
        if (!nextComment(Text, pos, open, close, file)) break;
        result.append({QString::fromUtf8(type), QString::fromUtf8(file)});
    }
    return result;
}

// Root is put in front as it is, so it must be empty or end in a delimiter. Root /work/app/,
// language path DEU and module App give /work/app/DEU/App_DEU.kpxproj.
QString PolyxXlatProjName(const QString& Root, const QString& LangPath, const QString& ModuleName)
{
    const QString l = lastComponent(LangPath);
    return Root + l + QStringLiteral("/") + ModuleName + QStringLiteral("_") + l + QStringLiteral(".kpxproj");
}

// Finds the main source named in the project's XML. The project name itself is returned if the
// file cannot be read, the XML is broken or the element is absent or empty, so the caller always
// has a name to try.
QString PolyxLibrarySourceOf(const QString& XlatProjName)
{
    QByteArray bytes;
    try {
        bytes = GetSourceBuffer(XlatProjName);
    } catch (const std::exception&) {
        return XlatProjName;
    }
    QXmlStreamReader xml(bytes);
    // atEnd also becomes true after a parse error, so malformed XML ends the loop too.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("Source")
            && xml.attributes().value(QLatin1String("Name")) == QLatin1String("MainSource")) {
            const QString main = xml.readElementText().trimmed();
            if (main.isEmpty()) break;
            const QString local = kx::fromWindowsPath(main);
            // A relative main source is relative to the project file, not to the current
            // directory.
            return IsRelativePath(local) ? ExtractFilePath(XlatProjName) + local : local;
        }
    }
    return XlatProjName;
}

// ---- TFileTypeContainer ------------------------------------------------------------

TFileTypeContainer::TFileTypeContainer(const IPtr<IPolyxFileType>& AFileType, const QString& AProjName)
    : FFileType(AFileType.get()), FProjName(AProjName)
{
    TWaitCursor wait;
    if (!FFileType) return;
    const QString source = PolyxLibrarySourceOf(AProjName);
    QByteArray text;
    try {
        // Text in an open editor comes before the file on disk. A missing file gives empty text
        // and so no entries, while a failed read throws and ends below with the same result.
        text = GetSourceBuffer(source);
    } catch (const std::exception&) {
        return; // unreadable: no files
    }
    const QString base = ExtractFilePath(source);
    const bool pascal = InOrnith() && !isCppSource(source);
    const QString name = FFileType->GetName();
    // File names in the source are relative to the directory of the library source, which need not
    // be that of the project.
    for (const TPolyxLibraryEntry& e : PolyxReadLibraryEntries(text, pascal))
        if (e.TypeName.compare(name, Qt::CaseInsensitive) == 0)
            FFileList.append(base + kx::fromWindowsPath(e.FileName));
}

IPtr<IPolyxFileType> TFileTypeContainer::FileType() const
{
    // FFileType is a plain pointer that holds no reference, so it is compared and not dereferenced
    // here. A type that is no longer registered gives null instead of a dangling interface.
    if (!FFileType || !PolyxFileTypes) return {};
    for (int i = 0; i < PolyxFileTypes->Count(); ++i)
        if (const auto t = PolyxFileTypes->GetPolyxFileType(i); t.get() == FFileType) return t;
    return {};
}

QString TFileTypeContainer::GetFile(int Index) const
{
    return Index >= 0 && Index < FFileList.size() ? FFileList[Index] : QString();
}

// ---- TLangContainer ----------------------------------------------------------------

TLangContainer::TLangContainer(const QString& ALangName, const QString& AXlatProjName)
    : FLangName(ALangName), FXlatProjName(AXlatProjName)
{
    if (!PolyxFileTypes) return;
    // One container for each registered type, even if it finds no files, so the positions match
    // those in PolyxFileTypes at this time.
    for (int i = 0; i < PolyxFileTypes->Count(); ++i)
        FFileTypeList.push_back(
            std::make_unique<TFileTypeContainer>(PolyxFileTypes->GetPolyxFileType(i), AXlatProjName));
}

TFileTypeContainer* TLangContainer::GetFileType(int Index) const
{
    return Index >= 0 && Index < FileTypeCount() ? FFileTypeList[size_t(Index)].get() : nullptr;
}

int TLangContainer::IndexOf(const IPtr<IPolyxFileType>& FileType) const
{
    for (int i = 0; i < FileTypeCount(); ++i)
        if (FFileTypeList[size_t(i)]->IsOf(FileType.get())) return i;
    return -1;
}

// ---- TProjContainer ----------------------------------------------------------------

TProjContainer::TProjContainer(const QString& AProjName) : FProjName(AProjName)
{
    // A project without options, or a missing options list, leaves the container empty.
    TPolyxOptions* options = PolyxOptionsList ? PolyxOptionsList->GetPolyxOptions(AProjName) : nullptr;
    if (!options) return;
    // When a resource module is active it is shown by itself, as a single language entry named
    // after its file; the languages in the options are not read.
    if (ActiveProjectIsResourceDLL()) {
        const QString active = ActiveProjectName();
        FLangList.push_back(std::make_unique<TLangContainer>(ExtractFileName(active), active));
        return;
    }
    QString module = ExtractFileName(AProjName);
    module.chop(ExtractFileExt(module).size());
    const QString projDir = IncludeTrailingPathDelimiter(ExtractFilePath(AProjName));
    // Limits the dialog to one showing per container. Once set, later languages are no longer
    // checked for existence and take their path from the current root.
    bool asked = false;
    QString root = options->GetBaseDir();
    // The delimiter is needed because PolyxXlatProjName simply joins its parts.
    if (!root.isEmpty()) root = IncludeTrailingPathDelimiter(kx::fromWindowsPath(root));
    for (int i = 0; i < options->LangCount(); ++i) {
        const TPolyxLangRec lang = options->GetLang(i);
        QString p = PolyxXlatProjName(root, lang.FPath, module);
        if (!asked && !QFileInfo::exists(p)) {
            const QString beside = PolyxXlatProjName(projDir, lang.FPath, module);
            if (QFileInfo::exists(beside)) {
                // The projects lie beside the project: its directory is the root.
                p = beside;
                // If the project found is already open as a module, just this language's path
                // changes. Otherwise its directory becomes the root for the following languages
                // and is stored in the options.
                if (!PolyxFindModule(beside)) {
                    root = projDir;
                    options->SetBaseDir(projDir);
                    options->MakeDirty();
                }
            } else {
                asked = true;
                TfrmSetRootDirectory dlg;
                dlg.ebProject->setText(AProjName);
                // Asks again until the entered root leads to an existing project for this language
                // or the dialog is cancelled. Only a root that works is stored in the options.
                for (;;) {
                    dlg.ebRootDir->setText(root);
                    if (ShowModalForm(&dlg) != mrOk) break;
                    const QString entered = dlg.ebRootDir->text().trimmed();
                    root = entered.isEmpty() ? QString() : IncludeTrailingPathDelimiter(kx::fromWindowsPath(entered));
                    p = PolyxXlatProjName(root, lang.FPath, module);
                    if (QFileInfo::exists(p)) {
                        options->SetBaseDir(entered);
                        options->MakeDirty();
                        break;
                    }
                }
            }
        }
        // Added even if the project file does not exist, which gives a language without files.
        // This keeps positions here equal to the language indexes in the options.
        FLangList.push_back(std::make_unique<TLangContainer>(lang.FName, p));
    }
}

TLangContainer* TProjContainer::GetLang(int Index) const
{
    return Index >= 0 && Index < GetCount() ? FLangList[size_t(Index)].get() : nullptr;
}

int TProjContainer::IndexOf(const QString& LangName) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FLangList[size_t(i)]->LangName().compare(LangName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
