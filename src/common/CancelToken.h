#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

namespace common {

// Thrown where cancelled work stops. Whoever cancelled expects it, so it is not an
// error to show.
class Cancelled final : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "Operation cancelled"; }
};

// The state every copy of one CancelToken shares. Emits cancelled() once.
class CancelTokenState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancelTokenState)

public:
    CancelTokenState() = default;

Q_SIGNALS:
    void cancelled();

private:
    friend class CancelToken;

    // Read by work on other threads too (isCancelled()).
    std::atomic<bool> m_cancelled = false;
    std::vector<QPointer<QNetworkReply>> m_replies;
};

// Cooperative cancellation for work on the main thread. Copies are cheap and share
// one state: whoever holds a copy may cancel, and every holder sees it. Work checks
// the token after each await (throwIfCancelled()); replies registered with
// abortOnCancel() and sleeps in common::sleepFor() end at once instead of running on.
// Work on a worker thread may check it too (isCancelled() and throwIfCancelled()
// only); everything else belongs to the main thread.
class CancelToken final
{
public:
    CancelToken();

    // Marks the token cancelled, aborts the registered replies that still exist,
    // then notifies. Coroutines awaiting those replies resume before cancel()
    // returns (a reply finishes inside abort()) and already see the token
    // cancelled. Later calls do nothing.
    void cancel() const;

    [[nodiscard]] bool isCancelled() const;
    void throwIfCancelled() const;

    // Copies of one token are the same token; separately made tokens never are.
    friend bool operator==(const CancelToken &a, const CancelToken &b) { return a.m_state == b.m_state; }

    // Aborts `reply` when the token is cancelled, or at once if it already is. A
    // reply destroyed before that is forgotten; it needs no unregistering.
    void abortOnCancel(QNetworkReply *reply) const;

    // Calls `slot` once, in an event-loop turn after cancel() (or after this call,
    // when the token is already cancelled), unless `context` is destroyed first.
    template<typename Slot>
    void onCancelled(QObject *context, Slot slot) const
    {
        if (m_state->m_cancelled)
            QMetaObject::invokeMethod(context, std::move(slot), Qt::QueuedConnection);
        else
            QObject::connect(m_state.get(), &CancelTokenState::cancelled, context, std::move(slot), Qt::QueuedConnection);
    }

private:
    std::shared_ptr<CancelTokenState> m_state;
};

// Sleeps like QCoro::sleepFor(), but throws Cancelled as soon as `token` is
// cancelled (in the event-loop turn after cancel()), or at once if it already is.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token);

// Aborts every reply of `network` still running. Each finishes inside this call, so
// whatever awaits it resumes now, while the owner of `network` still lives; a reply
// destroyed with its manager never finishes, and its awaiter would never resume.
void abortReplies(QNetworkAccessManager &network);

} // namespace common
