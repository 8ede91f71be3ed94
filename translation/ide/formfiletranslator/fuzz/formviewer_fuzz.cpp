// Any bytes as the viewer's temporary binary form: reading them into a
// generic form of the standard controls (unknown classes as placeholders,
// properties set by name, colours and character sets by identifier, menus
// and tab sheets placed in their parents) must end with a form or one of
// the stream's errors, never a crash, a hang or a read past the data.
#include "formfiletranslator/PolyxOFMViewer.h"

#include "rtl/Exceptions.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Fontconfig keeps its caches to the end of the process (the application
// that loads it is never freed here); that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kxfuzz::application<QApplication>();
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    for (bool original : {true, false}) {
        TPolyxDesignerForm form(!original);
        try {
            form.LoadFromFile(file, 1033, original);
            if (!form.Form() || !form.Form()->Widget()) std::abort();
            PolyxSetFormPropValue(*form.Form(), form.Form()->Name(), QStringLiteral("Caption"), QStringLiteral("x"));
        } catch (const Exception&) {
            // A damaged form: the form held before stays.
            if (!form.Form()) std::abort();
        }
        form.Release();
    }
    return 0;
}
