// The code writer base's text: held in memory in blocks that never move,
// moved to an overflow file when memory runs out, appended to as pieces and
// formatted lines, saved through a temporary file.
#include "webserviceeditors/WSDLWriter.h"

#include "rtl/FileUtils.h"
#include "rtl/FormatAppend.h"
#include "rtl/LargePages.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The text's blocks: a small first one, so that a small text takes little
// memory, then blocks of one large page each.  A large block is asked for
// in a large page where the system gives one on request, since touching
// each fresh small page for the first time costs more than writing into it.
constexpr qsizetype kFirstBlock = qsizetype(64) << 10;
constexpr qsizetype kLargeBlock = qsizetype(2) << 20;

// The text moved to the overflow file, read back whole.
QByteArray readOverflow(QTemporaryFile& file)
{
    file.flush();
    QByteArray text;
    kx::readFileBytes(file.fileName(), &text);
    return text;
}

// A text saved while written is saved under the name it was given.
QString savingElsewhere(const QString& fileName, const QString& savingAs)
{
    return QStringLiteral("Cannot create file \"%1\". The text is being saved as \"%2\"")
        .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(savingAs));
}

} // namespace

void TWSDLWriter::TTextBlock::TFree::operator()(char* p) const { std::free(p); }

// ---- the text

bool TWSDLWriter::reserveMemory(qsizetype n)
{
    if (!stream_ && memorySize_ + n > memoryLimit_) return false;
    if (filling_ < blocks_.size() && blocks_[filling_].capacity - blocks_[filling_].size >= n) return true;
    qsizetype room = 0;
    for (std::size_t i = filling_; i < blocks_.size() && room < n; ++i) room += blocks_[i].capacity - blocks_[i].size;
    if (stream_ && room < n) {
        // Saved while written: once a large block is held, the blocks go to
        // the file and are filled again instead of new ones being added.
        qsizetype held = 0;
        for (const TTextBlock& block : blocks_) held += block.capacity;
        if (held >= kLargeBlock) {
            flushStream();
            room = held;
        }
    }
    while (room < n) {
        const qsizetype capacity = blocks_.empty() ? kFirstBlock : kLargeBlock;
        char* data = static_cast<char*>(capacity == kLargeBlock
                                            ? std::aligned_alloc(std::size_t(kLargeBlock), std::size_t(capacity))
                                            : std::malloc(std::size_t(capacity)));
        if (!data) return false;
        TTextBlock block;
        block.data.reset(data);
        block.capacity = capacity;
        if (capacity == kLargeBlock) kx::AdviseLargePages(data, std::size_t(capacity));
        try {
            blocks_.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return false;
        }
        room += capacity;
    }
    return true;
}

template <class Unit>
void TWSDLWriter::fillMemory(const Unit* in, qsizetype n)
{
    memorySize_ += n;
    while (n > 0) {
        TTextBlock& block = blocks_[filling_];
        const qsizetype part = std::min(n, block.capacity - block.size);
        if constexpr (std::is_same_v<Unit, char>) std::memcpy(block.data.get() + block.size, in, std::size_t(part));
        else std::transform(in, in + part, block.data.get() + block.size, [](Unit c) { return char(c); });
        block.size += part;
        in += part;
        n -= part;
        if (block.size == block.capacity) ++filling_;
    }
}

void TWSDLWriter::moveToOverflow()
{
    // Memory ran out: the text moves to a file created exclusively
    // (a fresh name, mode 0600) in the temporary folder.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/w$d1XXXXXX"));
    if (!file->open())
        throw EFCreateError(
            QStringLiteral("Cannot create the overflow file in %1: %2").arg(QDir::tempPath(), file->errorString()));
    for (const TTextBlock& block : blocks_)
        if (file->write(block.data.get(), block.size) != block.size)
            throw EStreamError(QStringLiteral("Stream write error"));
    blocks_.clear();
    blocks_.shrink_to_fit();
    filling_ = 0;
    memorySize_ = 0;
    overflow_ = std::move(file);
}

void TWSDLWriter::write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

