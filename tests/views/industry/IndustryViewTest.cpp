/*
 * Tests the industry list's pure helpers, the list screen's display and refresh states, and the
 * industry view built on a demo-mode state. The view tests set jobs in the state, pump events and
 * check what the view shows: loading and empty messages, filter menus and counts, rows that change
 * as the clock moves, the refresh cooldown, and the compact header. The row tests build painted
 * rows straight from a job and a time, checking their texts, progress and owner badge. They also
 * narrow a row step by step to check where its separators fall. One test checks that a refresh
 * changes only the rows that need it and keeps selection and scroll.
 */
#include "views/industry/IndustryView.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "views/industry/IndustryJobRow.h"
#include "views/industry/RowProbe.h"
#include "views/industry/IndustryList.h"
#include "views/industry/ListScreen.h"
#include "views/industry/ListWidgets.h"
#include "views/industry/ListScreenFixture.h"
#include "views/kit/DrawnTexts.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"

using records::EVEIndustryJob;
using views::ListDisplay;

namespace {

// Each job starts active with 10 runs and no dates; tests that need times set them.
EVEIndustryJob job(qint64 id, qint64 activity, const char *blueprint, std::optional<QString> product,
                   const char *location)
{
    EVEIndustryJob j;
    j.id = id;
    j.activityID = activity;
    j.blueprintTypeName = QString::fromLatin1(blueprint);
    j.productTypeName = std::move(product);
    j.locationName = QString::fromLatin1(location);
    j.status = QStringLiteral("active");
    j.runs = 10;
    return j;
}

// Activities 9, 1, 8 and 1; jobs 1 and 3 share a Jita location, and job 3 has no product.
const std::vector<EVEIndustryJob> Jobs{
    job(1, 9, "Fulleride Reaction Formula", QStringLiteral("Fulleride"), "Jita IV - Moon 4"),
    job(2, 1, "Raven Blueprint", QStringLiteral("Raven"), "Amarr VIII (Oris)"),
    job(3, 8, "Rifter Blueprint", std::nullopt, "Jita IV - Moon 4"),
    job(4, 1, "Drake Blueprint", QStringLiteral("Drake"), "Dodixie"),
};

// Keeps the jobs' order, so filter results are compared in list order.
std::vector<qint64> ids(const std::vector<EVEIndustryJob> &jobs)
{
    std::vector<qint64> out;
    for (const auto &j : jobs)
        out.push_back(j.id);
    return out;
}

class IndustryViewTest : public testsupport::ListScreenFixture
{
};


TEST(IndustryList, OptionsFiltersAndTitles)
{
    // The four jobs hold three distinct activities; the expected ids show duplicates merged and
    // the options sorted by id, with 9 last as Reactions.
    const auto options = views::activityOptions(Jobs);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].id, 1);
    EXPECT_EQ(options[1].id, 8);
    EXPECT_EQ(options[2].label, QStringLiteral("Reactions"));

    const struct {
        const char *why;
        const char *search;
        qint64 activity;
        std::vector<qint64> shown;
    } cases[] = {
        {"everything", "", 0, {1, 2, 3, 4}},
        {"case is ignored", "RAVEN", 0, {2}},
        {"a station's name finds its jobs, in list order", "jita", 0, {1, 3}},
        {"the blueprint name counts without a product", "rifter", 0, {3}},
        {"a blank is a character to find", " ", 0, {1, 2, 3, 4}},
        {"a trailing blank is not trimmed", "drake ", 0, {4}},
        {"activity and search together", "jita", 9, {1}},
        {"a filter for an activity no job has", "", 5, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // An activity of 0 filters nothing, so only the search narrows the first six cases.
        EXPECT_EQ(ids(views::filterJobs(Jobs, QString::fromLatin1(c.search), c.activity)), c.shown);
    }
    EXPECT_EQ(views::activityTitle(options, 0), QStringLiteral("All Activities"));
    EXPECT_EQ(views::activityTitle(options, 8), QStringLiteral("Invention"));
    // An id with no option falls back to the same title as 0.
    EXPECT_EQ(views::activityTitle(options, 5), QStringLiteral("All Activities"));
    // Shown count first, then the total, each with thousands separators.
    EXPECT_EQ(views::countsText(1234, 5678), QStringLiteral("1,234 of 5,678"));
}

