// Load and save of a large notes file.  Modes (run.sh runs each in a
// process of its own):
//   bench_notes gen FILE UNITS   writes a notes file of UNITS items with history and notes
//   bench_notes load FILE        Open and every item; prints the milliseconds
//   bench_notes save FILE OUT    loads, then prints the milliseconds of SaveAs(OUT)
//   bench_notes save-tree FILE OUT   the same through the document tree
//   bench_notes write FILE OUT   the save's floor: FILE's bytes (read first, not
//                                timed) written to a temporary file beside OUT,
//                                flushed once and renamed over OUT
#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

class TBenchNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

// The least a safe save of the same bytes does: one write into a new file,
// one flush, one rename.  Prints the milliseconds.
int writeFloor(const char* source, const char* target)
{
    QByteArray bytes;
    {
        const int in = ::open(source, O_RDONLY | O_CLOEXEC);
        if (in < 0) return 1;
        char buffer[1 << 16];
        for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        ::close(in);
    }
    const QByteArray temporary = QByteArray(target) + ".tmp";
    QElapsedTimer t;
    t.start();
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 1;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) return 1;
        done += n;
    }
    if (::fdatasync(out) != 0 || ::close(out) != 0) return 1;
    if (::rename(temporary.constData(), target) != 0) return 1;
    std::printf("%lld\n", static_cast<long long>(t.elapsed()));
    return 0;
}

int run(int argc, char** argv)
{
    if (std::strcmp(argv[1], "write") == 0) return argc > 3 ? writeFloor(argv[2], argv[3]) : 2;
    const QString name = QString::fromLocal8Bit(argv[2]);
    auto* file = new TBenchNotesFile;
    IPtr<IPolyxNotesFile> notes(file);
    if (std::strcmp(argv[1], "gen") == 0) {
        const int units = argc > 3 ? std::atoi(argv[3]) : 20000;
        notes->GetStats()->SetOrigLCID(0x409);
        notes->GetStats()->SetXlatLCID(0x407);
        notes->GetStats()->SetOrigFileName(QStringLiteral("src\\Unit1.ofm"));
        for (int i = 0; i < units; ++i) {
            auto item = notes->CreateNotesItem();
            item->SetID(QStringLiteral("Form1.Label%1.Caption").arg(i));
            item->SetOrigText(QStringLiteral("Old text %1").arg(i));
            item->SetXlatText(QStringLiteral("Alter Text %1").arg(i));
            item->MoveCurrentToHistory(QStringLiteral("v1"));
            item->SetOrigText(QStringLiteral("Hello world number %1 & more \u00e4").arg(i));
            item->SetXlatText(QStringLiteral("Hallo Welt Nummer %1").arg(i));
            item->SetStatus(i % 3 == 0 ? rsUnTranslated : rsTranslated);
            if (i % 2 == 0) item->SetComment(QStringLiteral("checked %1").arg(i));
            notes->GetItems()->Add(IPtr<IInterface>(item));
        }
        notes->SaveAs(name);
        return 0;
    }
    QElapsedTimer t;
    t.start();
    notes->Open(name);
    const auto items = notes->GetItems();
    qint64 chars = 0;
    for (int i = 0; i < items->GetCount(); ++i) chars += items->GetI(i)->GetXlatText().size();
    if (std::strcmp(argv[1], "load") == 0) {
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
        return chars > 0 ? 0 : 1;
    }
    const bool tree = std::strcmp(argv[1], "save-tree") == 0;
    if ((std::strcmp(argv[1], "save") == 0 || tree) && argc > 3) {
        t.restart();
        // The road every save took before the streaming writer: the tree
        // built, changed and written by the indenting writer.
        if (tree) file->GetDocument();
        notes->SaveAs(QString::fromLocal8Bit(argv[3]));
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    int rc = 1;
    try {
        rc = run(argc, argv);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    }
    Finalize();
    return rc;
}
