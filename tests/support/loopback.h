#pragma once
// A real HTTP(S) server on 127.0.0.1 and an ephemeral port, run in a thread for one test, plus a
// temporary program folder for the scratch files.

#include <httplib.h>

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server))
    {}
    ~LoopbackServer() { Stop(); }

    httplib::Server& http() { return *m_server; }

    // Binds to a free port and serves in a thread. Returns false when binding failed.
    bool Start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() is ignored until the loop runs, so a test that stops at once must wait for it.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    void Stop()
    {
        ReleaseHangs();
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    QString BaseUrl(const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/").arg(QLatin1String(scheme)).arg(m_port);
    }

    // For handlers that must stall: blocks until the test ends (or ReleaseHangs).
    void HangUntilReleased()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_released; });
    }
    void ReleaseHangs()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }

    // The raw query value "key" of the last request a handler recorded.
    std::string lastKey;
    std::string lastPath;
    int hits = 0;

    void Record(const httplib::Request& req)
    {
        std::lock_guard lock(m_mutex);
        lastPath = req.path;
        lastKey = req.has_param("key") ? req.get_param_value("key") : std::string();
        ++hits;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

} // namespace testsupport
