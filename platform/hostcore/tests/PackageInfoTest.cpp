// The package-information reader against damaged and foreign files made
// from a built fixture package, and the loader refusing each of them by name
// and cause while the other packages load.
#include "hostcore/PackageInfo.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace kx;

namespace {

// Takes a built fixture package, overwrites chosen ELF fields in memory, and checks that the
// reader refuses the result with the expected cause. The table in damageCases() serves two tests:
// one parses each damaged image from memory, the other writes each to disk and passes the files to
// the loader beside two good packages. Other tests compare the memory and file readers on a good
// package and count how many bytes the reader asks for through its image interface. Image supplies
// the unchecked ELF navigation that the damage functions use.
QString infoFixture(const QString& name)
{
    return QDir(qEnvironmentVariable("KX_FIXTURE_DIR")).absoluteFilePath(name + QStringLiteral(".so"));
}

// A file that cannot be opened gives an empty array, which package() reports through its size
// check.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A built package, with the places the cases below change.
struct Image {
    // The pointers handed out below point into this buffer, so they are stale once it is resized
    // or replaced.
    QByteArray bytes;
    Elf64_Ehdr* header() { return reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }
    // Adding i steps by whole section headers, since the cast comes before the addition. Nothing
    // checks the range, so the header must still be intact when a damage function looks a section
    // up.
    Elf64_Shdr* section(int i) { return reinterpret_cast<Elf64_Shdr*>(bytes.data() + header()->e_shoff) + i; }
    // Found by index and not by name, so it still works after a case has spoiled the name table's
    // own offset.
    Elf64_Shdr* names() { return section(header()->e_shstrndx); }
    const char* nameOf(int i) { return bytes.constData() + names()->sh_offset + section(i)->sh_name; }
    // Walks the table in order and returns the first match, or null when no section has that name.
    Elf64_Shdr* byName(const char* wanted)
    {
        for (int i = 0; i < header()->e_shnum; ++i)
            if (std::strcmp(nameOf(i), wanted) == 0) return section(i);
        return nullptr;
    }
    Elf64_Shdr* info() { return byName(".kxpkginfo"); }
};

// Reads the file anew on each call, so one case's damage cannot leak into the next. The checks are
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns one.
Image package()
{
    Image img{readAll(infoFixture(QStringLiteral("fxother")))};
    EXPECT_GT(img.bytes.size(), qsizetype(sizeof(Elf64_Ehdr)));
    EXPECT_NE(img.info(), nullptr);
    return img;
}

struct DamageCase {
    const char* file;
    std::function<void(Image&)> damage;
    const char* cause; // the start of the cause
};

// The value is 2^64 - 256. With a size of 0x200 the sum wraps to 256, which looks like an end well
// inside the file, so a reader that compares offset + size with the file size would be fooled.
const quint64 kWrapsBy256 = ~quint64(0) - 0xff; // offset + size wraps round to a small number

const std::vector<DamageCase>& damageCases()
{
    // Each damage leaves what comes before it readable, so the reader gets as far as the part
    // under test. A table offset of 2^64 - 32 plus one 64-byte header wraps to 32. The table-count
    // case leaves room for two headers only, so the first can be read but the full table cannot.
    // The no-info case keeps the section's content and only points its name at ".text".
    static const std::vector<DamageCase> cases = {
        {"header-cut.so", [](Image& i) { i.bytes.truncate(40); },
         "damaged: the ELF header is cut short (40 of 64 bytes)"},
        {"cut-in-half.so", [](Image& i) { i.bytes.truncate(i.bytes.size() / 2); }, "damaged: the section table ("},
        {"table-past-end.so", [](Image& i) { i.header()->e_shoff = quint64(i.bytes.size()) + 4096; },
         "damaged: the section table (64 bytes at offset"},
        {"table-offset-wraps.so", [](Image& i) { i.header()->e_shoff = ~quint64(0) - 31; },
         "damaged: the section table ("},
        {"table-count-past-end.so",
         [](Image& i) { i.header()->e_shoff = quint64(i.bytes.size()) - 2 * sizeof(Elf64_Shdr); },
         "damaged: the section table ("},
        {"info-offset-wraps.so",
         [](Image& i) {
             // The offset can be changed first because info() finds the section by name, and the
             // second lookup does not depend on it.
             i.info()->sh_offset = kWrapsBy256;
             i.info()->sh_size = 0x200;
         },
         "damaged: the package information (512 bytes at offset 18446744073709551360) lies past the end of the file"},
        {"info-size-past-end.so", [](Image& i) { i.info()->sh_size = quint64(i.bytes.size()); },
         "damaged: the package information ("},
        {"names-offset-wraps.so",
         [](Image& i) {
             i.names()->sh_offset = kWrapsBy256;
             i.names()->sh_size = 0x200;
         },
         "damaged: the section-name table (512 bytes at offset 18446744073709551360)"},
        {"names-index-out-of-range.so", [](Image& i) { i.header()->e_shstrndx = i.header()->e_shnum + 3; },
         "damaged: the section-name table is section"},
        {"not-64-bit.so", [](Image& i) { i.bytes[EI_CLASS] = char(ELFCLASS32); }, "not a 64-bit shared library"},
        {"not-elf.so", [](Image& i) { i.bytes = "#!/bin/sh\necho not a library\n"; }, "not a shared library"},
        {"no-info.so", [](Image& i) { i.info()->sh_name = i.byName(".text")->sh_name; },
         "not a package (no package information)"},
        {"info-not-json.so", [](Image& i) { i.bytes[qsizetype(i.info()->sh_offset)] = 'x'; },
         "package information is not valid"},
    };
    return cases;
}

TEST(PackageInfoTest, ReadsABuiltPackageFromMemoryAsFromTheFile)
{
    const QByteArray bytes = readAll(infoFixture(QStringLiteral("fxbase")));
    PackageInfo fromMemory, fromFile;
    QString err;
    ASSERT_TRUE(parsePackageInfo(bytes.constData(), std::size_t(bytes.size()), &fromMemory, &err)) << err.toStdString();
    ASSERT_TRUE(readPackageInfo(infoFixture(QStringLiteral("fxbase")), &fromFile, &err)) << err.toStdString();
    EXPECT_EQ(fromMemory.name, QStringLiteral("fxbase"));
    EXPECT_EQ(fromFile.name, fromMemory.name);
    // Checked with ASSERT because units[1] is indexed below.
    ASSERT_EQ(fromMemory.units.size(), 2);
    EXPECT_EQ(fromMemory.units[1].name, QStringLiteral("FxBase"));
    EXPECT_TRUE(fromMemory.units[1].hasFinalization);
    EXPECT_EQ(fromMemory.units[1].registrationProcs, QStringList{QStringLiteral("Register")});
}

// Counts what the reader asks for and checks that it stays inside the image.
class CountingImage : public PackageImage {
public:
    explicit CountingImage(const QByteArray& b) : bytes_(b) {}
    quint64 size() const override { return quint64(bytes_.size()); }
    bool read(quint64 offset, void* into, std::size_t length, QString*) override
    {
        // Checking the offset first keeps size() - offset from going below zero. The length is
        // then compared with what remains, so no sum can overflow.
        EXPECT_LE(offset, size());
        EXPECT_LE(length, size() - offset);
        std::memcpy(into, bytes_.constData() + offset, length);
        bytesRead += length;
        ++reads;
        return true;
    }
    quint64 bytesRead = 0;
    int reads = 0;

private:
    QByteArray bytes_;
};

TEST(PackageInfoTest, ReadsOnlyTheHeaderTheSectionTableAndTwoSections)
{
    Image img = package();
    // The header of section 0 and that of the name table are counted separately, because the
    // reader fetches each alone before it reads the whole table, where they are counted again.
    const quint64 expected = sizeof(Elf64_Ehdr) + sizeof(Elf64_Shdr) /* section 0 */ + sizeof(Elf64_Shdr) /* names */
                             + img.header()->e_shnum * sizeof(Elf64_Shdr) + img.names()->sh_size + img.info()->sh_size;
    CountingImage counting(img.bytes);
    PackageInfo info;
    QString err;
    ASSERT_TRUE(readPackageInfo(counting, &info, &err)) << err.toStdString();
    EXPECT_EQ(info.name, QStringLiteral("fxother"));
    // The ident bytes are read once more before the whole header.
    EXPECT_EQ(counting.bytesRead, expected + EI_NIDENT);
    // Multiplying instead of dividing avoids rounding: the bytes read must be less than a quarter
    // of the file.
    EXPECT_LT(counting.bytesRead * 4, quint64(img.bytes.size())) << "a small part of the file";
    EXPECT_LE(counting.reads, 8);
}

TEST(PackageInfoTest, DamagedImagesAreRefusedWithTheirCause)
{
    for (const DamageCase& c : damageCases()) {
        Image img = package();
        c.damage(img);
        PackageInfo info;
        QString err;
        EXPECT_FALSE(parsePackageInfo(img.bytes.constData(), std::size_t(img.bytes.size()), &info, &err)) << c.file;
        // Only the start is compared, since some messages go on with sizes and offsets that depend
        // on the built fixture.
        EXPECT_TRUE(err.startsWith(QLatin1String(c.cause))) << c.file << ": " << err.toStdString();
    }
    PackageInfo info;
    QString err;
    // A null pointer with length 0 is accepted as input and gets the same cause as a file without
    // the ELF signature.
    EXPECT_FALSE(parsePackageInfo(nullptr, 0, &info, &err));
    EXPECT_EQ(err, QStringLiteral("not a shared library"));
}

TEST(PackageInfoTest, LoaderRefusesDamagedFilesByNameAndLoadsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const DamageCase& c : damageCases()) {
        Image img = package();
        c.damage(img);
        // The file object is destroyed at the end of each pass, which flushes and closes it before
        // the loader reads it.
        QFile f(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(img.bytes);
        files << f.fileName();
    }
    // A folder with a package's suffix must be refused as well, so it joins the list of expected
    // errors.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.so")));
    files << dir.filePath(QStringLiteral("folder.so"));
    clearRegistrations();
    PackageLoader loader;
    loader.loadFiles(files
                     + QStringList{infoFixture(QStringLiteral("fxbase")), infoFixture(QStringLiteral("fxother"))});
    const QStringList errors = loader.errors();
    // One error for each bad file and none for the two good packages.
    EXPECT_EQ(errors.size(), files.size()) << errors.join(QLatin1Char('\n')).toStdString();
    for (const DamageCase& c : damageCases()) {
        // The loader puts the full path before the reader's cause, so the user can tell which file
        // is meant.
        const QString prefix = dir.filePath(QLatin1String(c.file)) + QStringLiteral(": ") + QLatin1String(c.cause);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& e) { return e.startsWith(prefix); }))
            << prefix.toStdString() << "\n"
            << errors.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.contains(dir.filePath(QStringLiteral("folder.so")) + QStringLiteral(": not a regular file")));
    ASSERT_NE(loader.find(QStringLiteral("fxbase")), nullptr);
    EXPECT_EQ(loader.find(QStringLiteral("fxbase"))->state, PackageState::Registered);
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
    // Refused files are counted too; the 2 are fxbase and fxother.
    EXPECT_EQ(loader.times().files, files.size() + 2);
    EXPECT_GT(loader.times().infoNs, 0);
}

} // namespace
