// The parts of a painted row's line that show whole or not at all: a count, an amount
// or a date cut short would read as another number ("1…" for "13 runs") or a bare
// month ("May …").
#include <memory>

#include <QApplication>
#include <QListView>

#include <gtest/gtest.h>

#include "common/DateText.h"
#include "records/IndustryRules.h"
#include "views/global/GlobalWalletRows.h"
#include "views/industry/IndustryJobRow.h"
#include "views/kit/DrawnTexts.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"

namespace whole_line_parts_test {

namespace {

// A fixed now, so relative dates and the job's remaining time read the same on every run.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// An active job of 13 runs, started an hour before Now and ending two hours after it.
records::EVEIndustryJob runningJob()
{
    records::EVEIndustryJob job;
    job.id = 1;
    job.activityID = 1;
    job.blueprintTypeID = 601;
    job.blueprintTypeName = QStringLiteral("Rifter Blueprint");
    job.productTypeName = QStringLiteral("Rifter");
    job.locationName = QStringLiteral("Jita IV - Moon 4");
    job.runs = 13;
    job.status = QStringLiteral("active");
    job.startDate = Now.addSecs(-3600);
    job.endDate = Now.addSecs(7200);
    return job;
}

records::EVECharacter pilot()
{
    records::EVECharacter c;
    c.id = 90000001;
    c.name = QStringLiteral("Aria Solenne");
    return c;
}

// A donation two days old; its date is the part that must show whole.
records::EVEWalletJournalEntry donation()
{
    records::EVEWalletJournalEntry entry;
    entry.id = 1;
    entry.date = Now.addDays(-2);
    entry.refType = QStringLiteral("player_donation");
    entry.amount = 1500000;
    entry.description = QStringLiteral("Brin Okoro deposited cash");
    return entry;
}

// A sale three days old; its quantity-at-price text and its date must show whole.
records::EVEWalletTransaction sale()
{
    records::EVEWalletTransaction transaction;
    transaction.id = 1;
    transaction.date = Now.addDays(-3);
    transaction.typeName = QStringLiteral("Tritanium");
    transaction.quantity = 1500;
    transaction.unitPrice = 4.25;
    return transaction;
}

} // namespace

// Narrowed step by step, in three font sizes, a row shows each of these parts whole or
// drops it together with the "·" before it, never a part of it.
TEST(WholeLineParts, ACountAnAmountOrADateShowsWholeOrGoesWithItsSeparator)
{
    const records::EVEIndustryJob job = runningJob();
    const records::EVEWalletJournalEntry entry = donation();
    const records::EVEWalletTransaction transaction = sale();
    // whole lists the texts that must be drawn exactly or not at all for that row.
    const struct {
        const char *why;
        views::PaintedRow row;
        QStringList whole;
    } cases[] = {
        {"a character's job", views::industryJobRow({job, std::nullopt}, Now, QImage()), {records::jobRunsText(13)}},
        {"a job led by its owner", views::industryJobRow({job, pilot()}, Now, QImage()), {records::jobRunsText(13)}},
        {"a journal entry of the global wallet", global::globalJournalRow(pilot(), entry),
         {common::abbreviatedDateTime(entry.date)}},
        {"a transaction of the global wallet", global::globalTransactionRow(pilot(), transaction),
         {global::quantityAtPrice(transaction), common::abbreviatedDateTime(transaction.date)}},
    };
    const QFont before = QApplication::font();
    // Three font sizes move where cuts fall; the application font is put back after the loop.
    for (const qreal points : {9.0, 11.0, 12.0}) {
        QFont font = before;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(points) + " pt, " + c.why);
            std::unique_ptr<QListView> list(views::paintedRowList(QStringLiteral("rows"), nullptr));
            views::paintedRows(list.get())->setRows({c.row}, {views::RowKey{0, 0, 1}});
            int shownWhole = 0;
            int gone = 0;
            // 281 widths, from 160 to 720 in steps of 2. doItemsLayout lays the row out at each
            // width before its drawn texts are collected.
            for (int width = 160; width <= 720; width += 2) {
                list->resize(width, 120);
                list->doItemsLayout();
                const std::vector<drawn::Text> texts = drawn::textsOf(*list->viewport());
                for (const QString &whole : c.whole) {
                    bool drawnWhole = false;
                    for (const drawn::Text &text : texts) {
                        drawnWhole = drawnWhole || text.text == whole;
                        // A drawn text that ends in an ellipsis, and whose text before the
                        // ellipsis begins the whole string, is that string cut short. It fails the
                        // test, with the width at which it happened.
                        if (text.text != whole && text.text.endsWith(QChar(0x2026)) && whole.startsWith(text.text.chopped(1)))
                            ADD_FAILURE() << "\"" << text.text.toStdString() << "\" drawn for \"" << whole.toStdString()
                                          << "\" at width " << width;
                    }
                    (drawnWhole ? shownWhole : gone) += 1;
                }
            }
            // Each whole string counts once per width, as shown or gone. Both counts above zero
            // prove the widths span a row wide enough to show it and one too narrow.
            EXPECT_GT(shownWhole, 0) << "a wide row shows them";
            EXPECT_GT(gone, 0) << "a narrow row has no room for them";
        }
    }
    QApplication::setFont(before);
}

} // namespace whole_line_parts_test