void TWSDLWriter::write(const char* bytes, qsizetype n)
{
    // The high bits of every byte gathered (a loop without an early exit).
    unsigned char high = 0;
    for (const char c : QByteArrayView(bytes, n)) high |= static_cast<unsigned char>(c);
    if (high >= 0x80) nonAscii_ = true;
    if (!overflow_) {
        if (reserveMemory(n)) {
            fillMemory(bytes, n);
            return;
        }
        if (stream_) {
            // No room to be had: the bytes go to the file after the blocks.
            flushStream();
            QString error;
            if (!stream_->write(QByteArrayView(bytes, n), &error)) throw EFCreateError(error);
            streamed_ += n;
            return;
        }
        moveToOverflow();
    }
    if (overflow_->write(bytes, n) != n) throw EStreamError(QStringLiteral("Stream write error"));
}

void TWSDLWriter::WriteStr(const QString& text) { Put(QStringView(text)); }

void TWSDLWriter::Put(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0) return;
    // ASCII text, nearly all of it, goes straight into the text in memory
    // without a UTF-8 copy of its own; the rest as write takes it.
    const char16_t* in = text.utf16();
    if (filling_ < blocks_.size()) {
        // Narrowed into the block being filled while the high bits are
        // gathered; kept only when all of it was ASCII.
        TTextBlock& block = blocks_[filling_];
        if (block.capacity - block.size > n && memorySize_ + n <= memoryLimit_) {
            char* out = block.data.get() + block.size;
            char16_t high = 0;
            for (qsizetype i = 0; i < n; ++i) {
                high |= in[i];
                out[i] = char(in[i]);
            }
            if (high < 0x80) {
                block.size += n;
                memorySize_ += n;
                return;
            }
        }
    }
    if (!overflow_ && std::all_of(in, in + n, [](char16_t c) { return c < 0x80; }) && reserveMemory(n)) {
        fillMemory(in, n);
        return;
    }
    write(text.toUtf8());
}

void TWSDLWriter::putAsciiSlow(const char* ascii, qsizetype n)
{
    if (n == 0) return;
    if (!overflow_ && reserveMemory(n)) {
        fillMemory(ascii, n);
        return;
    }
    write(ascii, n);
}

void TWSDLWriter::PutBlanks(qsizetype n)
{
    static constexpr char kBlanks[] = "                                                                ";
    constexpr qsizetype kRun = qsizetype(sizeof(kBlanks) - 1);
    for (; n > 0; n -= kRun) putAscii(kBlanks, std::min(n, kRun));
}

void TWSDLWriter::PutPadded(QStringView text, qsizetype width, bool right)
{
    if (!right) Put(text);
    PutBlanks(width - text.size());
    if (right) Put(text);
}

void TWSDLWriter::WriteLn(const QString& text)
{
    WriteStr(text);
    write(QByteArrayLiteral("\r\n"));
}

void TWSDLWriter::WriteLn(const QString& format, std::initializer_list<TVarRec> args)
{
    // Formatted into the writer's one line buffer, which keeps its room.
    formatted_.resize(0);
    FormatAppend(formatted_, format, std::span<const TVarRec>(args.begin(), args.size()));
    formatted_ += QLatin1String("\r\n");
    WriteStr(formatted_);
}

void TWSDLWriter::WriteFmt(const QString& format, std::initializer_list<TVarRec> args)
{
    formatted_.resize(0);
    FormatAppend(formatted_, format, std::span<const TVarRec>(args.begin(), args.size()));
    WriteStr(formatted_);
}

void TWSDLWriter::WriteFeedback(const QString& format, const QStringList& args)
{
    if (FOnWrite) FOnWrite(format, args);
}

QByteArray TWSDLWriter::DataToUTF8String() const
{
    if (stream_) {
        QByteArray text;
        kx::readFileBytes(stream_->temporaryPath(), &text);
        for (const TTextBlock& block : blocks_) text.append(block.data.get(), block.size);
        return text;
    }
    if (!overflow_) {
        QByteArray text;
        text.reserve(memorySize_);
        for (const TTextBlock& block : blocks_) text.append(block.data.get(), block.size);
        return text;
    }
    return readOverflow(*overflow_);
}

QString TWSDLWriter::DataToString() const { return QString::fromUtf8(DataToUTF8String()); }

qint64 TWSDLWriter::Size() const { return overflow_ ? overflow_->size() : streamed_ + memorySize_; }

void TWSDLWriter::Clear()
{
    overflow_.reset();
    stream_.reset();
    streamed_ = 0;
    // The blocks stay as room for the next text (a C++ source after its
    // header).
    for (TTextBlock& block : blocks_) block.size = 0;
    filling_ = 0;
    memorySize_ = 0;
    nonAscii_ = false;
}