TEST(ListScreen, DisplayStatesAndRefreshButton)
{
    // The two flags are loading and having items; items show the list even while loading.
    EXPECT_EQ(views::listDisplay(true, false), ListDisplay::Loading);
    EXPECT_EQ(views::listDisplay(false, false), ListDisplay::Empty);
    EXPECT_EQ(views::listDisplay(true, true), ListDisplay::List);
    EXPECT_EQ(views::listDisplay(false, true), ListDisplay::List);

    // The arguments are busy, allowed and seconds left; a zero wait with refreshing allowed reads
    // "Refresh".
    const auto busy = views::refreshButtonState(true, true, 0);
    EXPECT_TRUE(busy.busy);
    const auto ready = views::refreshButtonState(false, true, 0);
    EXPECT_EQ(ready.title, QStringLiteral("Refresh"));
    EXPECT_TRUE(ready.enabled);
    const auto waiting = views::refreshButtonState(false, false, 42);
    EXPECT_EQ(waiting.title, QStringLiteral("Wait 42s"));
    EXPECT_FALSE(waiting.enabled);
}

TEST_F(IndustryViewTest, ShowsLoadingEmptyAndTheList)
{
    views::IndustryView view(*state);
    view.setCharacter(pilot);
    view.resize(900, 600);
    view.show();
    settle();
    EXPECT_EQ(view.display(), ListDisplay::Empty);
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("No Industry Jobs")));

    // The loading flag is held per character id.
    state->isLoadingIndustry.set({{pilot.id, true}});
    settle();
    EXPECT_EQ(view.display(), ListDisplay::Loading);
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Loading industry jobs…")));
    // While loading, the refresh button is hidden rather than disabled.
    EXPECT_FALSE(view.refreshControl()->button()->isVisibleTo(&view));

    state->industryJobs.set({{pilot.id, Jobs}});
    settle();
    // A reload with jobs held keeps the list; only the toolbar shows it.
    EXPECT_EQ(view.display(), ListDisplay::List);
    EXPECT_EQ(view.rows()->rowCount(), 4);
    EXPECT_FALSE(view.refreshControl()->button()->isVisibleTo(&view));
    state->isLoadingIndustry.set({{pilot.id, false}});
    settle();
    // Only when loading ends does the button come back.
    EXPECT_TRUE(view.refreshControl()->button()->isVisibleTo(&view));
    EXPECT_EQ(view.refreshControl()->button()->text(), QStringLiteral("Refresh"));
}

TEST_F(IndustryViewTest, FiltersKeepOrderAndAStaleActivityShowsTheMessage)
{
    state->industryJobs.set({{pilot.id, Jobs}});
    views::IndustryView view(*state);
    view.setCharacter(pilot);
    view.show();
    settle();
    EXPECT_EQ(view.header()->counts()->text(), QStringLiteral("4 of 4"));

    const auto actions = view.header()->filterMenu()->actions();
    // The menu holds "all", a separator, then one action per activity in option order.
    ASSERT_EQ(actions.size(), 5); // all, divider, 1, 8, 9
    EXPECT_TRUE(actions[1]->isSeparator());
    // Index 2 is the first activity, 1, which only jobs 2 and 4 have.
    actions[2]->trigger();
    EXPECT_EQ(view.rows()->rowCount(), 2);
    EXPECT_EQ(view.header()->filterButton()->text(), QStringLiteral("Manufacturing"));

    // Search and activity combine, so "DRAKE" within activity 1 leaves job 4 alone.
    view.header()->searchField()->setText(QStringLiteral("DRAKE"));
    EXPECT_TRUE(view.header()->clearButton()->isVisibleTo(&view));
    ASSERT_EQ(view.rows()->rowCount(), 1);
    EXPECT_EQ(view.rows()->item(0).job.id, 4);
    // Clearing empties the search only; the activity filter stays.
    view.header()->clearButton()->click();
    EXPECT_FALSE(view.header()->clearButton()->isVisibleTo(&view));

    // A reload without that activity: the filter stays, the title falls back.
    view.setActivityFilter(5);
    // The title falls back, but the stale filter still applies, so nothing is shown out of four.
    EXPECT_EQ(view.header()->filterButton()->text(), QStringLiteral("All Activities"));
    EXPECT_EQ(view.header()->counts()->text(), QStringLiteral("0 of 4"));
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("No jobs match the current filter")));
}

