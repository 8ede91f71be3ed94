// The stand-in agent's hostile failure kinds: answers that break the
// protocol's good faith rather than its format, written frame by frame so
// that tests can hold the client against them (see Failure in
// StandInAgent.h).
#include "StandInAgent.h"

#include <QJsonArray>

#include <chrono>
#include <thread>

using namespace rezaveza;

namespace standin {

namespace {

// Byte k of fetched data: k*31 mod 251, as the scripts' pattern streams.
QByteArray patternBytes(qint64 from, qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 k = 0; k < n; ++k) b[k] = char(((from + k) * 31) % 251);
    return b;
}

int resultIndexOf(const TRUDServerCall& c)
{
    const int n = c.ParamCount();
    return n > 0 && c.Method().params[n - 1].direction == TRUDParameterDirection::Return ? n - 1 : -1;
}

// A stream result that announces `size` bytes and carries `sent` (-1:
// without end, whatever the client says), then ends as complete.
[[noreturn]] void streamAnswer(TRUDServerCall& c, qint64 size, qint64 sent)
{
    const int r = resultIndexOf(c);
    if (r < 0 || c.Method().params[r].dataType != TRUDDataType::Stream)
        throw Exception(QStringLiteral("%1 has no stream result").arg(c.Method().name));
    QList<WireValue> values;
    for (int i = 0; i < c.ParamCount(); ++i) values.append(WireValue::null());
    const int sizeParam = c.IndexOf(QStringLiteral("Size"));
    if (sizeParam >= 0) values[sizeParam] = WireValue::ofInt64(size);
    values[r] = WireValue::ofStream(size);
    c.SendRaw(encodeFrames(FrameType::Result, encodeValues(values)));
    constexpr qint64 kPiece = 16384;
    for (qint64 at = 0; sent < 0 || at < sent; at += kPiece) {
        const qint64 n = sent < 0 ? kPiece : std::min(kPiece, sent - at);
        const QByteArray piece = patternBytes(at, n);
        c.SendRaw(
            encodeStreamData(std::uint32_t(r), piece.constData(), std::uint32_t(n))); // raises once the client went
    }
    c.SendRaw(encodeFrames(FrameType::StreamEnd, encodeStreamEnd({std::uint32_t(r), 0})));
    c.AnsweredByHand();
}

// A flat JSON list of about `size` bytes of JSON text: a listing (the
// folder, then per entry name, attributes and, as the method has them,
// date, time, size and translation flag) for ListFiles and ListFilesEx,
// name and value pairs for any other method (GetEnvEx).
QJsonArray wideList(const TRUDServerCall& c, qint64 size)
{
    const QString method = c.Method().name.section(QLatin1Char('.'), 1);
    const bool listing = method.startsWith(QLatin1String("ListFiles"));
    const bool stamps = method == QLatin1String("ListFilesEx") || (listing && c.GetBool(2));
    const bool flags = method == QLatin1String("ListFilesEx");
    QJsonArray out;
    qint64 bytes = 2;
    if (listing) {
        out.append(c.GetString(0));
        bytes += c.GetString(0).size() + 3;
    }
    for (qint64 k = 0; bytes < size; ++k) {
        const QString name = QStringLiteral("entry%1.txt").arg(k, 9, 10, QLatin1Char('0'));
        QStringList fields{name};
        if (listing) {
            fields << QStringLiteral("32");
            if (stamps)
                fields << QStringLiteral("22881") << QStringLiteral("25088") << QString::number(1000 + k % 9000);
            if (flags) fields << QStringLiteral("f");
        } else {
            fields << QStringLiteral("/usr/local/lib/value/%1").arg(k);
        }
        for (const QString& field : fields) {
            out.append(field);
            bytes += field.size() + 3; // quotes and comma
        }
    }
    return out;
}

} // namespace

bool misbehave(TRUDServerCall& c, const Failure& f)
{
    if (f.kind == QLatin1String("overlong")) streamAnswer(c, f.size, f.extra < 0 ? -1 : f.size + f.extra);
    if (f.kind == QLatin1String("short")) streamAnswer(c, f.size, f.size / 2);
    if (f.kind == QLatin1String("stall")) c.StallWithKeepAlives();
    if (f.kind == QLatin1String("trickle")) {
        // The header of a result message far longer than what follows,
        // then one byte every delayMs: each read gets something in time.
        c.SendRaw(QByteArray::fromHex("0000400006"));
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, f.delayMs)));
            c.SendRaw(QByteArray(1, '\0'));
        }
    }
    if (f.kind == QLatin1String("callbacks")) {
        int cb = -1;
        for (int i = 0; i < c.ParamCount(); ++i)
            if (c.Method().params[i].dataType == TRUDDataType::Callback && c.HasCallback(i)) cb = i;
        if (cb < 0) throw Exception(QStringLiteral("no callback to call"));
        for (qint64 k = 0;; ++k) c.CallBack(cb, QJsonValue(QJsonArray{0, QStringLiteral("step %1").arg(k)}));
    }
    if (f.kind == QLatin1String("deep")) {
        // Every folder holds one folder: a listing without end.
        const QString dir = c.GetString(0);
        const int r = resultIndexOf(c);
        c.SetJson(r, QJsonArray{dir, QStringLiteral("d"), QStringLiteral("16"), QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("f")});
        return true;
    }
    if (f.kind == QLatin1String("wide")) {
        c.SetJson(resultIndexOf(c), wideList(c, f.size));
        return true;
    }
    return false;
}

} // namespace standin
