// Fuzz harness of the translation project readers: the input is the file,
// read by each of the six readers (old ini form, older XML project, MSBuild
// project, both kinds of group; a group's members are the same input under
// the other names).  A translation project that reads is saved (when its
// language folders stay below the scratch folder) and must read again with
// as many languages and files.
#include "TranslationFuzz.h"

#include "translationkernel/PolyxProjectFile.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

template <class F>
void tryRead(F read)
{
    try {
        read();
    } catch (const Exception&) {
        // Bad input is refused with a message.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir dir(tfz::scratch()->path());
    for (const char* name : {"in.qdk", "in.xml", "in.kpxproj", "in.oproj", "in.kpxgroup", "in.groupproj"})
        tfz::writeInput(QString::fromLatin1(name), data, size);
    TPolyxBaseProjectFileList list;
    tryRead([&] { list.LoadFromQDKFile(dir.filePath(QStringLiteral("in.qdk"))); });
    tryRead([&] { list.LoadFromMSBuildProjectFile(dir.filePath(QStringLiteral("in.oproj"))); });
    tryRead([&] { list.LoadFromProjectGroup(dir.filePath(QStringLiteral("in.kpxgroup"))); });
    tryRead([&] { list.LoadFromMSBProjectGroup(dir.filePath(QStringLiteral("in.groupproj"))); });
    try {
        list.LoadFromProjectFile(dir.filePath(QStringLiteral("in.xml")));
    } catch (const Exception&) {
        return 0;
    }
    if (list.GetCount() != 1 || list.GetProject(0)->ReadOnly()) return 0;
    TPolyxBaseProjectFile* p = list.GetProject(0);
    const QString outDir = dir.filePath(QStringLiteral("out"));
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    for (int i = 0; i < p->LangCount(); ++i) {
        QString local;
        if (!kx::safeRelativePath(outDir, p->GetLang(i)->XlatPath(), &local)) return 0;
    }
    const int langs = p->LangCount();
    const int files = p->SourceFiles().Count();
    const QString out = dir.filePath(QStringLiteral("out/out.xml"));
    try {
        list.SaveAs(out);
    } catch (const Exception&) {
        // A language folder that names a file, for one.
        return 0;
    }
    TPolyxBaseProjectFileList again;
    again.LoadFromProjectFile(out);
    if (again.GetCount() != 1 || again.GetProject(0)->LangCount() != langs
        || again.GetProject(0)->SourceFiles().Count() != files)
        std::abort();
    return 0;
}
