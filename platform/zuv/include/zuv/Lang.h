// TLang: the run-time translation table of a form.  It holds the original
// strings, the language codes in the order they were added, for each
// language a list of "original=translation" lines, and the current
// language.  It reads and writes ".lng" files.
//
// The ".lng" format (UTF-8 text, lines ending in LF or CR LF):
//
//     ZUVLNG 1
//     [Originals]
//     OK
//     Cancel
//     [Lang de]
//     OK=OK
//     Cancel=Abbrechen
//
// - The first line is the signature "ZUVLNG 1".
// - "[Originals]" starts the originals, one a line, in order.
// - "[Lang <code>]" starts a language (a code without blanks or "]", each
//   code once), whose lines are "name=value": the original, an unescaped
//   "=", the translation.
// - Inside entries a backslash escapes: "\\" backslash, "\n" line feed,
//   "\r" carriage return, "\t" tab, "\=" an equals sign (in names), "\["
//   a "[" that begins an entry.  Other escapes are faults.
// - Blank lines are passed over (an empty original has nothing to
//   translate and is not kept).
// - A file larger than 64 MiB, text that is not UTF-8, a missing
//   signature, an entry before any section, a language line without "=",
//   a bad escape or a repeated language is refused with ELangFileError
//   naming the file and the line; the component keeps what it held.
#pragma once

#include "zuv/Objects.h"

#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Zuv {

class ZUV_EXPORT ELangFileError : public Exception {
public:
    explicit ELangFileError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("ELangFileError"); }
};

// The value of the first "name=value" line of that name (case-sensitive);
// `found` tells whether there is one.
ZUV_EXPORT int IndexOfName(const QStringList& lines, const QString& name);
ZUV_EXPORT QString ValueOfName(const QStringList& lines, const QString& name);
// Sets the value of the line of that name, or appends "name=value".
ZUV_EXPORT void SetValueOfName(QStringList& lines, const QString& name, const QString& value);
// The part of a line before its first "=" (the whole line without one).
ZUV_EXPORT QString NameOfLine(const QString& line);

class ZUV_EXPORT TLang : public TZuvObject {
public:
    explicit TLang(TComponent* owner = nullptr);
    ~TLang() override;

    QStringList Original;
    // The current language's code.
    QString Lang;

    QStringList Languages() const;
    // The lines of that language; null when the component has none.
    QStringList* LangStr(const QString& code);
    // Adds an empty language; a code already there changes nothing.
    void AddLang(const QString& code);

    // Reads a ".lng" file (see above); ELangFileError names the file and
    // line and nothing is changed.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // The same over bytes; `sourceName` names them in errors.
    void LoadFromData(const QByteArray& data, const QString& sourceName);
    QByteArray SaveToData() const;

private:
    struct Language {
        QString code;
        QStringList lines;
    };
    QList<Language> languages_;
};

// Text lines "name=value" (a translation table made from a template);
// a line that is not blank and has no "=" is refused with ELangFileError
// naming `sourceName` and the line.  Blank lines are passed over.
ZUV_EXPORT QList<QPair<QString, QString>> ParseNameValueText(const QString& text, const QString& sourceName);

// The strings the open forms show (the text of their text controls and
// texts, each once, forms in the order they were made and controls in
// tree order): what a translation table starts from.
ZUV_EXPORT QStringList CollectOpenFormStrings();

} // namespace Zuv