TEST_F(IndustryViewTest, RowsFollowTheClock)
{
    EVEIndustryJob running = job(7, 8, "Rifter Blueprint", QStringLiteral("Rifter"), "Jita");
    running.startDate = Now.addSecs(-3600);
    running.endDate = Now.addSecs(60);
    // The expected text below shows the percent is cut, not rounded: 0.29 shows as 28%, and 0.425
    // later shows as 42%.
    running.probability = 0.29;
    state->industryJobs.set({{pilot.id, {running}}});
    views::IndustryView view(*state);
    view.setCharacter(pilot);
    view.show();
    settle();
    ASSERT_EQ(view.rows()->rowCount(), 1);
    // Reads the row as currently drawn on each call, so it sees the change after advanceTo.
    const auto row = [&view] { return rowprobe::shownRow(*view.list(), 0); };
    EXPECT_TRUE(row().progress.has_value());
    EXPECT_EQ(rowprobe::timeLeft(row()), QStringLiteral("1m"));
    EXPECT_EQ(rowprobe::state(row()), QStringLiteral("Active"));
    EXPECT_TRUE(rowprobe::texts(row()).contains(QStringLiteral("28% success")));
    const int runningHeight = view.list()->visualRect(view.rows()->index(0, 0)).height();

    // Moving to the end time turns the active job Ready and drops its progress.
    view.advanceTo(Now.addSecs(60));
    EXPECT_FALSE(row().progress.has_value());
    EXPECT_TRUE(rowprobe::timeLeft(row()).isEmpty());
    EXPECT_EQ(rowprobe::state(row()), QStringLiteral("Ready"));
    // Row sizes are laid out again before measuring, so the new height shows.
    view.list()->doItemsLayout();
    EXPECT_LT(view.list()->visualRect(view.rows()->index(0, 0)).height(), runningHeight)
        << "the row gives up its progress bar's room";
}

