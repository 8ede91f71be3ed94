// TPolyxCreator: the literals of the translated script are replaced one by
// one in file order, the later offsets shifted by each change in length;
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
#include <QSaveFile>

const QByteArray SEmptyStringTableScript = QByteArrayLiteral("/* Empty string table resource file */");

namespace {

// The translation as the script spells it: the escaped literal in the
// system code page, without its L when the script's literal has one.
QByteArray scriptLiteral(const QString& translation, bool prefixed)
{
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
        if (!PolyxGetStringTable(stream, places, lcid, &problem) || !problem.isEmpty()) {
            FLastError = problem.isEmpty() ? QStringLiteral("Cannot read the string tables of \"%1\"").arg(xlatName)
                                           : QStringLiteral("%1: %2").arg(xlatName, problem);
            return false;
        }
        stream.close();
        if (places.Count() == 0) {
            text = SEmptyStringTableScript;
        } else {
            const auto items = notes->GetItems();
            for (int i = 0; i < items->GetCount() && places.Count() > 0; ++i) {
                const auto item = items->GetI(i);
                if (item->GetStatus() == rsUnused) continue;
                const int at = places.IndexOf(item->GetID());
                if (at < 0) continue;
                const std::int32_t start = places.Start(at);
                const std::int32_t size = places.Size(at);
                if (start < 0 || size < 0 || qsizetype(start) + size > text.size())
                    throw Exception(QStringLiteral("A literal of \"%1\" lies outside the script").arg(xlatName));
                const bool prefixed = start > 0 && text[start - 1] == 'L';
                const QByteArray literal = scriptLiteral(item->GetXlatText(), prefixed);
                text.replace(start, size, literal);
                places.AdjustList(at, start, static_cast<std::int32_t>(literal.size()) - size);
                places.Delete(at);
            }
        }
        QSaveFile out(xlatName);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(xlatName, out.errorString()));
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
void initialization() { Creator = IPtr<IPolyxTranslatorCreator>(new TPolyxCreator); }
} // namespace PolyxRCCreator
