#include "servicecalls.h"

#include "jobqueue.h"

#include <algorithm>

namespace ui {

namespace {

// The transfer's progress as the job's progress (0..1000), once the answer's size is known.
server::TransferWatch WatchOf(JobQueue::Context& job)
{
    server::TransferWatch watch;
    watch.cancel = job.cancelFlag();
    watch.progress = [&job](qint64 received, qint64 total) {
        if (total > 0)
            job.progress(static_cast<int>(std::min<qint64>(received * 1000 / total, 1000)));
    };
    return watch;
}

} // namespace

ServiceCalls::ServiceCalls(QObject* parent) : QObject(parent), m_jobs(std::make_unique<JobQueue>())
{
    connect(m_jobs.get(), &JobQueue::idle, this, &ServiceCalls::idle);
}

ServiceCalls::~ServiceCalls() = default;

// The answer functions below run on the owner's thread, from the queue this object owns.

void ServiceCalls::getRecommendation(const server::Endpoint& endpoint, const TCUST_INFO& rec)
{
    m_jobs->run<server::RecommendGetResult>(
        [endpoint, rec](JobQueue::Context& job) { return server::GetRecommendation(endpoint, rec, WatchOf(job)); },
        [this](server::RecommendGetResult&& answer, std::exception_ptr error) {
            Q_EMIT recommendationAnswered(answer, error);
        });
}

void ServiceCalls::downloadPackage(const server::Endpoint& endpoint, int fileId)
{
    m_jobs->run<server::PackageDownload>(
        [endpoint, fileId](JobQueue::Context& job) { return server::DownloadPackage(endpoint, fileId, WatchOf(job)); },
        [this](server::PackageDownload&& package, std::exception_ptr error) {
            Q_EMIT packageDownloaded(package, error);
        },
        [this](int permille) { Q_EMIT downloadProgressed(permille); });
}

void ServiceCalls::sendRecommendation(const server::Endpoint& endpoint, const TCUST_INFO& rec, QStringList lines)
{
    m_jobs->run<server::RecommendSendResult>(
        [endpoint, rec, lines = std::move(lines)](JobQueue::Context& job) mutable {
            server::TransferWatch watch;
            watch.cancel = job.cancelFlag();
            return server::SendRecommendation(endpoint, rec, true, true, lines, watch);
        },
        [this](server::RecommendSendResult&& sent, std::exception_ptr error) {
            Q_EMIT recommendationSent(sent, error);
        });
}

void ServiceCalls::cancelAll()
{
    m_jobs->cancelAll();
}

bool ServiceCalls::busy() const
{
    return m_jobs->busy();
}

} // namespace ui
