// The Linux 64 Pascal compiler over Debian's Free Pascal.
#include "ornithhostcore/FpcCompiler.h"

#include "ornithhostcore/BaseOrnithProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/FileUtils.h"
#include "rtl/Paths.h"
#include "rtl/SourceCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kx {

namespace {

// The templates' dotted names whose units Free Pascal 3.2 ships under the
// short name, longest first where one is a prefix of another.
const QList<QPair<QString, QString>>& dottedUnits()
{
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("System.Generics.Collections"), QStringLiteral("Generics.Collections")},
        {QStringLiteral("System.Generics.Defaults"), QStringLiteral("Generics.Defaults")},
        {QStringLiteral("System.SysUtils"), QStringLiteral("SysUtils")},
        {QStringLiteral("System.Classes"), QStringLiteral("Classes")},
        {QStringLiteral("System.Types"), QStringLiteral("Types")},
        {QStringLiteral("System.Variants"), QStringLiteral("Variants")},
        {QStringLiteral("System.StrUtils"), QStringLiteral("StrUtils")},
        {QStringLiteral("System.Math"), QStringLiteral("Math")},
        {QStringLiteral("System.DateUtils"), QStringLiteral("DateUtils")},
        {QStringLiteral("System.Contnrs"), QStringLiteral("Contnrs")},
        {QStringLiteral("System.TypInfo"), QStringLiteral("TypInfo")},
        {QStringLiteral("System.SyncObjs"), QStringLiteral("SyncObjs")},
        {QStringLiteral("System.IniFiles"), QStringLiteral("IniFiles")},
        {QStringLiteral("System.Character"), QStringLiteral("Character")},
        {QStringLiteral("System.Rtti"), QStringLiteral("Rtti")},
        {QStringLiteral("Data.DB"), QStringLiteral("DB")},
    };
    return table;
}

// The deepest folder that holds all of Folders (absolute, clean).
QString commonFolder(const QStringList& Folders)
{
    if (Folders.isEmpty()) return QDir::rootPath();
    QStringList shared = QDir::cleanPath(Folders.first()).split(QLatin1Char('/'));
    for (const QString& folder : Folders) {
        const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
        qsizetype n = 0;
        while (n < shared.size() && n < parts.size() && shared.at(n) == parts.at(n)) ++n;
        shared = shared.mid(0, n);
    }
    const QString joined = shared.join(QLatin1Char('/'));
    return joined.isEmpty() ? QDir::rootPath() : joined;
}

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where a bracketed or line comment or a string starting at I ends (one
// past it); I itself when none starts there.
qsizetype skipCommentOrString(const QString& T, qsizetype I)
{
    const qsizetype n = T.size();
    const QChar c = T.at(I);
    if (c == u'{') {
        const qsizetype e = T.indexOf(u'}', I + 1);
        return e < 0 ? n : e + 1;
    }
    if (c == u'(' && I + 1 < n && T.at(I + 1) == u'*') {
        const qsizetype e = T.indexOf(QStringLiteral("*)"), I + 2);
        return e < 0 ? n : e + 2;
    }
    if (c == u'/' && I + 1 < n && T.at(I + 1) == u'/') {
        qsizetype e = I;
        while (e < n && T.at(e) != u'\n' && T.at(e) != u'\r') ++e;
        return e;
    }
    if (c == u'\'') {
        qsizetype e = I + 1;
        while (e < n && T.at(e) != u'\'' && T.at(e) != u'\n' && T.at(e) != u'\r') ++e;
        return e < n && T.at(e) == u'\'' ? e + 1 : e;
    }
    return I;
}

// The folder fpc writes into, made when missing.
bool makeFolder(const QString& Folder) { return !Folder.isEmpty() && QDir().mkpath(Folder); }

QString optionValue(const IPtr<ICustomProject>& Project, const QString& Name)
{
    const IPtr<ICustomProjectOptions> options = Project->GetOptions();
    const auto values = Supports<ICustomProjectOptionValues>(IPtr<IInterface>(options.get()));
    return values ? values->GetValue(Name) : QString();
}

// A project option's folder, relative ones to the project's folder.
QString projectFolder(const QString& ProjectDir, const QString& Value)
{
    const QString v = normalizeSeparators(Value.trimmed());
    if (v.isEmpty()) return {};
    return QDir::cleanPath(QDir(ProjectDir).absoluteFilePath(v));
}

} // namespace

