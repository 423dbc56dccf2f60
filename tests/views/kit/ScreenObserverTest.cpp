/*
 * Tests ScreenObserver, which calls a render callback for a page widget only when the page is
 * visible. A hidden page, or a page in a hidden window, is only marked stale by changes and render
 * requests, and renders once when shown. Screen links an Observed hash to the callback, counts
 * renders and copies key 1. The checks cover the first render on first showing, catching up once,
 * not rendering without a change, and ignoring key 2, which the callback never reads.
 */
#include "views/kit/ScreenObserver.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "common/Observed.h"
#include "support/WaitUntil.h"

namespace {

// Delivers posted events, then processes the rest, so any deferred render runs before counts are
// checked.
void finishTurn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct Screen
{
    common::Observed<QHash<qint64, int>> values;
    QWidget window;
    // Owned by window, so it is deleted with it.
    QWidget *page = new QWidget(&window);
    int renders = 0;
    int shown = 0;
    // Declared last, so it is built after values and page, which its callback uses, and destroyed
    // before them.
    views::ScreenObserver observer{page, [this] {
                                       ++renders;
                                       shown = values.of(1);
                                   }};
};

} // namespace

TEST(ScreenObserver, AHiddenScreenWaitsAndCatchesUpOnceWhenShown)
{
    Screen s;
    EXPECT_EQ(s.renders, 0) << "the first render waits for the first showing";

    s.window.show();
    EXPECT_EQ(s.renders, 1);

    s.values.setAt(1, 5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.renders == 2; }));
    EXPECT_EQ(s.shown, 5);

    s.page->hide();
    s.values.setAt(1, 6);
    s.values.setAt(1, 7);
    // A render request while hidden only marks the observer stale.
    s.observer.renderNow();
    finishTurn();
    EXPECT_EQ(s.renders, 2) << "hidden: changes and requests only mark it stale";
    EXPECT_TRUE(s.observer.isStale());

    s.page->show();
    // Two changes arrived while hidden, but one render shows the latest value, 7.
    EXPECT_EQ(s.renders, 3) << "showing renders once";
    EXPECT_EQ(s.shown, 7);
    finishTurn();
    EXPECT_EQ(s.renders, 3);

    s.page->hide();
    s.page->show();
    finishTurn();
    EXPECT_EQ(s.renders, 3) << "nothing changed while hidden: nothing to catch up";

    s.values.setAt(2, 1);
    finishTurn();
    EXPECT_EQ(s.renders, 3) << "another key than the one shown";
}

TEST(ScreenObserver, AScreenInAHiddenWindowWaitsForTheWindow)
{
    Screen s;
    s.window.show();
    s.window.hide();
    s.values.setAt(1, 3);
    finishTurn();
    // The change landed while the window was hidden, so the count stays at the first render.
    EXPECT_EQ(s.renders, 1);
    s.window.show();
    EXPECT_EQ(s.renders, 2);
    EXPECT_EQ(s.shown, 3);
}
