// The writer thread of small fetched files (RAClientFetchWriter.cpp), as
// the fetches that hand it their files see it.
#pragma once

#include "RAClientFilesSupport.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace RAClientBase {

// Puts small fetched files (received whole) on disk, in order, while the
// client asks for the next one.  A job that fails records the first error;
// the walk learns of it when it waits for the writer.  (RAClientFetchWriter.cpp)
class TRAClient::TFetchWriter {
public:
    struct Job {
        QString target;
        QByteArray data;
        TDateTime date = 0;
        bool exists = false;
    };

    TFetchWriter();
    ~TFetchWriter();
    TFetchWriter(const TFetchWriter&) = delete;
    TFetchWriter& operator=(const TFetchWriter&) = delete;

    // Queues a file; waits while the queue is full.
    void Submit(Job job);
    // Whether a file for Target is queued or being written.
    bool IsPending(const QString& Target);
    // Waits until every job is done; the first failure since the last
    // wait, or an empty text.
    QString Wait();
    // Whether a job failed since the last wait (without waiting).
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t MaxQueued = 256;
    static constexpr std::size_t WakeBatch = 32;

    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    QSet<QString> pending_;
    QString error_;
    std::atomic<bool> failed_{false};
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

} // namespace RAClientBase
