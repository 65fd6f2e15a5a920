// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keychain_secure_store.h"

#include <QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Leaves the deletion to the event loop, because the job may still be inside its finished signal
// when the waiting coroutine resumes and lets go of it.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobType>
using JobPointer = std::unique_ptr<JobType, DeleteLater>;

template<typename JobType>
JobPointer<JobType> makeJob(const QString &service, const QString &key)
{
    JobPointer<JobType> job(new JobType(service));
    // The pointer owns the job, so the job must not delete itself as well: its error and its text
    // are read after it has finished.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds answerTimeout)
    : m_service(std::move(service))
    , m_answerTimeout(answerTimeout)
{
}

QCoro::Task<bool> KeychainSecureStore::run(QKeychain::Job *job)
{
    // Listen before starting so that an immediate answer is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, m_answerTimeout);
    job->start();
    const auto answer = co_await std::move(finished);
    // An empty answer means that the time-out passed before the signal came.
    if (!answer.has_value()) {
        throw SecureStoreError(QStringLiteral("The keychain did not answer."));
    }
    // A missing entry is an answer and not a failure: read turns the false into nullopt, and
    // remove ignores it.
    switch (job->error()) {
    case QKeychain::NoError:
        co_return true;
    case QKeychain::EntryNotFound:
        co_return false;
    default:
        throw SecureStoreError(job->errorString());
    }
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Owned by this coroutine's frame, so the bare pointer given to run stays valid throughout the
    // wait and the text can be read afterwards.
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    const bool found = co_await run(job.get());
    if (!found) {
        co_return std::nullopt;
    }
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    // Deleting what is not there leaves the store as wanted.
    co_await run(job.get());
}