std::optional<FpcMessage> parseFpcMessage(const QString& Line, const QString& BaseDir)
{
    static const QRegularExpression located(
        QStringLiteral(R"(^(.+?)\((\d{1,9})(?:,(\d{1,9}))?\) (Fatal|Error|Warning|Note|Hint): (.*)$)"));
    static const QRegularExpression plain(QStringLiteral(R"(^(Fatal|Error|Warning|Note|Hint): (.*)$)"));
    const QString line = Line.trimmed();
    if (const auto m = located.match(line); m.hasMatch()) {
        FpcMessage msg;
        const QString file = m.captured(1);
        msg.fileName = QFileInfo(file).isAbsolute() || BaseDir.isEmpty() ? file : QDir(BaseDir).filePath(file);
        msg.line = m.captured(2).toInt();
        msg.column = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        msg.kind = m.captured(4);
        msg.text = m.captured(5);
        return msg;
    }
    if (const auto m = plain.match(line); m.hasMatch()) {
        FpcMessage msg;
        msg.kind = m.captured(1);
        msg.text = m.captured(2);
        return msg;
    }
    return std::nullopt;
}

QString mapDottedUnitNames(const QString& Text, bool* Changed)
{
    QString out;
    out.reserve(Text.size());
    bool changed = false;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipCommentOrString(Text, i);
        if (skipped != i) {
            out += QStringView(Text).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = Text.at(i);
        // A character or number literal, or an identifier after a dot (a
        // member), is copied as it stands.
        if (!isIdentStart(c)
            || (i > 0
                && (Text.at(i - 1) == u'.' || Text.at(i - 1) == u'#' || Text.at(i - 1) == u'&' || Text.at(i - 1) == u'$'
                    || isIdentChar(Text.at(i - 1))))) {
            out += c;
            ++i;
            continue;
        }
        // The dotted chain of identifiers starting here.
        qsizetype e = i;
        while (true) {
            while (e < n && isIdentChar(Text.at(e))) ++e;
            if (e + 1 < n && Text.at(e) == u'.' && isIdentStart(Text.at(e + 1))) ++e;
            else break;
        }
        const QStringView chain = QStringView(Text).mid(i, e - i);
        bool replaced = false;
        for (const auto& [dotted, shortName] : dottedUnits()) {
            if (chain.size() < dotted.size() || chain.left(dotted.size()).compare(dotted, Qt::CaseInsensitive) != 0)
                continue;
            if (chain.size() > dotted.size() && chain.at(dotted.size()) != u'.') continue;
            out += shortName;
            out += chain.mid(dotted.size());
            replaced = changed = true;
            break;
        }
        if (!replaced) out += chain;
        i = e;
    }
    if (Changed) *Changed = changed;
    return out;
}

QString fpcProgram()
{
    const QString set = qEnvironmentVariable("KX_FPC");
    if (!set.isEmpty()) return set;
    return QStandardPaths::findExecutable(QStringLiteral("fpc"));
}

