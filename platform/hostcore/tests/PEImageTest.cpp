// The host's image test over real PE images linked with the mingw-w64
// binutils, and over files that are no image or are cut short.
#include "hostcore/PEImage.h"

#include <QFile>
#include <QTemporaryDir>

#include "kxtest/PEImages.h"

#include <gtest/gtest.h>

namespace {

// Links one 32-bit and one 64-bit DLL in a temporary folder and checks the kind read from a file,
// the kind read from bytes in memory, and the yes or no answer for a platform name. The second
// test edits copies of one good image and writes each to disk as well, so the memory and file
// paths meet the same bytes.
TEST(PEImage, BitnessOfRealImagesPerPlatform)
{
    QTemporaryDir dir;
    QString error;
    const QString dll32 = dir.filePath("a32.dll"), dll64 = dir.filePath("a64.dll");
    ASSERT_TRUE(kxtest::makePEImage(false, dll32, &error)) << error.toStdString();
    ASSERT_TRUE(kxtest::makePEImage(true, dll64, &error)) << error.toStdString();
    EXPECT_EQ(kx::peImageKind(dll32), kx::PEImageKind::Image32);
    EXPECT_EQ(kx::peImageKind(dll64), kx::PEImageKind::Image64);
    struct Case {
        QString file;
        const char* platform;
        bool accepted;
    } cases[] = {{dll32, "Win32", true},  {dll32, "Win64", false},   {dll64, "Win64", true},
                 {dll64, "Win32", false}, {dll64, "Linux64", false}, {dll32, "win32", false}};
    // The platform name must match in case too: "win32" is refused for the image that "Win32"
    // accepts.
    for (const auto& c : cases) EXPECT_EQ(IsImageOfPlatform(c.file, c.platform), c.accepted) << c.platform;
}

TEST(PEImage, DamagedAndForeignFilesAreNoImage)
{
    QTemporaryDir dir;
    const QString dll = dir.filePath("a.dll");
    ASSERT_TRUE(kxtest::makePEImage(true, dll));
    QFile f(dll);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // Reads the low two bytes of the little-endian field at 0x3C, enough while the PE header
    // starts below 65536: bytes 80 00 give 128.
    const quint32 pe = quint8(whole[0x3C]) | quint8(whole[0x3D]) << 8;
    QByteArray wrapped = whole.left(128);
    // The offset becomes 0xFFFFFFF0. Adding 24 to it in 32 bits gives 8, so a bounds check made on
    // the sum would pass.
    wrapped[0x3C] = char(0xF0), wrapped[0x3D] = wrapped[0x3E] = wrapped[0x3F] = char(0xFF);
    QByteArray badMagic = whole;
    // Offset 24 skips the 4 signature bytes and the 20-byte file header, which lands on the
    // optional header's magic.
    badMagic[pe + 24] = 0x07;
    const QByteArray cases[] = {
        whole.left(40),           // shorter than the DOS header
        whole.left(int(pe) + 10), // cut inside the PE header
        wrapped,                  // the header's offset wraps round
        badMagic,                 // neither 32-bit nor 64-bit
        QByteArray("#!/bin/sh\necho no image\n").leftJustified(200, ' '),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::parsePEImageKind(c.constData(), std::size_t(c.size())), kx::PEImageKind::None) << c.size();
        const QString file = dir.filePath("case.bin");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c);
        out.close();
        EXPECT_FALSE(IsImageOfPlatform(file, "Win64"));
    }
    // The untouched bytes still parse, so the refusals above come from the edits.
    EXPECT_EQ(kx::parsePEImageKind(whole.constData(), std::size_t(whole.size())), kx::PEImageKind::Image64);
    EXPECT_FALSE(IsImageOfPlatform(dir.path(), "Win64")) << "a folder";
    EXPECT_FALSE(IsImageOfPlatform(dir.filePath("missing.dll"), "Win64"));
}

} // namespace
