// Style sheets parsed from text: a producer over the text, the caret at
// "|" (taken out) or at the end, and the small hand-written schema of the
// exact cases (tests/css/small.xml).
#pragma once

#include "markupcompletion/CSSParser.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

inline const QString kSmallCss = QStringLiteral(KX_MARKUP_TEST_DIR "/css/small.xml");

// A producer over a copy of Text (kept alive with it).
class TextProducer {
public:
    explicit TextProducer(QByteArray Text) : text_(std::move(Text)), buffer_(&text_)
    {
        buffer_.open(QIODevice::ReadOnly);
        producer_ = IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, QStringLiteral("test.css")));
    }
    const IPtr<IMLBufferProducer>& get() const { return producer_; }

private:
    QByteArray text_;
    QBuffer buffer_;
    IPtr<IMLBufferProducer> producer_;
};

// Splits "text|more" into the text and the caret offset.
inline std::pair<QByteArray, int> withCaret(QByteArray Text)
{
    const qsizetype caret = Text.indexOf('|');
    if (caret < 0) return {Text, int(Text.size())};
    Text.remove(caret, 1);
    return {Text, int(caret)};
}

// Parses up to the caret; the producer lives as long as the parse's tokens.
struct CSSParse {
    explicit CSSParse(const QByteArray& Marked, TStyleSheetParser* Parser = nullptr)
    {
        auto [text, caret] = withCaret(Marked);
        producer = std::make_unique<TextProducer>(text);
        if (!Parser) {
            own = std::make_unique<TStyleSheetParser>();
            Parser = own.get();
        }
        parser = Parser;
        parser->SetBufferAndPoint(producer->get(), caret);
        sheet = parser->Parse();
    }
    std::unique_ptr<TextProducer> producer;
    std::unique_ptr<TStyleSheetParser> own;
    TStyleSheetParser* parser = nullptr;
    TStyleSheet sheet;
};
