// Reading a package's information out of its ELF file: the header, the
// section table (in chunks), the section names and the ".kxpkginfo" section,
// each checked against the file's size before it is read.
#include "hostcore/PackageInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kx {

// Turns a package's ELF bytes into a PackageInfo without loading any of its code. The bytes come
// through PackageImage, backed here by memory or by an open file, so one InfoReader serves both.
// It walks from the ELF header to the section table, the name table and the information section,
// and hands back that section's text, which parsePackageInfoJson then decodes. The first step to
// fail stops the walk and leaves its cause in the caller's error string, which therefore must not
// be null.
PackageImage::~PackageImage() = default;

// Fills *info only after the document, its format number and its name have passed, so a failed
// parse leaves the caller's structure as it was. It does not set fileName; the overload that takes
// a file name does that afterwards.
bool parsePackageInfoJson(const QByteArray& json, PackageInfo* info, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("package information is not valid: %1").arg(pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    // A missing or non-numeric "format" reads as 0 and is refused here along with other numbers.
    if (o.value(QStringLiteral("format")).toInt() != 1 || o.value(QStringLiteral("name")).toString().isEmpty()) {
        *error = QStringLiteral("package information has an unknown format");
        return false;
    }
    // An absent key or a value that is not an array gives an empty list, so these keys are
    // optional; an element that is not a string becomes an empty string.
    auto strings = [](const QJsonValue& v) {
        QStringList l;
        for (const auto& x : v.toArray()) l << x.toString();
        return l;
    };
    info->name = o.value(QStringLiteral("name")).toString();
    info->description = o.value(QStringLiteral("description")).toString();
    info->requiredPackages = strings(o.value(QStringLiteral("requires")));
    info->hostPackages = strings(o.value(QStringLiteral("host")));
    info->exports = strings(o.value(QStringLiteral("exports")));
    info->onDemand = o.value(QStringLiteral("onDemand")).toBool();
    // The other fields are assigned, but units are appended, so a structure used before would
    // otherwise keep its old units.
    info->units.clear();
    for (const auto& u : o.value(QStringLiteral("units")).toArray()) {
        const QJsonObject uo = u.toObject();
        PackageUnitInfo ui;
        ui.name = uo.value(QStringLiteral("name")).toString();
        ui.hasInitialization = uo.value(QStringLiteral("init")).toBool();
        ui.hasFinalization = uo.value(QStringLiteral("fin")).toBool();
        ui.registrationProcs = strings(uo.value(QStringLiteral("register")));
        info->units.append(ui);
    }
    return true;
}

namespace {

constexpr char kInfoSection[] = ".kxpkginfo"; // compared with its terminating NUL
constexpr std::size_t kHeadersPerRead = 128;
// Up to this size one read replaces a separate small read for each section's name; above it,
// memory use stays bounded whatever size the file claims.
constexpr quint64 kNamesReadWhole = 64 * 1024; // larger name tables are read name by name
constexpr quint64 kMaxInfoSize = 1024 * 1024;

// True when [off, off + len) lies inside a file of `size` bytes; cannot wrap.
bool fits(quint64 size, quint64 off, quint64 len) { return off <= size && len <= size - off; }

QString pastTheEnd(const QString& what, quint64 off, quint64 len, quint64 size)
{
    return QStringLiteral("damaged: %1 (%2 bytes at offset %3) lies past the end of the file (%4 bytes)")
        .arg(what)
        .arg(len)
        .arg(off)
        .arg(size);
}

// Borrows the caller's bytes without copying them, so they must outlive this object.
class MemoryImage : public PackageImage {
public:
    MemoryImage(const char* data, std::size_t size) : data_(data), size_(size) {}
    quint64 size() const override { return size_; }
    bool read(quint64 offset, void* into, std::size_t length, QString* error) override
    {
        if (!fits(size_, offset, length)) {
            *error = pastTheEnd(QStringLiteral("a read"), offset, length, size_);
            return false;
        }
        if (length) std::memcpy(into, data_ + offset, length);
        return true;
    }

private:
    const char* data_;
    quint64 size_;
};

// Owns the descriptor from open() until destruction, so it is closed as well when open() fails
// after obtaining it, for instance on a directory.
class FileImage : public PackageImage {
public:
    ~FileImage() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool open(const QString& fileName, QString* error)
    {
        const QByteArray path = QFile::encodeName(fileName);
        // Non-blocking, so that a FIFO in the folder cannot stall the host.
        fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            *error = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat st {};
        // Type and size are asked of the open descriptor, not of the path, so they describe the
        // very file that is read later even if the path is replaced meanwhile.
        if (::fstat(fd_, &st) != 0) {
            *error = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *error = QStringLiteral("not a regular file");
            return false;
        }
        size_ = static_cast<quint64>(st.st_size);
        return true;
    }
    quint64 size() const override { return size_; }
    bool read(quint64 offset, void* into, std::size_t length, QString* error) override
    {
        auto* out = static_cast<char*>(into);
        // pread may deliver less than asked, so the loop moves on by what arrived: if 4096 of 8192
        // bytes come, the next turn asks for the other 4096 at offset + 4096. A length of 0
        // succeeds at once.
        while (length > 0) {
            const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *error = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            // Callers check ranges against the size taken in open(), so reaching the end here
            // means the file has shrunk since; without this exit the loop would never finish.
            if (n == 0) {
                *error = QStringLiteral("cannot read the file: it ended early (changed while being read)");
                return false;
            }
            out += n;
            offset += static_cast<quint64>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
    quint64 size_ = 0;
};

// The steps of reading, each answering false with the cause in *error.
class InfoReader {
public:
    InfoReader(PackageImage& image, QString* error) : img_(image), size_(image.size()), error_(error) {}

    bool run(QByteArray* json)
    {
        // The order matters: each step relies on fields the one before has filled and checked, and
        // && stops at the first failure so that its message is kept.
        return readHeader() && locateSectionTable() && locateNames() && findInfoSection(json);
    }

private:
    bool fail(const QString& cause)
    {
        *error_ = cause;
        return false;
    }

    bool readHeader()
    {
        unsigned char ident[EI_NIDENT] = {};
        // Reads only as many bytes as exist, so an empty or tiny file gets the plain "not a shared
        // library" answer and not a read error.
        const std::size_t have = static_cast<std::size_t>(std::min<quint64>(size_, EI_NIDENT));
        if (!img_.read(0, ident, have, error_)) return false;
        if (have < SELFMAG || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
            return fail(QStringLiteral("not a shared library"));
        // A file of 4 to 15 bytes with the right magic skips this test, since its class bytes may
        // be absent, and is reported below as cut short.
        if (have == EI_NIDENT && (ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB))
            return fail(QStringLiteral("not a 64-bit shared library"));
        if (size_ < sizeof(Elf64_Ehdr))
            return fail(QStringLiteral("damaged: the ELF header is cut short (%1 of %2 bytes)")
                            .arg(size_)
                            .arg(sizeof(Elf64_Ehdr)));
        if (!img_.read(0, &eh_, sizeof eh_, error_)) return false;
        if (eh_.e_type != ET_DYN) return fail(QStringLiteral("not a 64-bit shared library"));
        return true;
    }

    bool locateSectionTable()
    {
        if (eh_.e_shoff == 0) return fail(QStringLiteral("not a package (no section table)"));
        if (eh_.e_shentsize != sizeof(Elf64_Shdr))
            return fail(QStringLiteral("damaged: section headers of %1 bytes (expected %2)")
                            .arg(eh_.e_shentsize)
                            .arg(sizeof(Elf64_Shdr)));
        // Section 0 exists whenever there is a table; with more sections
        // than the header's fields hold, it carries the count and the index
        // of the names.
        if (!fits(size_, eh_.e_shoff, sizeof(Elf64_Shdr)))
            return fail(pastTheEnd(QStringLiteral("the section table"), eh_.e_shoff, sizeof(Elf64_Shdr), size_));
        Elf64_Shdr first;
        if (!img_.read(eh_.e_shoff, &first, sizeof first, error_)) return false;
        // An e_shnum of 0 means the count did not fit the 16-bit field and stands in section 0's
        // sh_size.
        count_ = eh_.e_shnum != 0 ? eh_.e_shnum : first.sh_size;
        if (count_ == 0) return fail(QStringLiteral("not a package (no section table)"));
        // Dividing the space left avoids multiplying an untested 64-bit count, which could wrap.
        // With 1000 bytes after e_shoff and 64-byte headers, 15 sections pass and 16 fail. Later
        // offset arithmetic on section indexes relies on this bound.
        if (count_ > (size_ - eh_.e_shoff) / sizeof(Elf64_Shdr))
            return fail(
                QStringLiteral(
                    "damaged: the section table (%1 sections at offset %2) lies past the end of the file (%3 bytes)")
                    .arg(count_)
                    .arg(eh_.e_shoff)
                    .arg(size_));
        namesIndex_ = eh_.e_shstrndx == SHN_XINDEX ? first.sh_link : eh_.e_shstrndx;
        if (namesIndex_ >= count_)
            return fail(
                QStringLiteral("damaged: the section-name table is section %1 of %2").arg(namesIndex_).arg(count_));
        return true;
    }

    // The index must be below count_; locateSectionTable has made sure of that for namesIndex_.
    bool sectionHeader(quint64 i, Elf64_Shdr* out)
    {
        return img_.read(eh_.e_shoff + i * sizeof(Elf64_Shdr), out, sizeof *out, error_);
    }

    bool locateNames()
    {
        if (!sectionHeader(namesIndex_, &names_)) return false;
        // Such a section takes no room in the file, so its offset and size do not describe bytes
        // that could be read.
        if (names_.sh_type == SHT_NOBITS) return fail(QStringLiteral("damaged: the section-name table holds no data"));
        if (!fits(size_, names_.sh_offset, names_.sh_size))
            return fail(pastTheEnd(QStringLiteral("the section-name table"), names_.sh_offset, names_.sh_size, size_));
        if (names_.sh_size <= kNamesReadWhole) {
            namesData_.resize(static_cast<std::size_t>(names_.sh_size));
            if (!img_.read(names_.sh_offset, namesData_.data(), namesData_.size(), error_)) return false;
            namesWhole_ = true;
        }
        return true;
    }

    // Whether the name at `offset` of the name table is the info section's.
    bool isInfoName(quint64 offset, bool* readFailed)
    {
        constexpr std::size_t want = sizeof kInfoSection; // with the NUL
        // The name needs 11 bytes, its NUL included: in a 100-byte table offset 89 is the last
        // that can match. Comparing the NUL too rejects longer names that merely begin the same
        // way.
        if (offset > names_.sh_size || names_.sh_size - offset < want) return false;
        if (namesWhole_) return std::memcmp(namesData_.data() + offset, kInfoSection, want) == 0;
        char buf[want];
        if (!img_.read(names_.sh_offset + offset, buf, want, error_)) {
            *readFailed = true;
            return false;
        }
        return std::memcmp(buf, kInfoSection, want) == 0;
    }

    bool findInfoSection(QByteArray* json)
    {
        std::vector<Elf64_Shdr> chunk;
        for (quint64 base = 0; base < count_; base += kHeadersPerRead) {
            // The last chunk holds only the remainder: 300 sections are read as 128, 128 and 44.
            chunk.resize(static_cast<std::size_t>(std::min<quint64>(kHeadersPerRead, count_ - base)));
            if (!img_.read(eh_.e_shoff + base * sizeof(Elf64_Shdr), chunk.data(), chunk.size() * sizeof(Elf64_Shdr),
                           error_))
                return false;
            for (const Elf64_Shdr& sh : chunk) {
                bool readFailed = false;
                if (!isInfoName(sh.sh_name, &readFailed)) {
                    if (readFailed) return false;
                    continue;
                }
                // The first section with the name decides; if it turns out damaged the search ends
                // with that error and does not try a later one.
                return readInfo(sh, json);
            }
        }
        return fail(QStringLiteral("not a package (no package information)"));
    }

    bool readInfo(const Elf64_Shdr& sh, QByteArray* json)
    {
        if (sh.sh_type == SHT_NOBITS)
            return fail(QStringLiteral("damaged: the package information section holds no data"));
        if (!fits(size_, sh.sh_offset, sh.sh_size))
            return fail(pastTheEnd(QStringLiteral("the package information"), sh.sh_offset, sh.sh_size, size_));
        // Tested before the buffer is allocated, since a large file can hold a section that lies
        // within its bounds and is still far too big to load.
        if (sh.sh_size > kMaxInfoSize)
            return fail(QStringLiteral("damaged: the package information is too large (%1 bytes)").arg(sh.sh_size));
        QByteArray data(static_cast<qsizetype>(sh.sh_size), Qt::Uninitialized);
        if (!img_.read(sh.sh_offset, data.data(), static_cast<std::size_t>(data.size()), error_)) return false;
        // Bytes from the first NUL on, such as a terminator or padding, are cut off because the
        // JSON parser would reject them as trailing garbage.
        const qsizetype nul = data.indexOf('\0');
        if (nul >= 0) data.truncate(nul);
        *json = data;
        return true;
    }

    // Held by reference, so the image must outlive the reader; its size is taken once, in the
    // constructor, and serves all the range checks.
    PackageImage& img_;
    const quint64 size_;
    QString* error_;
    Elf64_Ehdr eh_{};
    quint64 count_ = 0;
    quint64 namesIndex_ = 0;
    Elf64_Shdr names_{};
    std::vector<char> namesData_;
    bool namesWhole_ = false;
};

} // namespace

bool readPackageInfo(PackageImage& image, PackageInfo* info, QString* error)
{
    QByteArray json;
    if (!InfoReader(image, error).run(&json)) return false;
    return parsePackageInfoJson(json, info, error);
}

bool parsePackageInfo(const char* data, std::size_t size, PackageInfo* info, QString* error)
{
    // Null data is treated as an empty image whatever size was passed, and so ends as "not a
    // shared library".
    MemoryImage image(data, data ? size : 0);
    return readPackageInfo(image, info, error);
}

bool readPackageInfo(const QString& fileName, PackageInfo* info, QString* error)
{
    FileImage image;
    if (!image.open(fileName, error)) return false;
    if (!readPackageInfo(image, info, error)) return false;
    // Set last, so it changes only on success; being absolute, it stays valid if the working
    // directory changes before the package is loaded.
    info->fileName = QFileInfo(fileName).absoluteFilePath();
    return true;
}

} // namespace kx
