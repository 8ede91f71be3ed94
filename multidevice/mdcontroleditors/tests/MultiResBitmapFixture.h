// What the multi-resolution bitmap editor's tests share: a designed root
// with a component that owns a bitmap collection, Adwaita's pictures at
// several sizes, and damaged picture files made on the spot.
#pragma once

#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "hostdesign/PropertyEditors.h"
#include "loom/Component.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QThread>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include <gtest/gtest.h>

namespace mrbtest {

// Keys typed into a widget as a person types them.
inline void pressKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) pressKey(w, int(c.toUpper().unicode()), QString(c));
}

// Runs the event loop until the condition holds (false when it never did).
inline bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return condition();
}

// Adwaita's calculator picture at a size (16, 24, 32, 48, 64 or 96).
inline QString adwaita(int size)
{
    return QStringLiteral("/usr/share/icons/Adwaita/%1x%1/legacy/accessories-calculator-symbolic.symbolic.png")
        .arg(size);
}

// A tool's output (stdout), after it ended normally.
inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return QString::fromLocal8Bit(p.readAllStandardOutput()) + QString::fromLocal8Bit(p.readAllStandardError());
}

// The PNG chunk checksum (CRC-32 of ISO 3309).
inline quint32 crc32Of(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return out + crc;
}

// A PNG whose header claims width x height (its pixels are missing).
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 6;
    // One row of pixels, so that readers find the header complete.
    const QByteArray row = qCompress(QByteArray(1 + qsizetype(width) * 4, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", row) + chunk("IEND", {});
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A component that owns a bitmap collection, in a root with a designer.
class MultiResFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.SetName(QStringLiteral("Form1"));
        owner_ = new TComponent(&root_);
        owner_->SetName(QStringLiteral("Image1"));
        collection_ = std::make_unique<Zuv::TCustomMultiResBitmap>(owner_);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        for (TMultiResBitmapForm* f : ZuvMultiResBitmapEdit::OpenEditors()) delete f;
    }
    QString file(const QString& name, const QByteArray& bytes) { return writeFile(dir_, name, bytes); }

    TComponent root_;
    TComponent* owner_ = nullptr;
    std::unique_ptr<Zuv::TCustomMultiResBitmap> collection_;
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
    QTemporaryDir dir_;
};

} // namespace mrbtest
