// The host's to-do updaters of source files (SourceToDoUpdaters.h).
#include "ornithhostcore/SourceToDoUpdaters.h"

#include "ornithhostcore/Scanner.h"

#include "hostdesign/DocumentModules.h"

#include <QFileInfo>

TSourceToDoUpdater::TSourceToDoUpdater(const QString& FileName, TSourceLanguage Language)
    : TToDoCodeUpdater(FileName), FLanguage(Language)
{}

// Start and End count from 1 and the updater's offsets from 0, so 5 and 9 become 4 and 8.
void TToDoCodeUpdater::DeleteText(int Start, int End, int Section)
{
    DeleteBySection(Section, Start - 1, End - 1);
    CommitUpdates(0);
}

// Both edits are queued at the same start and written by one commit, so the source is not left
// with the old text gone and the new one absent.
void TToDoCodeUpdater::UpdateText(int Start, int End, const QString& Text, int Section)
{
    DeleteBySection(Section, Start - 1, End - 1);
    AddBySection(Section, Start - 1, Text, 2);
    CommitUpdates(0);
}

void TToDoCodeUpdater::AddText(int Position, const QString& Text, int Section)
{
    AddBySection(Section, Position - 1, Text, 2);
    CommitUpdates(0);
}

// Picks comment marks that the text does not close itself, since a closing mark inside it would
// end the comment early and turn the rest into code.
void TSourceToDoUpdater::MakeComment(QString& Text)
{
    const bool oneLine = !Text.contains(u'\n') && !Text.contains(u'\r');
    if (FLanguage == TSourceLanguage::Pascal) {
        // Braces come first. "close }" becomes "(*close }*)", and a single line that holds both
        // closers gets "//". Text of several lines has no form left, so each "}" in it is changed
        // to ")".
        if (!Text.contains(u'}')) Text = u'{' + Text + u'}';
        else if (!Text.contains(QStringLiteral("*)")) && !Text.endsWith(u'*'))
            Text = QStringLiteral("(*") + Text + QStringLiteral("*)");
        else if (oneLine) Text = QStringLiteral("//") + Text;
        else Text = u'{' + QString(Text).replace(u'}', u')') + u'}';
        return;
    }
    if (!Text.contains(QStringLiteral("*/")) && !Text.endsWith(u'*'))
        Text = QStringLiteral("/*") + Text + QStringLiteral("*/");
    else if (oneLine) Text = QStringLiteral("//") + Text;
    else
        Text = QStringLiteral("/*") + QString(Text).replace(QStringLiteral("*/"), QStringLiteral("* /"))
               + QStringLiteral("*/");
}

// The section number is ignored: the whole source is parsed.
void TToDoCodeUpdater::ParseItems(const TParseCommentProc& Callback, int) { ParseText(SourceBytes(), Callback); }

void TSourceToDoUpdater::ParseText(const QByteArray& Source, const TParseCommentProc& Callback)
{
    WalkSourceComments(Source, FLanguage, Callback);
}

// Goes by the last suffix in lower case, so "Main.PAS" is Pascal. Language may be null when only
// the answer matters, and it is left untouched when the result is false.
bool TSourceToDoUpdater::LanguageOf(const QString& FileName, TSourceLanguage* Language)
{
    static const QStringList pascal = {QStringLiteral("pas"), QStringLiteral("pp"),  QStringLiteral("p"),
                                       QStringLiteral("inc"), QStringLiteral("opr"), QStringLiteral("opk")};
    static const QStringList c = {QStringLiteral("c"),   QStringLiteral("h"),  QStringLiteral("cpp"),
                                  QStringLiteral("hpp"), QStringLiteral("cc"), QStringLiteral("cxx"),
                                  QStringLiteral("hh"),  QStringLiteral("hxx")};
    const QString ext = QFileInfo(FileName).suffix().toLower();
    TSourceLanguage l;
    if (pascal.contains(ext)) l = TSourceLanguage::Pascal;
    else if (c.contains(ext)) l = TSourceLanguage::C;
    else return false;
    if (Language) *Language = l;
    return true;
}

namespace {

// The walkers return comments and then an end token, skipping code, string literals and Pascal
// directives, so the first token that is not a comment ends the loop.
template <class Walker>
void stuWalk(const QByteArray& Source, const IToDoUpdater::TParseCommentProc& Callback)
{
    Walker w;
    w.StartScannerString(Source);
    for (w.NextToken(); w.TokenKind() == Walker::tkComment; w.NextToken()) Callback(w.GetTokenIdent(), w.GetTokenPos());
}

} // namespace

void WalkSourceComments(const QByteArray& Source, TSourceLanguage Language,
                        const IToDoUpdater::TParseCommentProc& Callback)
{
    if (Language == TSourceLanguage::Pascal) stuWalk<TPascalCommentWalker>(Source, Callback);
    else stuWalk<TCCommentWalker>(Source, Callback);
}

namespace kx {

// Made on the first call and shared after that. Both functions ask LanguageOf, so a file is
// accepted exactly when an updater can be made for it.
const TToDoFileHandlerClass& sourceToDoFileHandler()
{
    static const TToDoFileHandlerClass handler{
        [](const QString& FileName) { return TSourceToDoUpdater::LanguageOf(FileName); },
        [](const QString& FileName) -> IPtr<IToDoUpdater> {
            TSourceLanguage l;
            if (!TSourceToDoUpdater::LanguageOf(FileName, &l)) return {};
            return IPtr<IToDoUpdater>(new TSourceToDoUpdater(FileName, l));
        }};
    return handler;
}

RegistrationHandle addSourceToDoUpdaters()
{
    // An empty result is the answer both for another interface and for a file whose suffix belongs
    // to neither language.
    return addModuleInterfaceProvider([](TDocumentModule* Module, const TGUID& Iid) -> IPtr<IInterface> {
        if (!(Iid == IToDoUpdater::IID)) return {};
        return sourceToDoFileHandler().Create(Module->FileName());
    });
}

} // namespace kx
