// Fuzz harness of the translation checks: the input is an original and a
// translation separated by the first line break (texts that come from notes
// files and from translators).  Every check runs with every option; questions
// answer themselves without a person.  A quoted result must stay a literal.
#include "../../core/fuzz/TranslationFuzz.h"

#include "translationkernel/PolyxGridValidate.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("KPX_HEADLESS", "1");
    tfz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    const QString orig = cut < 0 ? all : all.left(cut);
    const QString curr = cut < 0 ? QString() : all.mid(cut + 1);
    (void)NumericTypeOf(orig);
    (void)NumericTypeOf(curr);
    for (QChar q : {QChar(u'\''), QChar(u'"')}) {
        for (bool escapes : {false, true}) {
            QString quoted;
            const QString error = IsValidString(curr, q, escapes, true, quoted);
            // Bare text that was quoted (no quote and no character code in
            // it) reads back as one literal unless an escape eats the quote.
            if (error.isEmpty() && quoted != curr && !escapes) {
                QString again;
                if (!IsValidString(quoted, q, false, false, again).isEmpty()) std::abort();
            }
        }
    }
    for (int flags = 0; flags < 8; ++flags) {
        QString text = curr;
        const QChar quote = (flags & 4) ? QChar(u'\'') : QChar();
        (void)ValidateEntry(orig, text, flags & 1, flags & 2, quote, true);
    }
    (void)ValidateComment(orig, curr);
    (void)PolyxFormatSpecifierList(curr);
    return 0;
}
