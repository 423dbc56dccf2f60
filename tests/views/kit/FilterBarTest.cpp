/*
 * Tests the filter kit's widgets by building each one directly and checking what it reports: the
 * colours a chip takes, chip and bar sizes, the button style the adaptive labels set, the size
 * limits the frame modifiers set, and the contrast of a segmented control. The chip colours are
 * checked against the shared style's foreground levels for one fixed palette. The bar's height is
 * checked as its chip height plus fixed padding. The segment contrast is measured through the
 * segment_colours helpers, with every segment drawn in the Fusion style.
 */
#include "views/kit/FilterBar.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "views/kit/FilterControls.h"
#include "views/kit/FrameModifiers.h"
#include "views/kit/Style.h"
#include "views/kit/SegmentColours.h"

namespace {

// Fixed window, text and highlight colours, so the expected chip colours do not depend on the
// platform's own palette.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    return palette;
}

} // namespace

TEST(FilterChip, ColoursFollowTheActiveState)
{
    const QPalette palette = testPalette();
    // The active chip is expected to take the palette's Highlight as its foreground. The inactive
    // chip's fill and stroke scale with the Secondary level's alpha: with a secondary alpha of
    // 0.6, the fill would be near 0.072 and the stroke near 0.15.
    const views::ChipColours active = views::chipColours(true, palette);
    const views::ChipColours inactive = views::chipColours(false, palette);
    EXPECT_EQ(active.foreground.rgb(), QColor(0, 122, 255).rgb());
    EXPECT_NEAR(active.fill.alphaF(), 0.15, 0.01);
    EXPECT_NEAR(active.stroke.alphaF(), 0.45, 0.01);
    EXPECT_EQ(inactive.foreground, views::style::foreground(views::style::Level::Primary, palette));
    const qreal secondary = views::style::foreground(views::style::Level::Secondary, palette).alphaF();
    EXPECT_NEAR(inactive.fill.alphaF(), secondary * 0.12, 0.01);
    EXPECT_NEAR(inactive.stroke.alphaF(), secondary * 0.25, 0.01);
}

TEST(FilterChip, LongTitleWidensTheChipOnOneLine)
{
    // Same icon, both inactive, only the title length differs, so any difference in size comes
    // from the title.
    views::FilterChip shortChip(QStringLiteral("globe"), QStringLiteral("All"), false);
    views::FilterChip longChip(QStringLiteral("globe"), QStringLiteral("All regions of New Eden and beyond"), false);
    EXPECT_GT(longChip.sizeHint().width(), shortChip.sizeHint().width());
    EXPECT_EQ(longChip.sizeHint().height(), shortChip.sizeHint().height());
    // InstantPopup opens the chip's menu on the first click, and the menu must already exist for
    // entries to be added to it.
    EXPECT_EQ(longChip.popupMode(), QToolButton::InstantPopup);
    ASSERT_TRUE(longChip.chipMenu());
    longChip.chipMenu()->addAction(QStringLiteral("The Forge"));
    EXPECT_EQ(longChip.chipMenu()->actions().size(), 1);
}

TEST(FilterChipBar, EmptyBarIsItsPaddingHighAndChipsScrollSideways)
{
    // With no chips, the height is the padding alone, and the same value caps how tall the bar may
    // grow.
    views::FilterChipBar empty;
    EXPECT_EQ(empty.contentHeight(), 16) << "8 above and 8 below";
    EXPECT_EQ(empty.maximumHeight(), 16);

    views::FilterChipBar bar;
    // 120 pixels is narrower than six chips side by side, so the row has to overflow sideways.
    bar.resize(120, 200);
    for (int i = 0; i < 6; ++i)
        bar.addChip(new views::FilterChip(QStringLiteral("globe"), QStringLiteral("Filter %1").arg(i), i == 0));
    // The first chip's hint stands for every chip, since a chip's height does not depend on its
    // title (see the test above).
    const int expected = 8 + bar.findChildren<views::FilterChip *>().first()->sizeHint().height() + 8;
    EXPECT_EQ(bar.contentHeight(), expected);
    EXPECT_EQ(bar.maximumHeight(), expected);
    // With no horizontal scroll bar shown and the inner widget wider than the bar, the chips keep
    // their size and the row scrolls instead.
    EXPECT_EQ(bar.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(bar.widget()->width(), 120) << "chips keep their size; the row is wider than the bar";
}

TEST(AdaptiveFilterLabels, IconOnlyWithABiggerIconOrTitleBesideIcon)
{
    QWidget root;
    // The button is a child of root, so switching the labels on root is expected to reach it.
    auto *button = new QToolButton(&root);
    button->setText(QStringLiteral("Sort"));
    views::setAdaptiveFilterLabels(&root, true);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // In compact mode the icon grows past 16 pixels, which makes up for the hidden title.
    EXPECT_GT(button->iconSize().width(), 16);
    views::setAdaptiveFilterLabels(&root, false);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(views::DefaultUseCompactFilterBars);
}

TEST(FrameModifiers, OnlyTheGivenDimensionsAreSet)
{
    QWidget free;
    const QSize min = free.minimumSize();
    const QSize max = free.maximumSize();
    // Passing nullopt for both width and height must leave the widget's default limits as they
    // are.
    views::frames::minFrame(&free, std::nullopt, std::nullopt);
    EXPECT_EQ(free.minimumSize(), min);

    QWidget wide;
    views::frames::minFrame(&wide, 500, std::nullopt);
    EXPECT_EQ(wide.minimumWidth(), 500);
    EXPECT_EQ(wide.minimumHeight(), min.height());
    EXPECT_EQ(wide.maximumSize(), max) << "free to grow";

    QWidget fixed;
    // Only the width is pinned, both as minimum and as maximum, while the height keeps its default
    // maximum.
    views::frames::fixedSize(&fixed, 400, std::nullopt);
    EXPECT_EQ(fixed.minimumWidth(), 400);
    EXPECT_EQ(fixed.maximumWidth(), 400);
    EXPECT_EQ(fixed.maximumHeight(), max.height());

    QWidget untouched;
    // Here the widget's limits are expected to stay at their defaults.
    views::frames::wideSheetOnLargeTablet(&untouched);
    EXPECT_EQ(untouched.minimumSize(), min);
    EXPECT_EQ(untouched.maximumSize(), max);
}

// The chosen segment stands out from the others in a light and a dark palette, under
// the Fusion style, whose own shading of a checked button is one faint step darker.
TEST(SegmentedControl, TheChosenSegmentStandsOutInLightAndDarkPalettes)
{
    // Declared before the loop, so it outlives every control whose segments use it.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    for (const auto &each : segment_colours::lightAndDark(*fusion)) {
        SCOPED_TRACE(each.name);
        // Three segments with index 1 chosen, so the chosen one is compared against the two
        // segments beside it.
        views::SegmentedControl control(QStringLiteral("Kind"), {QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("All")}, 1);
        control.setPalette(each.palette);
        const QList<QAbstractButton *> segments = control.findChildren<QAbstractButton *>();
        ASSERT_EQ(segments.size(), 3);
        for (QAbstractButton *segment : segments)
            segment->setStyle(fusion.get());
        // adjustSize gives the segments real sizes before their fills are sampled.
        control.adjustSize();
        const auto fills = segment_colours::chosenAgainstOthers(control, segments);
        ASSERT_EQ(fills.size(), 2U);
        for (const auto &fill : fills)
            EXPECT_GE(fill.contrast(), 1.8) << qPrintable(fill.chosen.name()) << " against " << qPrintable(fill.other.name());
    }
}
