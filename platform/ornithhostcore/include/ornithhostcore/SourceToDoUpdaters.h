// The host's to-do updaters of source files: a Pascal or C/C++ file's
// comments walked over its UTF-8 bytes (the open editor's text, else the
// file's), and the to-do list's edits made through the code updater.  A
// document module of such a file answers IToDoUpdater once the providers
// are added (addSourceToDoUpdaters); the file-handler classes serve files
// that are not open.
//
//     auto u = Supports<IToDoUpdater>(kx::findModule("/src/Main.pas"));
//     u->ParseItems([](QByteArrayView c, int pos) { ... }, 0);
#pragma once

#include "ornithhostcore/CodeUpdater.h"
#include "ornithhostcore/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Idetodointf.h"

enum class TSourceLanguage { Pascal, C };

// The to-do updaters' edits through the code updater, each committed on its
// own; the file's kind adds MakeComment and ParseText.  ParseItems walks
// the current text (SourceBytes); ParseText walks given bytes and reads
// nothing else, so a parse off the main thread can walk a copy of the
// text taken on the main thread.
class ORNITHHOSTCORE_EXPORT TToDoCodeUpdater : public TInterfacedObject, public IToDoUpdater, public TCodeUpdater {
public:
    KX_INTERFACES(IToDoUpdater)
    explicit TToDoCodeUpdater(const QString& FileName) : TCodeUpdater(FileName) {}
    void DeleteText(int Start, int End, int Section) override;
    void UpdateText(int Start, int End, const QString& Text, int Section) override;
    void AddText(int Position, const QString& Text, int Section) override;
    void ParseItems(const TParseCommentProc& Callback, int Reserved) override;
    virtual void ParseText(const QByteArray& Source, const TParseCommentProc& Callback) = 0;
};

class ORNITHHOSTCORE_EXPORT TSourceToDoUpdater : public TToDoCodeUpdater {
public:
    TSourceToDoUpdater(const QString& FileName, TSourceLanguage Language);
    // Pascal: "{" body "}", or "(*" body "*)" when the body holds a "}",
    // or "//" body for one line holding both closers; C: "/*" body "*/",
    // or "//" body for one line holding "*/".  A body that no comment form
    // keeps whole has its closers broken up.
    void MakeComment(QString& Text) override;
    void ParseText(const QByteArray& Source, const TParseCommentProc& Callback) override;

    TSourceLanguage Language() const { return FLanguage; }
    // The language of a file by its extension (".pas", ".pp", ".p", ".inc",
    // ".opr", ".opk"; ".c", ".h", ".cpp", ".hpp", ".cc", ".cxx", ".hh",
    // ".hxx"; without regard to case); false for other files.
    static bool LanguageOf(const QString& FileName, TSourceLanguage* Language = nullptr);

private:
    TSourceLanguage FLanguage;
};

// Calls Callback for each comment of Source (UTF-8 bytes) in the
// language's syntax, with its bytes and 1-based position.
ORNITHHOSTCORE_EXPORT void WalkSourceComments(const QByteArray& Source, TSourceLanguage Language,
                                              const IToDoUpdater::TParseCommentProc& Callback);

namespace kx {
// The file-handler class of Pascal and C/C++ source files.
ORNITHHOSTCORE_EXPORT const TToDoFileHandlerClass& sourceToDoFileHandler();
// Document modules of Pascal and C/C++ files answer IToDoUpdater while
// the handle lives.
[[nodiscard]] ORNITHHOSTCORE_EXPORT RegistrationHandle addSourceToDoUpdaters();
} // namespace kx
