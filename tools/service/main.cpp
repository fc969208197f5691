// quibrant-service: the local stand-in for the web service, for running the program by hand.
//   quibrant-service --port N [--data DIR] [--https CERT KEY]

#include "service_double.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

std::atomic<bool> g_quit{false};

void OnSignal(int)
{
    g_quit = true;
}

int Usage()
{
    QTextStream(stderr) << "usage: quibrant-service --port N [--data DIR] [--https CERT KEY]\n";
    return 2;
}

const char* StatusName(service::MemberStatus s)
{
    switch (s) {
    case service::MemberStatus::Active:
        return "active";
    case service::MemberStatus::ApplyFirst:
        return "must apply first";
    case service::MemberStatus::Blocked:
        return "blocked";
    case service::MemberStatus::Withdrawn:
        return "withdrawn";
    }
    return "";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    service::ServiceOptions options;
    int port = -1;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--port" && i + 1 < args.size()) {
            bool ok = false;
            port = args[++i].toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return Usage();
        } else if (a == u"--data" && i + 1 < args.size()) {
            options.dataDir = args[++i];
        } else if (a == u"--https" && i + 2 < args.size()) {
            options.certFile = args[++i];
            options.keyFile = args[++i];
        } else {
            return Usage();
        }
    }
    if (port < 0)
        return Usage();

    service::ServiceDouble double_(options);
    QTextStream out(stdout);
    if (!double_.errorString().isEmpty()) {
        QTextStream(stderr) << "quibrant-service: " << double_.errorString() << "\n";
        return 1;
    }
    if (!double_.start(port)) {
        QTextStream(stderr) << "quibrant-service: " << double_.errorString() << "\n";
        return 1;
    }
    out << "serving " << double_.baseUrl() << "\n";
    out << "accounts (id / password, level, status):\n";
    for (const service::Member& m : double_.data().members)
        out << "  " << m.id << " / " << m.password << ", level " << m.level << ", " << StatusName(m.status)
            << (m.fileId ? QStringLiteral(", package %1").arg(m.fileId) : QString()) << "\n";
    out.flush();

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_quit && double_.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double_.stop();
    return 0;
}
