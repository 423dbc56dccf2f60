/*
 * Waits for one browser sign-in per state string. waitForCallback() registers a Waiting under its
 * state, starts its timeout timer and opens the authorize address, then suspends until the
 * Waiting's finished signal. Each ending path (deliver, cancel, timeout, a failed open) goes
 * through finish(), which takes the entry out of the table, so only the first ending counts and
 * later ones do nothing.
 */
#include "platform/BrowserSignIn.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrlQuery>

#include <qcorosignal.h>

#include "platform/CallbackUrl.h"

namespace platform {

// One waiting sign-in. Owned by shared pointers (the waiting coroutine holds one),
// never by a Qt parent: a queued signal must still find it alive when it resumes
// the coroutine.
class BrowserSignIn::Waiting final : public QObject
{
    Q_OBJECT

public:
    Result result;
    // Set before finished is emitted, so a waiter that arrives after it does not wait for a signal
    // that has already gone.
    bool done = false;
    QTimer timer;

signals:
    void finished();
};

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

BrowserSignIn::BrowserSignIn(UrlOpener opener, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener))
    , m_timeout(timeout)
{
}

BrowserSignIn::~BrowserSignIn()
{
    cancelAll();
}

QCoro::Task<BrowserSignIn::Result> BrowserSignIn::waitForCallback(QUrl authorizeUrl, QString state)
{
    // The coroutine keeps this pointer, so the Waiting outlives its removal from m_waiting until
    // the result is returned.
    auto waiting = std::make_shared<Waiting>();
    m_waiting.insert(state, waiting);
    waiting->timer.setSingleShot(true);
    waiting->timer.setInterval(m_timeout);
    // A timeout after another ending finds no entry in finish() and does nothing.
    connect(&waiting->timer, &QTimer::timeout, this, [this, state] { finish(state, Outcome::TimedOut); });
    waiting->timer.start();
    emit waitingStarted(state);

    if (!m_opener || !m_opener(authorizeUrl))
        finish(state, Outcome::OpenFailed);
    // The opener, or a slot of waitingStarted, may already have delivered the callback.
    if (!waiting->done)
        co_await qCoro(waiting.get(), &Waiting::finished);
    co_return waiting->result;
}

bool BrowserSignIn::deliver(const QUrl &callback)
{
    if (callback.scheme().compare(CallbackScheme, Qt::CaseInsensitive) != 0 || m_waiting.isEmpty())
        return false;
    const QString state = QUrlQuery(callback).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (m_waiting.contains(state)) {
        finish(state, Outcome::Callback, callback);
        return true;
    }
    // One waiting sign-in takes even a callback without a matching state; checking the state is
    // left to it.
    if (m_waiting.size() == 1) {
        finish(m_waiting.constBegin().key(), Outcome::Callback, callback);
        return true;
    }
    return false;
}

bool BrowserSignIn::submitPastedUrl(const QString &text)
{
    const auto url = parseCallbackUrl(text);
    return url && deliver(*url);
}

void BrowserSignIn::cancel(const QString &state)
{
    finish(state, Outcome::Cancelled);
}

void BrowserSignIn::cancelAll()
{
    // Copied first, because finish() removes entries from the table during the loop.
    const auto states = m_waiting.keys();
    for (const QString &state : states)
        finish(state, Outcome::Cancelled);
}

void BrowserSignIn::finish(const QString &state, Outcome outcome, const QUrl &callback)
{
    // Taking, not reading, the entry is what makes a second finish for the same state a no-op.
    const auto waiting = m_waiting.take(state);
    if (!waiting || waiting->done)
        return;
    waiting->timer.stop();
    waiting->done = true;
    waiting->result = Result{outcome, callback};
    emit waiting->finished();
    emit waitingFinished(state);
}

} // namespace platform

#include "BrowserSignIn.moc"