TEST(IndustryJobRow, ShowsWhatEachJobCallsFor)
{
    // A local time, so these row builds need no fixture.
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    records::EVECharacter owner;
    owner.id = 90000001;
    owner.name = QStringLiteral("Aria Solenne");
    // Takes the job by value and sets start and end as second offsets around now.
    const auto running = [&](EVEIndustryJob j, qint64 startIn, qint64 endIn) {
        j.startDate = now.addSecs(startIn);
        j.endDate = now.addSecs(endIn);
        return j;
    };
    // With no product, the title starts with the blueprint's name.
    EVEIndustryJob invention = running(job(1, 8, "Raven Blueprint", std::nullopt, "Jita"), -3600, 3600);
    invention.probability = 0.425;
    EVEIndustryJob manufacturingWithChance = running(job(2, 1, "Drake Blueprint", QStringLiteral("Drake"), "Jita"), -60, 60);
    manufacturingWithChance.probability = 0.5;
    manufacturingWithChance.runs = 1;
    EVEIndustryJob paused = running(job(3, 1, "Rifter Blueprint", QStringLiteral("Rifter"), "Amarr"), -60, 60);
    paused.status = QStringLiteral("paused");
    const struct {
        const char *name;
        views::JobItem item;
        QStringList title;
        QStringList detail;
        QStringList trailing;
        std::optional<double> progress;
    } cases[] = {
        {"an invention, with its chance", {invention, std::nullopt}, {"Raven Blueprint", "·", "Invention", "Invention"},
         {"Jita", "·", "10 runs", "·", "42% success"}, {"1h 0m", "Active"}, 0.5},
        {"a chance outside an invention is not shown", {manufacturingWithChance, owner}, {"Drake", "·", "Manufacturing", "Manufacturing"},
         {"Aria Solenne", "·", "Jita", "·", "1 run"}, {"1m", "Active"}, 0.5},
        {"a paused job: the status alone", {paused, std::nullopt}, {"Rifter", "·", "Manufacturing", "Manufacturing"},
         {"Amarr", "·", "10 runs"}, {"Paused"}, std::nullopt},
        {"an active job whose end has come is ready", {running(invention, -3600, 0), std::nullopt},
         {"Raven Blueprint", "·", "Invention", "Invention"}, {"Jita", "·", "10 runs", "·", "42% success"}, {"Ready"},
         std::nullopt},
        {"before its start the bar is empty", {running(invention, 60, 3600), std::nullopt},
         {"Raven Blueprint", "·", "Invention", "Invention"}, {"Jita", "·", "10 runs", "·", "42% success"}, {"1h 0m", "Active"},
         0.0},
        {"a job without length is full", {running(invention, 60, 60), std::nullopt},
         {"Raven Blueprint", "·", "Invention", "Invention"}, {"Jita", "·", "10 runs", "·", "42% success"}, {"1m", "Active"},
         1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty image is passed; the cases check only texts, progress and the portrait.
        const views::PaintedRow row = views::industryJobRow(c.item, now, QImage());
        ASSERT_EQ(row.lines.size(), 2u);
        QStringList title;
        for (const auto &part : row.lines[0].parts)
            title << part.text;
        QStringList detail;
        for (const auto &part : row.lines[1].parts)
            detail << part.text;
        QStringList trailing;
        for (const auto &line : row.trailing)
            trailing << line.parts.front().text;
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(trailing, c.trailing);
        EXPECT_EQ(row.progress, c.progress);
        // The detail line carries a portrait exactly when the item names an owner.
        EXPECT_EQ(row.lines[1].portrait.has_value(), c.item.owner.has_value()) << "the owner's badge leads the line";
    }
}

// Narrowed step by step, a row drops the part that no longer fits together with the
// "·" before it: a blueprint's name never ends its line in a dot.
TEST(IndustryJobRow, APartThatDoesNotFitGoesWithItsSeparator)
{
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    EVEIndustryJob blueprint = job(1, 8, "Capital Construction Parts Blueprint", std::nullopt,
                                   "Rens VI - Moon 8 - Brutor Tribe Treasury");
    blueprint.startDate = now.addSecs(-3600);
    blueprint.endDate = now.addSecs(3600);
    blueprint.probability = 0.425;
    records::EVECharacter owner;
    owner.id = 90000001;
    owner.name = QStringLiteral("Aria Solenne");
    // Runs once without an owner and once with one, since the owner's badge takes room on the
    // detail line.
    for (const auto &item : {views::JobItem{blueprint, std::nullopt}, views::JobItem{blueprint, owner}}) {
        SCOPED_TRACE(item.owner ? "with its owner" : "alone");
        const views::PaintedRow row = views::industryJobRow(item, now, QImage());
        // The list has no parent, so the unique_ptr owns it.
        std::unique_ptr<QListView> list(views::paintedRowList(QStringLiteral("jobs"), nullptr));
        views::paintedRows(list.get())->setRows({row}, {views::RowKey{0, 0, 1}});
        // The last two texts are the time left and the state, which mark the trailing column.
        const QStringList trailing = rowprobe::texts(row).mid(rowprobe::texts(row).size() - 2);
        // Widths 200 to 720 in steps of 4 give 131 layouts.
        for (int width = 200; width <= 720; width += 4) {
            SCOPED_TRACE(width);
            list->resize(width, 120);
            list->doItemsLayout();
            const std::vector<drawn::Text> texts = drawn::textsOf(*list->viewport());
            // Starts at the full width, so with no trailing text drawn every dot to the left is
            // checked.
            qreal column = width;
            for (const drawn::Text &text : texts)
                if (trailing.contains(text.text))
                    column = std::min(column, text.rect.left());
            // Reports each "·" that ends a line before the trailing column.
            for (const drawn::Text &dot : drawn::danglingSeparators(texts, column))
                ADD_FAILURE() << "a \u00B7 ends a line at x " << dot.rect.left();
        }
    }
}

TEST_F(IndustryViewTest, RefreshButtonComesBackWhenTheCooldownEnds)
{
    state->industryJobs.set({{pilot.id, Jobs}});
    views::IndustryView view(*state);
    view.setCharacter(pilot);
    view.show();
    settle();
    QToolButton *button = view.refreshControl()->button();
    // A click starts the cooldown, so the button shows the wait and is disabled.
    button->click();
    settle();
    EXPECT_EQ(button->text(), QStringLiteral("Wait 60s"));
    EXPECT_FALSE(button->isEnabled());

    // Nothing observed changes when the minute is over; the control's own look at the
    // end of the cooldown must bring the button back.
    clock->advance(60'000);
    // The control's own timer, armed for the cooldown's end, is found as a direct child.
    auto *pending = view.refreshControl()->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pending, nullptr);
    ASSERT_TRUE(pending->isActive());
    // The clock has already moved past the cooldown, so firing at once lets the control see it is
    // over without a real wait.
    pending->setInterval(0);
    // At most 20 passes, stopping as soon as the button is enabled.
    for (int i = 0; i < 20 && !button->isEnabled(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(button->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(IndustryViewTest, CompactFiltersShowAChipAndNoCounts)
{
    state->industryJobs.set({{pilot.id, Jobs}});
    // The second argument asks for the compact header, which has a chip in place of the counts
    // label.
    views::IndustryView view(*state, true);
    view.setCharacter(pilot);
    view.show();
    settle();
    ASSERT_NE(view.header()->chip(), nullptr);
    EXPECT_EQ(view.header()->counts(), nullptr);
    EXPECT_EQ(view.header()->chip()->title(), QStringLiteral("All Activities"));
    EXPECT_FALSE(view.header()->chip()->isActive());
    view.setActivityFilter(8);
    EXPECT_EQ(view.header()->chip()->title(), QStringLiteral("Invention"));
    EXPECT_TRUE(view.header()->chip()->isActive());
    // The chip's menu has the same five actions as the full header: all, separator and three
    // activities.
    EXPECT_EQ(view.header()->chip()->chipMenu()->actions().size(), 5);
}

// A refresh keeps the rows of the jobs that did not change, and the list stays where
// it was scrolled; another character's jobs touch nothing.
TEST_F(IndustryViewTest, RowsOfUnchangedJobsSurviveARefresh)
{
    records::EVECharacter other;
    other.id = 2112000002;
    other.name = QStringLiteral("Brann Okoye");
    state->characters.set({pilot, other});
    std::vector<EVEIndustryJob> mine;
    // Forty jobs make the list long enough to scroll.
    for (qint64 id = 1; id <= 40; ++id)
        mine.push_back(job(id, 1, "Raven Blueprint", QStringLiteral("Raven"), "Jita IV - Moon 4"));
    state->industryJobs.set({{pilot.id, mine}, {other.id, {job(900, 1, "Drake Blueprint", {}, "Dodixie")}}});
    views::IndustryView view(*state);
    view.setCharacter(pilot);
    view.resize(800, 400);
    view.show();
    settle();
    ASSERT_EQ(view.rows()->rowCount(), 40);
    QListView *list = view.list();
    // Row 20 is both current and selected, so both can be checked after the refresh.
    list->setCurrentIndex(view.rows()->index(20, 0));
    list->selectionModel()->select(view.rows()->index(20, 0), QItemSelectionModel::Select);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Records model resets and changed rows from here on.
    const rowprobe::ModelLog log(view.rows());

    // Changes only the other character's jobs, which must leave this view's model alone.
    state->industryJobs.mutate([](auto &all) { all[2112000002].push_back(job(901, 8, "Rifter Blueprint", {}, "Jita")); });
    settle();
    EXPECT_TRUE(log.changed.isEmpty()) << "another character's jobs";

    state->industryJobs.mutate([&](auto &all) {
        // Index 10 holds job id 11; its runs change, and job 41 is appended, which adds a row
        // without marking one as changed.
        all[pilot.id][10].runs = 99;
        all[pilot.id].push_back(job(41, 1, "Raven Blueprint", QStringLiteral("Raven"), "Jita IV - Moon 4"));
    });
    settle();
    ASSERT_EQ(view.rows()->rowCount(), 41);
    EXPECT_EQ(log.resets, 0);
    EXPECT_EQ(log.changed, QList<int>{10}) << "only the changed job's row repaints";
    EXPECT_EQ(view.rows()->item(10).job.runs, 99) << "the changed job shows its new runs";
    EXPECT_EQ(list->currentIndex().row(), 20);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(20, {}));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);

    // The clock's tick repaints and keeps the place too.
    view.advanceTo(Now.addSecs(600));
    EXPECT_EQ(log.resets, 0);
    EXPECT_EQ(list->currentIndex().row(), 20);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(20, {}));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

} // namespace
