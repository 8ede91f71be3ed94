// What the resource-script tests share: the package's start-up, files in a
// private folder, and programs found on PATH.
#pragma once

#include "kxtest/PackageUnits.h"

#include "resscripttranslator/PolyxRCNotes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace rctest {

inline void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << name.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString program(const char* name, const QStringList& paths = {})
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name), paths);
}

// Runs a program with an argument vector; true when it exits with 0.
inline bool run(const QString& prog, const QStringList& args, QByteArray* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(120000)) return false;
    const QByteArray o = p.readAllStandardOutput();
    if (out) *out = o;
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError() + o);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One item of a resource-script notes file made by a test.
struct NoteRow {
    const char* id;
    QString xlat;
    TResStatus status = rsTranslated;
    QString orig = QStringLiteral("\"x\"");
};

// Resource-script notes from English to German with the rows as items.
inline IPtr<IPolyxNotesFile> rcNotes(std::initializer_list<NoteRow> rows)
{
    IPtr<IPolyxNotesFile> notes(new TPolyxRCNotesFile);
    notes->GetStats()->SetOrigLCID(0x409);
    notes->GetStats()->SetXlatLCID(0x407);
    for (const NoteRow& r : rows) {
        const auto item = notes->CreateNotesItem();
        item->SetID(QString::fromLatin1(r.id));
        item->SetResName(QString::fromLatin1(r.id));
        item->SetOrigText(r.orig);
        item->SetXlatText(r.xlat);
        item->SetStatus(r.status);
        notes->GetItems()->Add(IPtr<IInterface>(item));
    }
    return notes;
}

} // namespace rctest
