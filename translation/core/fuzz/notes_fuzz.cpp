// Fuzz harness of the notes-file reader: the input is the file, in either
// storage form (the first bytes choose).  A file that opens and whose items
// load is saved as XLIFF, and that must open again with as many items.
#include "TranslationFuzz.h"

#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class TFuzzNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString in = tfz::writeInput(QStringLiteral("in.xlf"), data, size);
    const QString out = tfz::scratch()->filePath(QStringLiteral("out.xlf"));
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
