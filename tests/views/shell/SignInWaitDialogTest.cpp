/*
 * Checks that the dialog attached to a browser sign-in is shown only while a callback is awaited.
 * Pasting a callback link and pressing Return must complete the wait as a Callback and hide the
 * dialog. Its Cancel button must end a second wait as Cancelled.
 */
#include "views/shell/SignInWaitDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/BrowserSignIn.h"

namespace {

// Finds the dialog among the parent's children by its object name.
views::SignInWaitDialog *dialogOf(QWidget &parent)
{
    return parent.findChild<views::SignInWaitDialog *>(QStringLiteral("sign-in-wait"));
}

} // namespace

TEST(SignInWaitDialog, ShowsWhileASignInWaitsTakesAPastedLinkAndCancels)
{
    QWidget window;
    // The opener reports success, so the sign-in page counts as opened without a real browser.
    platform::BrowserSignIn browser([](const QUrl &) { return true; });
    views::SignInWaitDialog::attach(browser, &window);
    ASSERT_TRUE(dialogOf(window));
    EXPECT_FALSE(dialogOf(window)->isVisible());

    auto pasted = browser.waitForCallback(QUrl(QStringLiteral("https://login.example/authorize")), QStringLiteral("s1"));
    QCoreApplication::processEvents();
    auto *dialog = dialogOf(window);
    EXPECT_TRUE(dialog->isVisible());

    auto *field = dialog->findChild<QLineEdit *>();
    field->setText(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=s1"));
    QTest::keyClick(field, Qt::Key_Return);
    // The pasted link carries the same state "s1" the wait was started with.
    const auto result = QCoro::waitFor(std::move(pasted));
    EXPECT_EQ(result.outcome, platform::BrowserSignIn::Outcome::Callback);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible()) << "no sign-in is waiting any more";

    auto cancelled = browser.waitForCallback(QUrl(QStringLiteral("https://login.example/authorize")), QStringLiteral("s2"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible());
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)).outcome, platform::BrowserSignIn::Outcome::Cancelled);
}
