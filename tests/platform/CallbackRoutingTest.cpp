/*
 * Tests BrowserSignIn, which opens a login address through an injected opener and returns a
 * coroutine task. The task ends when a callback in the app's scheme carrying the matching state
 * arrives, or on cancel, timeout or a failed open. Callbacks come in through deliver or
 * submitPastedUrl and are routed by their state query item. When only one sign-in is waiting, a
 * callback without a matching state still goes to it. QCoro::waitFor runs the event loop until
 * each task finishes.
 */
#include "platform/BrowserSignIn.h"

#include <QUrlQuery>

#include <gtest/gtest.h>
#include <qcorotask.h>

using platform::BrowserSignIn;

namespace {

// The code defaults to a fixed value, so most calls vary only the state used for routing.
QUrl callbackWith(const QString &state, const QString &code = QStringLiteral("code"))
{
    return QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=%1&state=%2").arg(code, state));
}

// Records what the sign-in would have shown in the browser.
struct RecordingOpener
{
    // A pointer, so every copy of the opener held by BrowserSignIn appends to the test's own list.
    QList<QUrl> *opened;
    bool operator()(const QUrl &url) const
    {
        opened->append(url);
        return true;
    }
};

} // namespace

TEST(CallbackRouting, EachSignInReceivesTheCallbackOfItsOwnState)
{
    QList<QUrl> opened;
    BrowserSignIn browser(RecordingOpener{&opened});
    // Both tasks are created before anything is delivered, so two sign-ins are waiting at once.
    auto first = browser.waitForCallback(QUrl(QStringLiteral("https://login/a")), QStringLiteral("s1"));
    auto second = browser.waitForCallback(QUrl(QStringLiteral("https://login/b")), QStringLiteral("s2"));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(browser.isWaiting());

    // With two waiting, s3 matches neither state, and there is no lone waiter to fall back to.
    EXPECT_FALSE(browser.deliver(callbackWith(QStringLiteral("s3"))))
        << "with two waiting, a stranger's callback goes to neither";
    EXPECT_FALSE(browser.deliver(QUrl(QStringLiteral("https://evil/?state=s1&code=x")))) << "only our scheme";
    EXPECT_TRUE(browser.deliver(callbackWith(QStringLiteral("s2"), QStringLiteral("c2"))));
    // Surrounding spaces and the trailing newline of a pasted address are accepted.
    EXPECT_TRUE(browser.submitPastedUrl(QStringLiteral("  eveauth-quillmere://quillmere?code=c1&state=s1 \n")));

    // Both callbacks were delivered above, so waitFor only collects results that are already set.
    const auto a = QCoro::waitFor(first);
    const auto b = QCoro::waitFor(second);
    ASSERT_EQ(a.outcome, BrowserSignIn::Outcome::Callback);
    ASSERT_EQ(b.outcome, BrowserSignIn::Outcome::Callback);
    EXPECT_EQ(QUrlQuery(a.callback).queryItemValue(QStringLiteral("code")), QStringLiteral("c1"));
    EXPECT_EQ(QUrlQuery(b.callback).queryItemValue(QStringLiteral("code")), QStringLiteral("c2"));
    EXPECT_FALSE(browser.isWaiting());
    // Both waits have finished, so s1 no longer matches anything and the callback is refused.
    EXPECT_FALSE(browser.deliver(callbackWith(QStringLiteral("s1")))) << "a finished sign-in takes nothing more";
}

TEST(CallbackRouting, ALoneSignInReceivesACallbackWithAnotherState)
{
    // It then fails the state check itself, instead of waiting for ten minutes.
    QList<QUrl> opened;
    BrowserSignIn browser(RecordingOpener{&opened});
    auto waiting = browser.waitForCallback(QUrl(QStringLiteral("https://login/a")), QStringLiteral("mine"));
    // The callback has no state item at all, yet it is accepted because only one sign-in waits.
    EXPECT_TRUE(browser.deliver(QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=x"))));
    EXPECT_EQ(QCoro::waitFor(waiting).outcome, BrowserSignIn::Outcome::Callback);
}

TEST(CallbackRouting, CancelTimeoutAndBrowserFailureEndTheWait)
{
    QList<QUrl> opened;
    BrowserSignIn browser(RecordingOpener{&opened});
    auto cancelled = browser.waitForCallback(QUrl(QStringLiteral("https://login/a")), QStringLiteral("s1"));
    auto other = browser.waitForCallback(QUrl(QStringLiteral("https://login/b")), QStringLiteral("s2"));
    // Cancelling by state ends only the s1 wait; s2 stays until cancelAll.
    browser.cancel(QStringLiteral("s1"));
    EXPECT_EQ(QCoro::waitFor(cancelled).outcome, BrowserSignIn::Outcome::Cancelled);
    EXPECT_TRUE(browser.isWaiting()) << "cancelling one leaves the other waiting";
    browser.cancelAll();
    EXPECT_EQ(QCoro::waitFor(other).outcome, BrowserSignIn::Outcome::Cancelled);

    // A 1 ms timeout lets the timer fire while waitFor runs the event loop.
    BrowserSignIn impatient(RecordingOpener{&opened}, std::chrono::milliseconds(1));
    auto timedOut = impatient.waitForCallback(QUrl(QStringLiteral("https://login/c")), QStringLiteral("s3"));
    EXPECT_EQ(QCoro::waitFor(timedOut).outcome, BrowserSignIn::Outcome::TimedOut);
    EXPECT_FALSE(impatient.isWaiting());

    BrowserSignIn noBrowser([](const QUrl &) { return false; });
    auto failed = noBrowser.waitForCallback(QUrl(QStringLiteral("https://login/d")), QStringLiteral("s4"));
    EXPECT_EQ(QCoro::waitFor(failed).outcome, BrowserSignIn::Outcome::OpenFailed);
    EXPECT_FALSE(noBrowser.isWaiting());
}

TEST(CallbackRouting, DefaultTimeoutIsTenMinutes)
{
    EXPECT_EQ(BrowserSignIn::DefaultTimeout, std::chrono::minutes(10));
}
