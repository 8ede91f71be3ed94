// TPolyxCreator: the literals of the translated script are replaced by the
// translations of their items, everything between them copied as it was;
// the script is written through a temporary file and a rename and gets its
// old modification time back.
#include "resscripttranslator/PolyxRCCreator.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCNotes.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <deque>
#include <vector>

// Writes translations into an existing resource script, in place. The overload taking a notes name
// opens the notes and hands them to the other, which locates the literals, pairs them with note
// items by id and splices the new text in. Both report failure by returning false with the reason
// in FLastError, and let no standard exception out. The object is published through the global
// Creator by initialization.
const QByteArray SEmptyStringTableScript = QByteArrayLiteral("/* Empty string table resource file */");

namespace {

// The translation as the script spells it: the escaped literal in the
// system code page, without its L when the script's literal has one.
QByteArray scriptLiteral(const QString& translation, bool prefixed)
{
    // If the escaped text is L"Ja" and the script already has an L before the replaced place,
    // keeping both would give LL"Ja".
    QByteArray bytes = WideStringToStringCP(0, WideStringToEscapedText(translation));
    if (prefixed && bytes.startsWith('L')) bytes.remove(0, 1);
    return bytes;
}

} // namespace

TPolyxCreator::~TPolyxCreator() = default;

bool TPolyxCreator::Execute(const QString& notesName, const QString& xlatName, std::uint32_t lcid, void* data)
{
    try {
        IPtr<IPolyxNotesFile> notes(new TPolyxRCNotesFile);
        notes->Open(notesName);
        return Execute(notes, xlatName, lcid, data);
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        FLastError = ex ? ex->Message() : QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool TPolyxCreator::Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatName, std::uint32_t lcid, void*)
{
    FLastError.clear();
    try {
        // Must be read before the save, since the commit replaces the file and its date with it.
        const QDateTime modified = QFileInfo(xlatName).lastModified();
        QFile in(xlatName);
        if (!in.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(xlatName, in.errorString()));
        QByteArray text = in.readAll();
        in.close();
        TPolyxStringIntPairList places;
        QString problem;
        QBuffer stream(&text);
        stream.open(QIODevice::ReadOnly);
        // A reported problem counts as failure even when the call returns true. Nothing has been
        // written yet, so the script stays as it was.
        if (!PolyxGetStringTable(stream, places, lcid, &problem) || !problem.isEmpty()) {
            FLastError = problem.isEmpty() ? QStringLiteral("Cannot read the string tables of \"%1\"").arg(xlatName)
                                           : QStringLiteral("%1: %2").arg(xlatName, problem);
            return false;
        }
        // The buffer reads directly from text, so it is closed before text is replaced below.
        stream.close();
        if (places.Count() == 0) {
            text = SEmptyStringTableScript;
        } else {
            // Each item that is not unused takes the first literal with its
            // id that no earlier item took; the script is then spelled once,
            // every later literal moved by what the earlier ones changed.
            QHash<QString, std::deque<int>> byId;
            for (int i = 0; i < places.Count(); ++i) {
                const std::int32_t start = places.Start(i);
                const std::int32_t size = places.Size(i);
                // The splice needs places in ascending order without overlap: after a literal at
                // 10 of size 5, the next may start at 15 but not at 14, or the slice between them
                // would have a negative length. The sum is widened first so that it cannot
                // overflow 32 bits.
                if (start < 0 || size < 0 || qsizetype(start) + size > text.size()
                    || (i > 0 && start < places.Start(i - 1) + places.Size(i - 1)))
                    throw Exception(QStringLiteral("A literal of \"%1\" lies outside the script").arg(xlatName));
                // Indexes queue up in script order, so items sharing an id are served first come,
                // first served.
                byId[places.Strings(i)].push_back(i);
            }
            std::vector<QString> translations(static_cast<std::size_t>(places.Count()));
            std::vector<bool> taken(static_cast<std::size_t>(places.Count()), false);
            const auto items = notes->GetItems();
            for (int i = 0; i < items->GetCount(); ++i) {
                const auto item = items->GetI(i);
                if (item->GetStatus() == rsUnused) continue;
                const auto found = byId.find(item->GetID());
                // An item whose id is not in the script, or whose literals are all taken, is
                // skipped without an error.
                if (found == byId.end() || found->empty()) continue;
                const auto at = static_cast<std::size_t>(found->front());
                found->pop_front();
                translations[at] = item->GetXlatText();
                taken[at] = true;
            }
            QByteArray written;
            written.reserve(text.size() + text.size() / 4);
            qsizetype from = 0;
            for (int i = 0; i < places.Count(); ++i) {
                // A literal no item took leaves from where it is, so its old text is copied along
                // with the next slice.
                if (!taken[static_cast<std::size_t>(i)]) continue;
                const qsizetype start = places.Start(i);
                // Offsets always refer to the original text. With a literal at 10 of size 4, bytes
                // 0 to 9 are copied and from becomes 14; a next literal at 20 then copies 14 to
                // 19, however long the translation was.
                written += QByteArrayView(text).sliced(from, start - from);
                written +=
                    scriptLiteral(translations[static_cast<std::size_t>(i)], start > 0 && text[start - 1] == 'L');
                from = start + places.Size(i);
            }
            written += QByteArrayView(text).sliced(from);
            text = written;
        }
        QSaveFile out(xlatName);
        // A short write counts as failure too. Without a successful commit the previous script
        // stays in place.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(xlatName, out.errorString()));
        // The script is already saved here, so failing to restore the date does not change the
        // result.
        if (modified.isValid()) {
            QFile touched(xlatName);
            if (touched.open(QIODevice::ReadOnly)) touched.setFileTime(modified, QFileDevice::FileModificationTime);
        }
        return true;
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        FLastError = ex ? ex->Message() : QString::fromLocal8Bit(e.what());
        return false;
    }
}

namespace PolyxRCCreator {
// Replaces whatever Creator held; PolyxRCCommon::finalization releases it.
void initialization() { Creator = IPtr<IPolyxTranslatorCreator>(new TPolyxCreator); }
} // namespace PolyxRCCreator
