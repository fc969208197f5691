#pragma once
// The main window's service requests off the GUI thread: the extraction request's count, the
// package download and the report of the shown lines. They share the scratch file "get.tmp" and so
// run one after another on one queue. Each job takes copies of the endpoint and the session
// record; its answer is handed back on the owner's thread by a signal.

#include "endpoint.h"
#include "package.h"
#include "recommend.h"
#include "struct.h"

#include <QObject>
#include <QStringList>

#include <exception>
#include <memory>

namespace ui {

class JobQueue;

class ServiceCalls : public QObject {
    Q_OBJECT
public:
    explicit ServiceCalls(QObject* parent = nullptr);
    ~ServiceCalls() override;

    void getRecommendation(const server::Endpoint& endpoint, const TCUST_INFO& rec);
    void downloadPackage(const server::Endpoint& endpoint, int fileId);
    // Reports `lines` (the answer is not waited for by the member).
    void sendRecommendation(const server::Endpoint& endpoint, const TCUST_INFO& rec, QStringList lines);

    // Asks every queued and running request to stop early; their answers are still handed back.
    void cancelAll();
    bool busy() const;

Q_SIGNALS:
    // An exception a request threw comes as `error` with a default answer.
    void recommendationAnswered(const server::RecommendGetResult& answer, std::exception_ptr error);
    void packageDownloaded(const server::PackageDownload& package, std::exception_ptr error);
    void recommendationSent(const server::RecommendSendResult& sent, std::exception_ptr error);
    // The package download's progress (0..1000), once the answer's size is known.
    void downloadProgressed(int permille);
    void idle();

private:
    std::unique_ptr<JobQueue> m_jobs;
};

} // namespace ui
