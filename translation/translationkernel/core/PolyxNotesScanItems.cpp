// The notes-file base's items made from a scanned XLIFF file: in order,
// through the notes class's own CreateNotesItem, and for a large file of
// the base's own items filled side by side.
#include "translationkernel/PolyxNotes.h"

#include "PolyxNotesFileDetail.h"
#include "PolyxNotesScan.h"

#include "rtl/Exceptions.h"

#include <QtConcurrent/QtConcurrentMap>

#include <exception>
#include <iterator>
#include <typeinfo>
#include <vector>

using namespace polyxnotesfile_detail;

namespace {

// From this many items on, items of the base's own kind are filled side by
// side, in blocks of kItemBlock (with chunks of a size set for tests, from
// one item on in blocks of three).
constexpr std::size_t kItemsSideBySide = 4096;
constexpr std::size_t kItemBlock = 1024;

} // namespace

void TPolyxCustomNotesFile::LoadScannedNotes(const polyxnotesscan::Notes& notes)
{
    // The custom-property hook gets each field group as nodes of a document
    // of its own, until the base's hook is reached: nothing reads them then.
    const Document scratch = CreateNewDocument();
    FCustomPropsUnread = false;
    // The sources given to alt-trans elements go into the document as well,
    // now or when it is built.
    try {
        MakeScannedItems(notes, scratch);
    } catch (...) {
        if (FSource.isNull()) ApplyAltSources();
        throw;
    }
    if (FSource.isNull()) ApplyAltSources();
}

void TPolyxCustomNotesFile::MakeScannedItems(const polyxnotesscan::Notes& notes, const Document& scratch)
{
    const std::uint32_t origLCID = FStats->GetOrigLCID(), xlatLCID = FStats->GetXlatLCID();
    FLoadCodePages = {true, origLCID, xlatLCID, codePageOf(origLCID), codePageOf(xlatLCID)};
    struct Unset {
        TCodePages& c;
        ~Unset() { c.Set = false; }
    } unset{FLoadCodePages};
    const bool small = NotesChunkSize.load() > 0;
    const std::size_t sideBySide = small ? 1 : kItemsSideBySide;
    int fileNo = -1;
    for (const polyxnotesscan::File& file : notes.Files) {
        ++fileNo;
        std::size_t left = 0;
        for (const polyxnotesscan::Run& run : file.Runs) left += run.Units.size();
        int unitNo = -1;
        for (std::size_t r = 0; r < file.Runs.size(); ++r) {
            const polyxnotesscan::Run& run = file.Runs[r];
            for (std::size_t at = 0; at < run.Units.size(); ++at, --left) {
                // One at a time while the custom-property hook may be called.
                if (FCustomPropsUnread && left >= sideBySide) {
                    MakeItemsSideBySide(file, r, at, fileNo, unitNo + 1, small ? 3 : kItemBlock);
                    r = file.Runs.size();
                    break;
                }
                IPtr<IPolyxNotesItem> item = CreateNotesItem();
                FItems->Add(IPtr<IInterface>(item));
                FillScannedItem(item, run, run.Units[at], fileNo, ++unitNo, &scratch, FAltSources);
            }
        }
    }
}

