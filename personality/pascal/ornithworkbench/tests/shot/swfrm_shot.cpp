// Shows the credits window on the display the environment names, lets it
// run for a number of frames and saves what it drew.
//   swfrm_shot OUT.png FRAMES
// Exit code 0 when the image was saved; 2 and a message otherwise.
#include "ornithworkbench/SWFrm.h"

#include "rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: swfrm_shot OUT.png FRAMES\n");
        return 2;
    }
    const int frames = QString::fromLocal8Bit(argv[2]).toInt();
    try {
        SWFrm::TSWForm form;
        form.SetItems(
            {QStringLiteral("First line of the credits"), QStringLiteral("Second line"), QStringLiteral("Third")});
        form.resize(640, 480);
        form.show();
        form.SetActive(true);
        QElapsedTimer t;
        t.start();
        while (form.Frame < frames && t.elapsed() < 20000) app.processEvents(QEventLoop::AllEvents, 50);
        const QImage shot = form.grabFramebuffer();
        if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "could not grab or save the frame\n");
            return 2;
        }
        std::printf("frames %d\n", form.Frame);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
