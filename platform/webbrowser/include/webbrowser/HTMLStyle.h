// An element's inline style: the "style" attribute read and written as an
// ordered list of declarations, with the positioning facets.
#pragma once

#include "webbrowser/Export.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class THTMLElement;

class WEBBROWSER_EXPORT THTMLStyle {
public:
    explicit THTMLStyle(std::shared_ptr<THTMLElement> element) : element_(std::move(element)) {}

    // "name: value; ..." (names upper-case in the legacy dialect).
    QString cssText() const;
    void setCssText(const QString& text);

    // A property's value as written ("" when absent).
    QString getPropertyValue(const QString& name) const;
    // An empty value removes the property.
    void setProperty(const QString& name, const QString& value);

    QString position() const { return getPropertyValue(QStringLiteral("position")); }
    void setPosition(const QString& v) { setProperty(QStringLiteral("position"), v); }
    QString top() const { return getPropertyValue(QStringLiteral("top")); }
    void setTop(const QString& v) { setProperty(QStringLiteral("top"), v); }
    QString left() const { return getPropertyValue(QStringLiteral("left")); }
    void setLeft(const QString& v) { setProperty(QStringLiteral("left"), v); }
    QString width() const { return getPropertyValue(QStringLiteral("width")); }
    void setWidth(const QString& v) { setProperty(QStringLiteral("width"), v); }
    QString height() const { return getPropertyValue(QStringLiteral("height")); }
    void setHeight(const QString& v) { setProperty(QStringLiteral("height"), v); }
    // The z-index as a number (0 for "auto" or none).
    int zIndex() const;
    void setZIndex(int z) { setProperty(QStringLiteral("z-index"), QString::number(z)); }

    // Whole pixels of a length in px (0 for another unit or none).
    int pixelTop() const { return pixels(top()); }
    int pixelLeft() const { return pixels(left()); }
    int pixelWidth() const { return pixels(width()); }
    int pixelHeight() const { return pixels(height()); }
    void setPixelTop(int v) { setTop(QString::number(v) + QLatin1String("px")); }
    void setPixelLeft(int v) { setLeft(QString::number(v) + QLatin1String("px")); }
    void setPixelWidth(int v) { setWidth(QString::number(v) + QLatin1String("px")); }
    void setPixelHeight(int v) { setHeight(QString::number(v) + QLatin1String("px")); }
    // The number of a length in its own unit.
    double posTop() const { return number(top()); }
    double posLeft() const { return number(left()); }
    double posWidth() const { return number(width()); }
    double posHeight() const { return number(height()); }

    using Declarations = std::vector<std::pair<QString, QString>>;
    // Parses "a: b; c: d" leniently: names lower-case, values trimmed,
    // empty declarations dropped; semicolons inside quotes or brackets
    // do not split.
    static Declarations parse(const QString& text);
    static QString write(const Declarations& d, bool upperNames);
    static int pixels(const QString& length);
    static double number(const QString& length);

private:
    std::shared_ptr<THTMLElement> element_;
};
