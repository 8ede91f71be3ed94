// The stand-in agent as a program: prints the port it listens on (one line
// on standard output) and serves until it is terminated.
#include "StandInAgent.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    try {
        standin::Settings settings = standin::parseSettings(args);
        const int port = settings.port;
        standin::StandInAgent agent(std::move(settings));
        rezaveza::TRUDServer server(agent.registry(), agent.serverOptions());
        server.Listen(port);
        std::printf("%d\n", server.ServerPort());
        std::fflush(stdout);
        return app.exec();
    } catch (const Exception& e) {
        std::fprintf(stderr, "standinagent: %s\n", e.Message().toLocal8Bit().constData());
        return 2;
    }
}