bool TFpcCompiler::Compile(const IPtr<IInterface>& project, int compileMode)
{
    TCompiler::Compile(project, compileMode);
    lastCommandLine_.clear();
    const auto custom = Supports<ICustomProject>(project);
    if (!custom) return false;
    TMessageView& view = MessageView();
    const QString projectFile = normalizeSeparators(custom->GetFileName());
    const QString projectDir = QFileInfo(projectFile).absolutePath();
    const auto* base = dynamic_cast<TBaseOrnithProject*>(Supports<IOTAProject>(project).get());
    QString mainSource = base ? base->MainSource() : QString();
    if (mainSource.isEmpty())
        mainSource = QDir(projectDir).filePath(QFileInfo(projectFile).completeBaseName() + QStringLiteral(".opr"));
    view.AddTitleMessage(QStringLiteral("%1 %2 for %3")
                             .arg(compileMode == 1 ? QStringLiteral("Building") : QStringLiteral("Compiling"),
                                  QFileInfo(projectFile).fileName(), Platform()));
    const QString fpc = fpcProgram();
    if (fpc.isEmpty()) {
        view.AddToolMessage(projectFile, QStringLiteral("Free Pascal (fpc) is not installed"), QStringLiteral("Fatal"),
                            0, 0);
        return false;
    }
    if (!QFileInfo(mainSource).isFile()) {
        view.AddToolMessage(mainSource, QStringLiteral("The project's main source cannot be read"),
                            QStringLiteral("Fatal"), 0, 0);
        return false;
    }

    // Where the program and the units go.
    const IPtr<ICustomProjectOptions> options = custom->GetOptions();
    QString target = options ? normalizeSeparators(options->GetTargetName()) : QString();
    if (target.isEmpty()) target = QDir(projectDir).filePath(QFileInfo(projectFile).completeBaseName());
    target = QDir::cleanPath(QDir(projectDir).absoluteFilePath(target));
    const QString exeDir = QFileInfo(target).absolutePath();
    QString unitDir = projectFolder(projectDir, optionValue(custom, QStringLiteral("PQC_DcuOutput")));
    if (unitDir.isEmpty()) unitDir = exeDir;
    const QString mappedDir = QDir(unitDir).filePath(QStringLiteral("fpc-mapped"));
    if (!makeFolder(exeDir) || !makeFolder(unitDir)) {
        view.AddToolMessage(target, QStringLiteral("Cannot make the output folder"), QStringLiteral("Fatal"), 0, 0);
        return false;
    }

    // When a source names units by dotted names fpc does not know, every
    // source is compiled from a copy, the names mapped.  The copies keep
    // the folders of the originals below the folder the originals share,
    // so that one copy folder stands for that one folder: fpc, working in
    // the copy folder, names each copy in the debug information relative
    // to it ("sub/Unit2.pas"), and a debugger shows the original of every
    // copy by that one substitution.  fpc's messages about a copy name the
    // original.
    QStringList sources{QFileInfo(mainSource).absoluteFilePath()};
    for (const QString& f : custom->GetProjectFileList()) {
        const QString file = QFileInfo(normalizeSeparators(f)).absoluteFilePath();
        const QString ext = QFileInfo(file).suffix().toLower();
        if ((ext == QLatin1String("pas") || ext == QLatin1String("inc")) && !sources.contains(file)) sources << file;
    }
    QStringList folders;
    QList<QPair<QString, QByteArray>> texts; // source, text as fpc reads it
    bool anyMapped = false;
    for (const QString& source : sources) {
        const QString folder = QFileInfo(source).absolutePath();
        if (!folders.contains(folder)) folders << folder;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = in.readAll();
        bool changed = false;
        const QString mapped = mapDottedUnitNames(QString::fromUtf8(bytes), &changed);
        anyMapped = anyMapped || changed;
        texts.append({source, changed ? mapped.toUtf8() : bytes});
    }
    const QString sharedFolder = commonFolder(folders);
    QHash<QString, QString> originals; // copy -> original
    QStringList copyFolders;           // where fpc finds the copies, before the originals
    QString compiled = sources.first();
    if (anyMapped) {
        // Copies of an earlier compile (a unit since moved or removed)
        // would be found before the originals.
        QDir(mappedDir).removeRecursively();
        for (const auto& [source, bytes] : texts) {
            const QString copy = QDir::cleanPath(QDir(mappedDir).filePath(QDir(sharedFolder).relativeFilePath(source)));
            const QString copyFolder = QFileInfo(copy).absolutePath();
            QString error;
            if (!makeFolder(copyFolder) || !writeFileAtomically(copy, bytes, std::nullopt, &error)) {
                view.AddToolMessage(copy, QStringLiteral("Cannot write the mapped copy: %1").arg(error),
                                    QStringLiteral("Fatal"), 0, 0);
                return false;
            }
            originals.insert(copy, source);
            if (!copyFolders.contains(copyFolder)) copyFolders << copyFolder;
            if (source == sources.first()) compiled = copy;
        }
    }

    // The program's debug information names the copies relative to the
    // copy folder (fpc's working folder); a debugger shows the originals
    // instead, the person's files where their breakpoints are.
    QList<QPair<QString, QString>> copies;
    if (anyMapped) copies.append({QDir::cleanPath(mappedDir), sharedFolder});
    setSourceCopies(target, copies);

    QStringList args{QStringLiteral("-Mdelphi"),   QStringLiteral("-g"),           QStringLiteral("-gw"),
                     QStringLiteral("-vewb"),      QStringLiteral("-FE") + exeDir, QStringLiteral("-FU") + unitDir,
                     QStringLiteral("-o") + target};
    if (compileMode == 1) args << QStringLiteral("-B");
    for (const QString& dir : copyFolders) args << QStringLiteral("-Fu") + dir << QStringLiteral("-Fi") + dir;
    for (const QString& f : optionValue(custom, QStringLiteral("UnitDir")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const QString dir = projectFolder(projectDir, f); !dir.isEmpty() && !folders.contains(dir)) folders << dir;
    for (const QString& dir : folders) args << QStringLiteral("-Fu") + dir << QStringLiteral("-Fi") + dir;
    for (const QString& d : optionValue(custom, QStringLiteral("Defines")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!d.trimmed().isEmpty()) args << QStringLiteral("-d") + d.trimmed();
    args << compiled;
    lastCommandLine_ = QStringList{fpc} + args;
    if (ShowToolCommandLines()) view.AddTitleMessage(lastCommandLine_.join(QLatin1Char(' ')));

    QProcess p;
    p.setWorkingDirectory(anyMapped ? mappedDir : projectDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(fpc, args);
    if (!p.waitForStarted()) {
        view.AddToolMessage(projectFile, QStringLiteral("Cannot start %1: %2").arg(fpc, p.errorString()),
                            QStringLiteral("Fatal"), 0, 0);
        return false;
    }
    p.waitForFinished(-1);
    int errors = 0;
    const QString workingDir = anyMapped ? mappedDir : projectDir;
    for (const QString& line : QString::fromLocal8Bit(p.readAll()).split(QLatin1Char('\n'))) {
        std::optional<FpcMessage> m = parseFpcMessage(line, workingDir);
        if (!m) continue;
        // fpc's closing lines repeat that it failed; the message view has
        // the causes already.
        if (m->fileName.isEmpty()
            && (m->text == QLatin1String("Compilation aborted")
                || m->text.contains(QLatin1String("returned an error exitcode"))))
            continue;
        if (const auto it = originals.constFind(QDir::cleanPath(m->fileName)); it != originals.constEnd())
            m->fileName = *it;
        else if (!m->fileName.isEmpty() && !QFileInfo::exists(m->fileName))
            // Some of fpc's lines name a file by its name alone.
            for (const QString& original : std::as_const(originals))
                if (QFileInfo(original).fileName() == QFileInfo(m->fileName).fileName()) m->fileName = original;
        if (m->kind == QLatin1String("Error") || m->kind == QLatin1String("Fatal")) ++errors;
        view.AddToolMessage(m->fileName, m->text, m->kind, m->line, m->column);
    }
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(target).isFile();
    if (!ok && errors == 0)
        view.AddToolMessage(
            projectFile, QStringLiteral("%1 ended with exit code %2").arg(QFileInfo(fpc).fileName()).arg(p.exitCode()),
            QStringLiteral("Fatal"), 0, 0);
    view.AddTitleMessage(ok ? QStringLiteral("Success: %1").arg(target) : QStringLiteral("Failed"));
    return ok;
}

} // namespace kx
