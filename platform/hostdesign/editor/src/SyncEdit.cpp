// The tokenizer of template code (see SyncEdit.h).
#include "hostdesign/SyncEdit.h"

TSyncEditTemplateParser::TSyncEditTemplateParser(QByteArray Code, QByteArray Delimiter,
                                                 std::function<bool(const QString&)> AcceptName)
    : code_(std::move(Code)), delimiter_(std::move(Delimiter)), accept_(std::move(AcceptName))
{
}

qsizetype TSyncEditTemplateParser::pointAt(qsizetype i, QString* name) const
{
    const qsizetype d = delimiter_.size();
    if (d == 0 || code_.mid(i, d) != delimiter_) return -1;
    const qsizetype close = code_.indexOf(delimiter_, i + d);
    if (close < 0 || close == i + d) return -1;
    const QByteArray between = code_.mid(i + d, close - i - d);
    for (const char c : between)
        if (uchar(c) <= ' ') return -1;
    *name = QString::fromUtf8(between);
    if (accept_ && !accept_(*name)) return -1;
    return close + d;
}

bool TSyncEditTemplateParser::Next()
{
    if (pos_ >= code_.size()) return false;
    start_ = pos_;
    QString name;
    if (const qsizetype end = pointAt(pos_, &name); end > 0) {
        kind_ = Point;
        name_ = name;
        end_ = pos_ = end;
        return true;
    }
    // Text up to the next point token (a delimiter that opens none is text).
    kind_ = Text;
    name_.clear();
    qsizetype i = pos_ + 1;
    for (; !delimiter_.isEmpty() && i < code_.size(); ++i) {
        QString ignored;
        if (code_.at(i) == delimiter_.at(0) && pointAt(i, &ignored) > 0) break;
    }
    if (delimiter_.isEmpty()) i = code_.size();
    end_ = pos_ = i;
    return true;
}
