// The Pascal file-symbols stand-in over the Free Pascal compiler.
#include "fpcfilesymbols/FpcFileSymbols.h"

#include "hostcore/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace fpcfilesymbols {

QString compiler()
{
    const QString fromEnv = qEnvironmentVariable("KX_FPC");
    return fromEnv.isEmpty() ? QStringLiteral("fpc") : fromEnv;
}

std::shared_ptr<TOrnithErrorArray> compileErrors(const QString& FileName, const QString& Text)
{
    QTemporaryDir work;
    if (!work.isValid()) return {};
    const QFileInfo source(FileName);
    const QString copy = work.filePath(source.fileName());
    {
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(Text.toUtf8());
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    kx::ProcessRun run;
    run.program = compiler();
    run.arguments = {QStringLiteral("-Se50"),
                     QStringLiteral("-ve"),
                     QStringLiteral("-FE") + out,
                     QStringLiteral("-FU") + out,
                     QStringLiteral("-Fu") + source.absolutePath(),
                     QStringLiteral("-Fi") + source.absolutePath(),
                     copy};
    run.workingDirectory = work.path();
    run.timeoutSeconds = 60;
    const kx::ProcessOutcome outcome = kx::ExecWaitToString(run);
    if (!outcome.started) return {};
    // "Shapes.pas(7,3) Error: Identifier not found "x""
    static const QRegularExpression message(QStringLiteral(R"(^(.+)\((\d+),(\d+)\) (?:Error|Fatal): (.*)$)"));
    QList<TOrnithErrorRecord> records;
    for (const QString& line : outcome.output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = message.match(line.trimmed());
        if (!m.hasMatch() || QFileInfo(m.captured(1)).fileName() != source.fileName()) continue;
        TOrnithErrorRecord r;
        r.StartLine = r.EndLine = m.captured(2).toInt();
        r.StartColumn = r.EndColumn = m.captured(3).toInt();
        r.Message = m.captured(4);
        records << r;
    }
    return std::make_shared<TOrnithErrorArray>(records);
}

namespace {

// The file symbols of one module: its error source compiles the buffer of
// the open module of the file asked for (the file on disk when none is
// open).
class TFpcFileSymbols : public TInterfacedObject, public IOrnithFileSymbols, public IOrnithErrorSource {
public:
    KX_INTERFACES(IOrnithFileSymbols, IOrnithErrorSource)
    explicit TFpcFileSymbols(QString FileName) : fileName_(std::move(FileName)) {}

    HResult GetFileName(QString& FileName) override
    {
        FileName = fileName_;
        return S_OK;
    }
    HResult GetSymbolCount(int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolName(int32_t, QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolKind(int32_t, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolLine(int32_t, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult FindSymbol(const QString&, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetUsedFileCount(int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetUsedFileName(int32_t, QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetErrorSource(IPtr<IOrnithErrorSource>& Source) override
    {
        Source = IPtr<IOrnithErrorSource>(this);
        return S_OK;
    }

    HResult GetErrorCount(const QString& FileName, int32_t& Count) override
    {
        std::shared_ptr<TOrnithErrorArray> errors;
        const HResult r = GetErrors(FileName, errors);
        Count = errors ? errors->ElementCount() : 0;
        return r;
    }
    HResult Refresh(const QString&) override { return S_OK; }
    HResult GetWarningsEnabled(bool& Enabled) override
    {
        Enabled = false;
        return S_OK;
    }
    HResult SetWarningsEnabled(bool) override { return ORNITH_E_NOTIMPL; }
    HResult GetErrors(const QString& FileName, std::shared_ptr<TOrnithErrorArray>& Errors) override
    {
        QString text;
        if (const IPtr<TDocumentModule> m = kx::findModule(FileName)) {
            text = m->Buffer()->Text();
        } else {
            QFile f(FileName);
            if (!f.open(QIODevice::ReadOnly)) return ORNITH_E_FAIL;
            text = QString::fromUtf8(f.readAll());
        }
        Errors = compileErrors(FileName, text);
        return Errors ? S_OK : ORNITH_E_FAIL;
    }

private:
    QString fileName_;
};

bool fpcPascalFile(const QString& FileName)
{
    const QString ext = QFileInfo(FileName).suffix();
    return ext.compare(u"pas", Qt::CaseInsensitive) == 0 || ext.compare(u"opr", Qt::CaseInsensitive) == 0;
}

} // namespace

kx::RegistrationHandle install()
{
    return kx::addModuleInterfaceProvider([](TDocumentModule* Module, const TGUID& Iid) -> IPtr<IInterface> {
        if (Iid != IOrnithFileSymbols::IID || !fpcPascalFile(Module->FileName())) return {};
        return IPtr<IInterface>(static_cast<IOrnithFileSymbols*>(new TFpcFileSymbols(Module->FileName())));
    });
}

// ---- canned file symbols ----------------------------------------------------------

HResult TCannedFileSymbols::GetErrorSource(IPtr<IOrnithErrorSource>& Source)
{
    ++SourceRequests;
    if (Mode == SourceFails) return ORNITH_E_FAIL;
    if (Mode != NoSource) Source = IPtr<IOrnithErrorSource>(this);
    return S_OK;
}

HResult TCannedFileSymbols::GetErrors(const QString& FileName, std::shared_ptr<TOrnithErrorArray>& Result)
{
    Requested << FileName;
    if (Mode == ErrorsFail) return ORNITH_E_FAIL;
    if (Mode == NoArray) return S_OK;
    Result = std::make_shared<TOrnithErrorArray>(Errors);
    if (Mode == LockedArray) Result->SetLocked(true);
    LastArray = Result;
    return S_OK;
}

} // namespace fpcfilesymbols
