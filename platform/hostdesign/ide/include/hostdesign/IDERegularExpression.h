// The host's regular-expression object (TIDERegularExpression) over Qt's
// regular expressions: a pattern set once, then matched against texts.
//
//     TIDERegularExpression re;
//     re.SetPattern("[\\\\/:\\*\\?<>|]");
//     if (re.Match(typed)) ...   // a character a file name may not hold
#pragma once

#include <QRegularExpression>
#include <QString>

class TIDERegularExpression {
public:
    TIDERegularExpression() = default;
    explicit TIDERegularExpression(const QString& Pattern) { SetPattern(Pattern); }
    void SetPattern(const QString& Pattern) { re_.setPattern(Pattern); }
    QString Pattern() const { return re_.pattern(); }
    bool IsValid() const { return re_.isValid(); }
    // Whether the pattern matches anywhere in the text (false for an
    // invalid pattern).
    bool Match(const QString& Text) const { return re_.isValid() && re_.match(Text).hasMatch(); }

private:
    QRegularExpression re_;
};
