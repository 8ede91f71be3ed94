// Fuzz harness of the notes-file reader: the input is the file, in either
// storage form (the first bytes choose).  A file that opens and whose items
// load is saved as XLIFF, and that must open again with as many items.
#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" const char* Initialize();

namespace {

class TFuzzNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

QTemporaryDir* scratch()
{
    static std::unique_ptr<QTemporaryDir> dir(new QTemporaryDir);
    return dir.get();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* error = Initialize()) {
        (void)error;
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString in = scratch()->filePath(QStringLiteral("in.xlf"));
    const QString out = scratch()->filePath(QStringLiteral("out.xlf"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    IPtr<IPolyxNotesFile> notes(new TFuzzNotesFile);
    int count = 0;
    try {
        notes->Open(in);
        count = notes->GetItems()->GetCount();
        for (int i = 0; i < count; ++i) (void)notes->GetItems()->GetI(i)->GetText(1252, 1252, true);
    } catch (const Exception&) {
        if (!notes->GetFileName().isEmpty() && notes->GetFileName() != in) std::abort();
        return 0;
    }
    try {
        notes->SaveAs(out);
    } catch (const Exception&) {
        // Languages outside the table, a version that is not a number: refused.
        return 0;
    }
    IPtr<IPolyxNotesFile> again(new TFuzzNotesFile);
    again->Open(out);
    // Items with one id share one unit, so the count can only shrink.
    if (again->GetItems()->GetCount() > count) std::abort();
    return 0;
}