void TWSDLWriter::flushBlocks(std::vector<TTextBlock>& blocks, kx::AtomicFileWriter& stream)
{
    QString error;
    for (TTextBlock& block : blocks) {
        if (block.size > 0 && !stream.write(QByteArrayView(block.data.get(), block.size), &error))
            throw EFCreateError(error);
        block.size = 0;
    }
}

void TWSDLWriter::flushStream()
{
    flushBlocks(blocks_, *stream_);
    streamed_ += memorySize_;
    memorySize_ = 0;
    filling_ = 0;
}

void TWSDLWriter::SaveWhileWriting(const QString& fileName)
{
    if (stream_) throw EFCreateError(savingElsewhere(fileName, stream_->path()));
    auto stream = std::make_unique<kx::AtomicFileWriter>();
    QString error;
    if (!stream->open(fileName, std::nullopt, &error)) throw EFCreateError(error);
    if (overflow_) {
        if (!stream->write(readOverflow(*overflow_), &error)) throw EFCreateError(error);
        streamed_ = overflow_->size();
        overflow_.reset();
    }
    stream_ = std::move(stream);
    flushStream();
}

void TWSDLWriter::saveText(const QString& fileName, std::vector<TTextBlock>& blocks, QTemporaryFile* overflow,
                           kx::AtomicFileWriter* stream, bool nonAscii)
{
    // Whether the text is all ASCII is known from its writing: reading it
    // through again costs as much as a good part of writing it.
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    QString error;
    if (stream) {
        if (stream->path() != fileName) throw EFCreateError(savingElsewhere(fileName, stream->path()));
        flushBlocks(blocks, *stream);
        if (!nonAscii) {
            if (!stream->commit(&error)) throw EFCreateError(error);
            return;
        }
        // The byte-order mark goes first: the text saved so far follows it
        // in a file of its own (rare: a text with a byte from 0x80 up).
        kx::AtomicFileWriter marked;
        QFile saved(stream->temporaryPath());
        if (!saved.open(QIODevice::ReadOnly)) throw EFCreateError(saved.errorString());
        if (!marked.open(fileName, std::nullopt, &error) || !marked.write(QByteArrayView(kByteOrderMark, 3), &error))
            throw EFCreateError(error);
        for (QByteArray piece; !(piece = saved.read(qint64(1) << 20)).isEmpty();)
            if (!marked.write(piece, &error)) throw EFCreateError(error);
        if (saved.error() != QFileDevice::NoError) throw EFCreateError(saved.errorString());
        if (!marked.commit(&error)) throw EFCreateError(error);
        stream->discard();
        return;
    }
    std::vector<QByteArrayView> pieces;
    if (nonAscii) pieces.emplace_back(kByteOrderMark, 3);
    QByteArray fromFile;
    if (overflow) {
        fromFile = readOverflow(*overflow);
        pieces.emplace_back(fromFile);
    } else {
        for (const TTextBlock& block : blocks)
            if (block.size > 0) pieces.emplace_back(block.data.get(), block.size);
    }
    if (!kx::writeFileAtomically(fileName, pieces, std::nullopt, &error)) throw EFCreateError(error);
}

void TWSDLWriter::WriteToFile(const QString& fileName)
{
    saveText(fileName, blocks_, overflow_.get(), stream_.get(), nonAscii_);
    if (stream_) Clear();
    ReportWritten(fileName);
}

void TWSDLWriter::ReportWritten(const QString& fileName)
{
    if (!Global_WSDLGenFlags.contains(WSDLGenFlags::wfQuietMode))
        WriteFeedback(QStringLiteral("Writing: %s\r\n"), {fileName});
}

TWSDLWriter::TText TWSDLWriter::TakeText()
{
    TText text;
    if (stream_) {
        // Saved while written: what is left goes to the file here, and the
        // blocks stay as room for the next text.
        flushStream();
        text.stream_ = std::move(stream_);
    } else {
        text.blocks_ = std::move(blocks_);
        text.overflow_ = std::move(overflow_);
        blocks_.clear();
    }
    text.nonAscii_ = nonAscii_;
    streamed_ = 0;
    filling_ = 0;
    memorySize_ = 0;
    nonAscii_ = false;
    return text;
}

void TWSDLWriter::TText::SaveTo(const QString& fileName) const
{
    saveText(fileName, blocks_, overflow_.get(), stream_.get(), nonAscii_);
}
