// Any bytes as a resource script: both string-table readers, the loader of
// embedded notes and the writer of translated scripts must end without a
// crash, a hang or unbounded memory, and the positions the reader gives
// must lie inside the script.
#include "resscripttranslator/PolyxRCCreator.h"
#include "resscripttranslator/PolyxRCNotes.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include "../../../translationkernel/core/fuzz/TranslationFuzz.h"

#include "rtl/Exceptions.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (tfz::initialize(), true);
    (void)started;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte picks the language (its code page: Western, Japanese).
    const std::uint32_t lcid = size > 0 && (data[0] & 1) ? 0x411 : 0x409;
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        TPolyxStringPairList pairs;
        QString problem;
        PolyxGetStringTable(in, pairs, lcid, &problem);
    }
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        TPolyxStringIntPairList places;
        PolyxGetStringTable(in, places, lcid);
        for (int i = 0; i < places.Count(); ++i)
            if (places.Start(i) < 0 || places.Size(i) < 2
                || std::size_t(places.Start(i)) + std::size_t(places.Size(i)) > size)
                std::abort();
    }
    try {
        const QString path = tfz::writeInput(QStringLiteral("script.rc"), data, size);
        IPtr<IPolyxNotesFile> notes(new TPolyxRCNotesFile);
        notes->Open(path);
        notes->GetItems();
    } catch (const Exception&) {
        // A script that is not notes is refused with an error.
    }
    {
        // The translations of a few ids written into the script (a repeated
        // id, texts longer and shorter than most literals, escapes).
        static const IPtr<IPolyxNotesFile> notes = [] {
            IPtr<IPolyxNotesFile> n(new TPolyxRCNotesFile);
            const char* rows[][2] = {
                {"1", "\"\""}, {"2", "\"a \\\"long\\\" text \u00e9\""}, {"1", "\"x\""}, {"A", "\"\\n\""}};
            for (const auto& r : rows) {
                const auto item = n->CreateNotesItem();
                item->SetID(QString::fromLatin1(r[0]));
                item->SetXlatText(QString::fromUtf8(r[1]));
                n->GetItems()->Add(IPtr<IInterface>(item));
            }
            return n;
        }();
        const QString path = tfz::writeInput(QStringLiteral("translated.rc"), data, size);
        TPolyxCreator creator;
        creator.Execute(notes, path, lcid, nullptr);
    }
    return 0;
}
