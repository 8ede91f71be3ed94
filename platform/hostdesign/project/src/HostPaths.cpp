// The host's path and macro functions on Windows-form project data.
#include "hostdesign/HostPaths.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <QRegularExpression>
#include <QStringList>

// Normalizes path text without touching the file system, and replaces $(NAME) macros with values
// from a project. Both separators are accepted on every platform, because project data holds
// Windows-form paths. ExpandMacros fills in the project's own names first and then hands the
// result to ExpandRootMacro, which also runs when no project is given.
QString CanonicalizePath(const QString& Path)
{
    if (Path.isEmpty()) return Path;
    // A single backslash decides for the whole result: "a/b\c" becomes "a\b\c". A path with no
    // separator counts as backslash form.
    const QChar delim =
        Path.contains(QLatin1Char('\\')) || !Path.contains(QLatin1Char('/')) ? QLatin1Char('\\') : QLatin1Char('/');
    const bool leading = IsPathDelimiter(Path, 0);
    const bool unc = leading && IsPathDelimiter(Path, 1);
    const bool trailing = IsPathDelimiter(Path, int(Path.size()) - 1);
    QStringList out;
    const QStringList parts =
        QString(Path).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String(".")) continue;
        // A ".." removes the folder before it, but not a drive or another "..": "C:\a\..\b" gives
        // "C:\b", while "..\..\x" stays as it is.
        if (p == QLatin1String("..") && !out.isEmpty() && out.last() != QLatin1String("..")
            && !(out.size() == 1 && out.first().endsWith(QLatin1Char(':')))) {
            out.removeLast();
            continue;
        }
        if (p == QLatin1String("..") && (leading || (out.size() == 1 && out.first().endsWith(QLatin1Char(':')))))
            continue; // nothing lies above the root
        out.append(p);
    }
    QString r = out.join(delim);
    if (unc) r = QString(delim) + delim + r;
    else if (leading) r.prepend(delim);
    // The check for an empty result keeps "a\..\" from turning into the root "\".
    if (trailing && !r.isEmpty() && !IsPathDelimiter(r, int(r.size()) - 1)) r += delim;
    if (r.isEmpty() && leading) r = QString(delim);
    return r;
}

bool IsAbsolutePath(const QString& Path)
{
    // A drive letter and colon are enough, so "C:x" counts as absolute too.
    if (Path.size() >= 2 && Path[0].isLetter() && Path[1] == QLatin1Char(':')) return true;
    return IsPathDelimiter(Path, 0);
}

QString TIDEMacros::ExpandMacros(const QString& Text, const IPtr<IInterface>& Project)
{
    QString text = Text;
    if (const auto p = Supports<IOTAProject>(Project)) {
        const QString module = ExtractModuleName(p->GetFileName());
        const QString values[][2] = {
            {QStringLiteral("PROJECTNAME"), module},
            {QStringLiteral("MSBUILDPROJECTNAME"), module},
            {QStringLiteral("PLATFORM"), p->GetCurrentPlatform()},
            {QStringLiteral("CONFIG"), p->GetCurrentConfiguration()},
            {QStringLiteral("MSBUILDPROJECTDIRECTORY"), ExtractFileDir(kx::normalizeSeparators(p->GetFileName()))},
        };
        static const QRegularExpression macro(QStringLiteral("\\$\\(([A-Za-z_][A-Za-z0-9_]*)\\)"));
        QString out;
        qsizetype last = 0;
        for (auto it = macro.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1).toUpper();
            // The output is built from the original text, so a "$(" inside an inserted value is
            // not expanded by this loop.
            out += text.mid(last, m.capturedStart() - last);
            bool found = false;
            for (const auto& v : values)
                if (v[0] == name) {
                    out += v[1];
                    found = true;
                    break;
                }
            // Unknown macros are kept as written, leaving them for ExpandRootMacro. With the
            // configuration Release, "$(config)\$(Foo)" becomes "Release\$(Foo)".
            if (!found) out += m.captured(0);
            last = m.capturedEnd();
        }
        text = out + text.mid(last);
    }
    return ExpandRootMacro(text);
}
