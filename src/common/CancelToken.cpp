#include "common/CancelToken.h"

#include <algorithm>
#include <coroutine>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace common {

CancelToken::CancelToken()
    : m_state(std::make_shared<CancelTokenState>())
{
}

void CancelToken::cancel() const
{
    // A coroutine resumed by an abort may drop the last other copy of this token.
    const auto state = m_state;
    if (state->m_cancelled)
        return;
    state->m_cancelled = true;
    for (const auto &reply : std::exchange(state->m_replies, {})) {
        // Checked on each turn: an earlier abort's continuation may delete a later reply.
        if (reply)
            reply->abort();
    }
    Q_EMIT state->cancelled();
}

bool CancelToken::isCancelled() const
{
    return m_state->m_cancelled;
}

void CancelToken::throwIfCancelled() const
{
    if (m_state->m_cancelled)
        throw Cancelled();
}

void abortReplies(QNetworkAccessManager &network)
{
    const auto found = network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<QNetworkReply>> replies(found.cbegin(), found.cend());
    for (const auto &reply : replies) {
        // Checked on each turn: an earlier abort's continuation may delete a later reply.
        if (reply && reply->isRunning())
            reply->abort();
    }
}

void CancelToken::abortOnCancel(QNetworkReply *reply) const
{
    if (!reply)
        return;
    if (m_state->m_cancelled) {
        reply->abort();
        return;
    }
    auto &replies = m_state->m_replies;
    std::erase_if(replies, [](const QPointer<QNetworkReply> &known) { return !known || known->isFinished(); });
    replies.emplace_back(reply);
}

namespace sleeping {

// Resumes a sleeper once, on whichever comes first: its timer or the token's
// notice. Both sources are connected through `context`; deleting it drops the
// other one's pending call, and `woken` covers a call already under way.
struct SleepWaker
{
    std::coroutine_handle<> sleeper;
    QObject *context = nullptr;
    bool woken = false;

    void wake()
    {
        if (woken)
            return;
        woken = true;
        context->deleteLater();
        sleeper.resume();
    }
};

class InterruptibleSleep final
{
public:
    InterruptibleSleep(std::chrono::milliseconds duration, const CancelToken &token)
        : m_duration(duration)
        , m_token(token)
    {
    }

    bool await_ready() const noexcept { return m_token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> sleeper)
    {
        auto waker = std::make_shared<SleepWaker>();
        waker->sleeper = sleeper;
        waker->context = new QObject;
        QTimer::singleShot(std::max(m_duration, std::chrono::milliseconds(0)), waker->context, [waker] { waker->wake(); });
        m_token.onCancelled(waker->context, [waker] { waker->wake(); });
    }

    void await_resume() const noexcept {}

private:
    std::chrono::milliseconds m_duration;
    const CancelToken &m_token;
};

} // namespace sleeping

QCoro::Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token)
{
    co_await sleeping::InterruptibleSleep(duration, token);
    token.throwIfCancelled();
}

} // namespace common
