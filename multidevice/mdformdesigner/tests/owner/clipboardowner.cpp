// The X clipboard's other end for the clipboard tests: a process on a real
// X display (the test's Xvfb) that copies components or pastes what the
// clipboard holds through the designer's clipboard.
//     mdclipboardowner copy    copies Rectangle1 and Text1, prints "ready",
//                              and keeps the clipboard until its input closes
//     mdclipboardowner paste   prints each component of the clipboard stream
//                              as form text, then "entries N"
#include "mdformdesigner/ZuvEditors.h"

#include "TwoComponents.h"
#include "rtl/ObjectStream.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

extern "C" const char* Initialize();
extern "C" void Finalize();

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "%s\n", error);
        return 2;
    }
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    int rc = 0;
    if (mode == "copy") {
        const QByteArray components = twoComponents();
        TMemoryStream stream;
        stream.Write(components.constData(), components.size());
        ZuvEditors::CopyStreamToClipboard(stream);
        std::printf("ready\n");
        std::fflush(stdout);
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0) app.quit();
        });
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        app.exec();
    } else if (mode == "paste") {
        try {
            const QByteArray bytes = ZuvEditors::GetClipboardStream()->ToByteArray();
            int entries = 0;
            qsizetype pos = 0;
            while (pos < bytes.size() && bytes[pos] != '\0') {
                std::fputs(ObjectBinaryToText(bytes, pos).constData(), stdout);
                ++entries;
            }
            std::printf("entries %d\n", entries);
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            rc = 1;
        }
    } else {
        std::fprintf(stderr, "usage: mdclipboardowner copy|paste\n");
        rc = 2;
    }
    Finalize();
    return rc;
}
