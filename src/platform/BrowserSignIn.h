#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

namespace platform {

// Hands an address to something outside the application (the user's browser).
// False when it could not be handed over.
using UrlOpener = std::function<bool(const QUrl &)>;

// The production opener: QDesktopServices::openUrl.
[[nodiscard]] UrlOpener desktopUrlOpener();

// Waits for the browser to come back. Each sign-in opens its authorize address and
// waits, keyed by its `state`, until a callback arrives (from the URL-scheme handler
// via CallbackServer, or pasted by the user), the user cancels, or the timeout
// passes. A callback goes to the sign-in whose state it carries, so two sign-ins
// never receive each other's code; one that matches none goes to the only waiting
// sign-in, if there is exactly one, which then rejects it for its state.
class BrowserSignIn final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserSignIn)

public:
    enum class Outcome { Callback, Cancelled, TimedOut, OpenFailed };
    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        QUrl callback; // set only for Outcome::Callback
    };

    static constexpr std::chrono::milliseconds DefaultTimeout = std::chrono::minutes(10);

    explicit BrowserSignIn(UrlOpener opener, std::chrono::milliseconds timeout = DefaultTimeout,
                           QObject *parent = nullptr);
    ~BrowserSignIn() override;

    // `state` must be unique among waiting sign-ins (a fresh random value is).
    [[nodiscard]] QCoro::Task<Result> waitForCallback(QUrl authorizeUrl, QString state);

    // True when a waiting sign-in took the callback.
    bool deliver(const QUrl &callback);
    // The paste-the-link fallback: true when the text is a callback address and a
    // waiting sign-in took it.
    bool submitPastedUrl(const QString &text);

    void cancel(const QString &state);
    void cancelAll();

    [[nodiscard]] bool isWaiting() const { return !m_waiting.isEmpty(); }

signals:
    void waitingStarted(const QString &state);
    void waitingFinished(const QString &state);

private:
    class Waiting;

    void finish(const QString &state, Outcome outcome, const QUrl &callback = {});

    UrlOpener m_opener;
    std::chrono::milliseconds m_timeout;
    QHash<QString, std::shared_ptr<Waiting>> m_waiting;
};

} // namespace platform