void TPolyxCustomNotesFile::FillScannedItem(const IPtr<IPolyxNotesItem>& item, const polyxnotesscan::Run& run,
                                            const polyxnotesscan::Unit& unit, int fileNo, int unitNo,
                                            const Document* scratch, std::vector<TAltSource>& altSources)
{
    item->SetID(unit.ID);
    item->SetResName(unit.ResName.isEmpty() ? item->GetID() : unit.ResName);
    if (!unit.Source.Present) throw Exception(SSourceTagError);
    item->SetOrigText(unit.Source.Value);
    item->SetXlatText(unit.Target.Present ? unit.Target.Value : item->GetOrigText());
    if (unit.Note.Present) item->SetComment(unit.Note.Value);
    if (unit.Props.Present) {
        item->SetCreated(unit.Props.ReadFloat(QStringLiteral("Created")));
        item->SetStatus(StatusFromOrdinal(unit.Props.ReadInt(QStringLiteral("Status"))));
        if (scratch && !FCustomPropsUnread) ReadCustomProp(unit.PropsFragment.build(*scratch), item);
    }
    // alt-trans from the last to the first: the first ends as entry 0.
    for (std::uint32_t k = unit.AltCount; k-- > 0;) {
        const polyxnotesscan::Alt* alt = &run.Alts[unit.FirstAlt + k];
        // Without a source of its own an entry keeps the text before it.
        QString source = alt->Source.Value;
        if (!alt->Source.Present) {
            const int altNo = static_cast<int>(k);
            altSources.push_back({fileNo, unitNo, altNo, item->GetPrevOrigText(0)});
            source = LineBreaksToCRLF(item->GetPrevOrigText(0));
        }
        const bool onlyEmpty =
            item->GetPrevCount() == 1 && item->GetPrevOrigText(0).isEmpty() && item->GetPrevXlatText(0).isEmpty();
        if (!onlyEmpty) item->MoveCurrentToHistory(QString());
        item->SetPrevOrigText(0, source);
        if (alt->Target.Present) item->SetPrevXlatText(0, alt->Target.Value);
        if (alt->Props.Present) {
            item->SetPrevTagName(0, alt->Props.Read(QStringLiteral("TagName")));
            const QString modified = alt->Props.Read(QStringLiteral("Modified"));
            if (!modified.isEmpty()) item->SetPrevModified(0, alt->Props.ReadFloat(QStringLiteral("Modified")));
        }
    }
}

void TPolyxCustomNotesFile::MakeItemsSideBySide(const polyxnotesscan::File& file, std::size_t run, std::size_t at,
                                                int fileNo, int unitNo, std::size_t block)
{
    // The items are made here, in order, by CreateNotesItem and added; when
    // they are all the base's own items (nothing but their own fields
    // changes as they are filled) they are filled side by side, otherwise
    // one at a time.  A failure leaves the items before it and the failing
    // one as far as it got, as one at a time would.  (Filling while the
    // next are made gains nothing: making them is the longer part.)
    struct Ref {
        const polyxnotesscan::Run* run;
        const polyxnotesscan::Unit* unit;
    };
    std::vector<Ref> units;
    for (std::size_t r = run; r < file.Runs.size(); ++r)
        for (std::size_t u = r == run ? at : 0; u < file.Runs[r].Units.size(); ++u)
            units.push_back({&file.Runs[r], &file.Runs[r].Units[u]});
    std::size_t count = units.size();
    const int before = FItems->GetCount();
    std::vector<IPtr<IPolyxNotesItem>> items(count);
    bool own = true;
    std::exception_ptr makeError;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            items[i] = CreateNotesItem();
        } catch (...) {
            // The items made so far are filled first.
            makeError = std::current_exception();
            count = i;
            break;
        }
        FItems->Add(IPtr<IInterface>(items[i]));
        const IPolyxNotesItem* made = items[i].get();
        own = own && made && typeid(*made) == typeid(TPolyxNotesItem);
    }
    struct Block {
        std::size_t begin = 0, end = 0;
        std::vector<TAltSource> altSources;
        // The unit that failed (end when none) and how.
        std::size_t failed = 0;
        std::exception_ptr error;
    };
    const std::size_t blockSize = own ? block : std::max<std::size_t>(count, 1);
    std::vector<Block> blocks((count + blockSize - 1) / blockSize);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].begin = b * blockSize;
        blocks[b].end = blocks[b].failed = std::min(count, (b + 1) * blockSize);
    }
    auto fill = [&](Block& block) {
        for (std::size_t i = block.begin; i < block.end; ++i) {
            try {
                FillScannedItem(items[i], *units[i].run, *units[i].unit, fileNo, unitNo + static_cast<int>(i), nullptr,
                                block.altSources);
            } catch (...) {
                block.failed = i;
                block.error = std::current_exception();
                return;
            }
        }
    };
    if (blocks.size() > 1) QtConcurrent::blockingMap(blocks, fill);
    else if (!blocks.empty()) fill(blocks.front());
    for (Block& block : blocks) {
        FAltSources.insert(FAltSources.end(), std::make_move_iterator(block.altSources.begin()),
                           std::make_move_iterator(block.altSources.end()));
        if (!block.error) continue;
        FItems->SetCount(before + static_cast<int>(block.failed) + 1);
        std::rethrow_exception(block.error);
    }
    if (makeError) std::rethrow_exception(makeError);
}
