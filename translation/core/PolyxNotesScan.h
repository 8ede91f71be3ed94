// What the notes-file reader takes from an XLIFF document, gathered in one
// scan without building the document (rtl/XmlScan.h): per file element its
// languages, header properties and units, per unit its texts, properties
// and alt-trans entries.  Texts are as GetTextFromNode gives them.
#pragma once

#include "translationkernel/PolyxXMLUtils.h"

#include "rtl/XmlScan.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <string>
#include <vector>

namespace polyxnotesscan {

struct Prop {
    QString Type;
    QString Text;
};

// A prop-group: the first prop of a type gives its text.
struct Group {
    bool Present = false;
    std::vector<Prop> Props;
    QString Read(const QString& type) const;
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
    // The field group itself, for the custom-property hook.
    kx::xml::Fragment PropsFragment;
    std::vector<Alt> Alts;
};

struct File {
    QString Original;
    QString SourceLanguage;
    QString TargetLanguage;
    Group Header;
    std::deque<Unit> Units;
};

struct Notes {
    std::deque<File> Files;
};

// Reads `data`; false when the document is left to the document model.
bool Scan(const QByteArray& data, const QString& headerGroup, const QString& fieldGroup, Notes& out);

} // namespace polyxnotesscan
