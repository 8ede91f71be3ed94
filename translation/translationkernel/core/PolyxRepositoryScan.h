// What the repository's TMX reader takes from a document in one scan
// (rtl/XmlScan.h): the header's creationtool, per tu its tuid and the texts
// of its first tuv of each language, and the languages in file order.  A
// large document is scanned in pieces side by side, one handler a piece,
// and the pieces' findings are put together in document order.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/XmlScan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace polyxrepositoryscan {

using Texts = TPolyxRepositoryRecord::Texts;

struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

class TRANSLATIONKERNEL_EXPORT TmxHandler : public kx::xml::ScanHandler {
public:
    struct Continuing {};
    TmxHandler() = default;
    // The handler of a later piece of a document cut before its tu
    // elements: it starts in the state `head` (piece 0's) ended in, with
    // no records and no languages of its own.
    TmxHandler(const TmxHandler& head, Continuing);

    bool RootIsTmx = false;
    // Author is the creationtool of the header, when this handler saw it.
    bool HeaderSeen = false;
    QString Author;
    std::vector<std::unique_ptr<Texts>> Records;
    // The languages of the handler's first unit in order, and every
    // spelling it saw with the first of each letter case.
    QStringList FirstLangs;
    std::map<QString, QString, CaseInsensitiveLess> FileLangs;
    // This piece cannot be read apart from the rest: the document is to be
    // scanned in one piece.
    bool Sequential = false;

    bool failed() const override { return Sequential; }
    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override;
    void endElement() override;
    void text(const char* s, int size) override;

private:
    enum Kind : unsigned char { None, Skip, Root, Body, Tu, Tuv, Seg, Note };
    QString langOf(const Attribute* attributes, int count);
    void noteLang(const QString& lang);

    std::vector<Kind> stack_;
    bool header_ = false;
    bool body_ = false;
    bool seg_ = false;
    bool note_ = false;
    std::string text_;
    std::vector<QString> spellings_;
    std::vector<std::pair<std::string, QString>> langs_;
};

// The handlers of a document scanned in pieces: one per piece, the later
// ones starting where piece 0's ended.  A piece started afresh replaces its
// handler and those after it; the replaced ones are kept until the end (a
// thread may still be leaving one).
class TRANSLATIONKERNEL_EXPORT TmxPieces : public kx::xml::PieceHandlers {
public:
    kx::xml::ScanHandler& piece(int index) override;
    // The first `count` handlers, in piece order; empty when one of them
    // could not read its piece apart from the rest.
    std::vector<std::unique_ptr<TmxHandler>> take(int count);

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<TmxHandler>> handlers_;
    std::vector<std::unique_ptr<TmxHandler>> retired_;
};

// What a document's pieces found, put together.
struct TmxScan {
    bool RootIsTmx = false;
    QString Author;
    // As readTMX orders them: the first unit's own, then the rest of the
    // file's (the first spelling of each), sorted.
    QStringList Langs;
    std::vector<std::unique_ptr<Texts>> Records;
};

// The handlers of a scan, in document order (one for a scan in one piece),
// or none when the document is left to the document model.  Large
// documents are cut (see PolyxRepositorySetScanPieces).
TRANSLATIONKERNEL_EXPORT std::vector<std::unique_ptr<TmxHandler>> ScanPieces(const QByteArray& data);
// The pieces' findings in document order.
TRANSLATIONKERNEL_EXPORT TmxScan MergePieces(std::vector<std::unique_ptr<TmxHandler>> pieces);

} // namespace polyxrepositoryscan
