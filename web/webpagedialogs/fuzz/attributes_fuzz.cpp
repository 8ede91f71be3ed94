// Any bytes as a page the browser control loads; every table, image and
// input of it (the first few of each) is handed to its dialog, which loads
// the element's attributes, describes it (HTML), has a field changed and is
// cancelled: the page is then written exactly as before.  A new table
// inserted at the end of the body and cancelled leaves it as before too.
#include "webpagedialogs/HTMLImageDlg.h"
#include "webpagedialogs/HTMLInputDlg.h"
#include "webpagedialogs/HTMLTableDlg.h"

#include "webbrowser/HTMLWriter.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

QString written(TWebBrowserEx& b) { return THTMLWriter::write(b.Document().get(), hdLegacy, false); }

template <class D>
void cancelRun(TWebBrowserEx& b, THTMLElement* e, const std::function<void(D&)>& change)
{
    const QString before = written(b);
    {
        D d;
        d.SetWebBrowser(&b);
        d.SetElement(e);
        d.FormShow();
        (void)d.HTML();
        change(d);
        d.FormClose(mrCancel);
    }
    if (written(b) != before) std::abort();
}

} // namespace

// Fontconfig keeps its caches to the end of the process (the application
// that loads it is never freed here); that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("KPX_HEADLESS", "1");
    kxfuzz::application<QApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TWebBrowserEx b;
    if (kx::web::Failed(b.LoadFromBytes(bytes)) || !b.Document()->body()) return 0;
    std::vector<THTMLElement::Ptr> tables, images, inputs;
    for (THTMLElement* e : b.Document()->all()) {
        auto keep = [e](std::vector<THTMLElement::Ptr>& into) {
            if (into.size() < 4) into.push_back(std::static_pointer_cast<THTMLElement>(e->self()));
        };
        if (e->isTable()) keep(tables);
        if (e->isImg()) keep(images);
        if (e->isInput()) keep(inputs);
    }
    for (const auto& t : tables)
        cancelRun<THTMLTableDialog>(b, t.get(), [](THTMLTableDialog& d) {
            d.RowsEdit->setText(QStringLiteral("2"));
            d.ColsEdit->setText(QStringLiteral("2"));
            d.BorderEdit->setText(QStringLiteral("7"));
            d.HeightEdit->clear();
        });
    for (const auto& i : images)
        cancelRun<THTMLImageDialog>(b, i.get(), [](THTMLImageDialog& d) {
            d.WidthEdit->setText(QStringLiteral("9"));
            d.SrcCombo->setEditText(QStringLiteral("/x/a.gif"));
        });
    for (const auto& i : inputs)
        cancelRun<THTMLInputDialog>(b, i.get(), [](THTMLInputDialog& d) {
            d.NameEdit->setText(QStringLiteral("n"));
            d.MaxLengthEdit->clear();
        });
    const QString before = written(b);
    {
        THTMLTableDialog d;
        d.SetWebBrowser(&b);
        try {
            d.SetHTMLTag(QStringLiteral("TABLE"));
            d.FormShow();
            d.RowsEdit->setText(QStringLiteral("4"));
            d.FormClose(mrCancel);
        } catch (const EAbort&) {
            // The control refused the element (the message went through the dialog service).
        }
    }
    if (written(b) != before) std::abort();
    return 0;
}
