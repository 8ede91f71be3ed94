// What the notes-file reader takes from an XLIFF document, gathered in one
// scan without building the document (rtl/XmlScan.h): per file element its
// languages, header properties and units, per unit its texts, properties
// and alt-trans entries.  Texts are as GetTextFromNode gives them.
#pragma once

#include "translationkernel/PolyxXMLUtils.h"

#include "rtl/XmlScan.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace polyxnotesscan {

// A prop's text; a short number (times, counts, statuses: most of what
// the groups hold) is kept as its bytes instead of a string of its own.
struct Prop {
    QString Type;
    QString Text;
    char Raw[23];
    unsigned char RawSize = 0;
    // Keeps `text` (UTF-8, as the element held it).
    void Set(const std::string& text);
    // Whether Set keeps `text` as its bytes.
    static bool IsShortNumber(const std::string& text);
    QString Value() const;
};

// A prop-group: the first prop of a type gives its text.  The groups a
// notes file writes hold two properties: those are kept in place, any
// further ones beside them.
struct Group {
    bool Present = false;
    Prop& Add(const QString& type);
    QString Read(const QString& type) const;
    // Read's text as PolyxStrToFloat and StrToInt take it (and with their
    // errors), a plain number without making the text.
    double ReadFloat(const QString& type) const;
    int ReadInt(const QString& type) const;

private:
    const Prop* find(const QString& type) const;
    Prop First[2];
    unsigned char Count = 0;
    std::vector<Prop> More;
};

struct Content {
    bool Present = false;
    QString Value;
};

struct Alt {
    Content Source;
    Content Target;
    Group Props;
};

struct Unit {
    QString ID;
    QString ResName;
    Content Source;
    Content Target;
    Content Note;
    Group Props;
    // The field group itself, for the custom-property hook (recorded only
    // when the reader asks for it).
    kx::xml::Fragment PropsFragment;
    // The unit's alt-trans entries: its run's Alts from FirstAlt on.
    std::uint32_t FirstAlt = 0;
    std::uint32_t AltCount = 0;
};

// Units in document order with their alt-trans entries.
struct Run {
    std::vector<Unit> Units;
    std::vector<Alt> Alts;
};

struct File {
    QString Original;
    QString SourceLanguage;
    QString TargetLanguage;
    Group Header;
    // The units, one run for each chunk of the document read on a thread
    // of its own (one run unless the document was read in chunks), in
    // order.
    // The first is made once with room for every unit and alt-trans the
    // text names; the others grow as they are read.
    std::vector<Run> Runs;
};

// The shape of a document whose save needs no tree: one file element with
// a header of the known properties and a body of units, each holding only
// what a save rewrites (see PolyxNotesWrite.cpp).  A save keeps each
// element where it stands and adds missing ones at the end, so the order
// met is kept.
struct Layout {
    // False when the document holds anything else (then a save builds the
    // tree as before).
    bool Plain = true;
    // The file element's attributes as they stand: qualified name, value.
    std::vector<std::pair<QByteArray, QByteArray>> FileAttributes;
    // The header properties in the order met, as indices into the known
    // list ('0' + index); a body element follows the header.
    std::string HeaderProps;
    bool HasBody = false;
    struct UnitShape {
        QString ID;
        // The children a save keeps in place, in order: 's'ource, 't'arget,
        // 'n'ote and the field 'g'roup; and the group's properties
        // ('c'reated, 's'tatus).
        std::string Children;
        std::string Props;
    };
    std::vector<UnitShape> Units;
};

struct Notes {
    std::deque<File> Files;
    Layout Shape;
};

// Reads `data`; false when the document is left to the document model.
// With `fieldFragments` each unit's field group is recorded as well.
// A large document is read in chunks side by side (the result is the
// same); `chunkSize`, when above 0, is the least size of a chunk and makes
// any document be read in chunks (tests).
bool Scan(const QByteArray& data, const QString& headerGroup, const QString& fieldGroup, bool fieldFragments,
          Notes& out, qsizetype chunkSize = 0);

// Frees what a scan kept, the runs side by side.
void Release(Notes& notes);

} // namespace polyxnotesscan
