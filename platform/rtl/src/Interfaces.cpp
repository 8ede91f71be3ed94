#include "rtl/Interfaces.h"

#include <QUuid>

TInterfacedObject::~TInterfacedObject() = default;

QString TGUID::toString() const
{
    return QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
        .arg(D1, 8, 16, QLatin1Char('0'))
        .arg(D2, 4, 16, QLatin1Char('0'))
        .arg(D3, 4, 16, QLatin1Char('0'))
        .arg(D4[0], 2, 16, QLatin1Char('0'))
        .arg(D4[1], 2, 16, QLatin1Char('0'))
        .arg(D4[2], 2, 16, QLatin1Char('0'))
        .arg(D4[3], 2, 16, QLatin1Char('0'))
        .arg(D4[4], 2, 16, QLatin1Char('0'))
        .arg(D4[5], 2, 16, QLatin1Char('0'))
        .arg(D4[6], 2, 16, QLatin1Char('0'))
        .arg(D4[7], 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool TGUID::fromString(const QString& text, TGUID* out)
{
    const QString t = text.trimmed();
    const QString body = (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) ? t.mid(1, t.size() - 2) : t;
    if (body.size() != 36) return false;
    const QByteArray raw = body.toLatin1();
    TGUID g = parse(raw.constData());
    if (g.isNull() && body != QStringLiteral("00000000-0000-0000-0000-000000000000")) return false;
    if (out) *out = g;
    return true;
}

TGUID TGUID::create()
{
    const QUuid u = QUuid::createUuid();
    TGUID g;
    g.D1 = u.data1;
    g.D2 = u.data2;
    g.D3 = u.data3;
    for (int k = 0; k < 8; ++k) g.D4[k] = u.data4[k];
    return g;
}
