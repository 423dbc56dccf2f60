#include "views/kit/FilterBar.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "views/kit/FilterControls.h"
#include "views/kit/FrameModifiers.h"
#include "views/kit/Style.h"

namespace {

QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    return palette;
}

} // namespace

// Named, so that these names cannot meet another test file's in one unity batch.
namespace segmented_control_test {

// The contrast ratio of two opaque colours, 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of a narrow band inside `segment`'s leading edge, where its fill
// shows and its centred title does not.
QColor fillOf(const QImage &shot, const QRect &segment)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    int count = 0;
    for (int y = segment.top() + 4; y <= segment.bottom() - 4; ++y) {
        for (int x = segment.left() + 3; x < segment.left() + 6; ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
            ++count;
        }
    }
    return QColor::fromRgbF(float(red / count), float(green / count), float(blue / count));
}

} // namespace segmented_control_test

TEST(FilterChip, ColoursFollowTheActiveState)
{
    const QPalette palette = testPalette();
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
    views::FilterChip shortChip(QStringLiteral("globe"), QStringLiteral("All"), false);
    views::FilterChip longChip(QStringLiteral("globe"), QStringLiteral("All regions of New Eden and beyond"), false);
    EXPECT_GT(longChip.sizeHint().width(), shortChip.sizeHint().width());
    EXPECT_EQ(longChip.sizeHint().height(), shortChip.sizeHint().height());
    EXPECT_EQ(longChip.popupMode(), QToolButton::InstantPopup);
    ASSERT_TRUE(longChip.chipMenu());
    longChip.chipMenu()->addAction(QStringLiteral("The Forge"));
    EXPECT_EQ(longChip.chipMenu()->actions().size(), 1);
}

TEST(FilterChipBar, EmptyBarIsItsPaddingHighAndChipsScrollSideways)
{
    views::FilterChipBar empty;
    EXPECT_EQ(empty.contentHeight(), 16) << "8 above and 8 below";
    EXPECT_EQ(empty.maximumHeight(), 16);

    views::FilterChipBar bar;
    bar.resize(120, 200);
    for (int i = 0; i < 6; ++i)
        bar.addChip(new views::FilterChip(QStringLiteral("globe"), QStringLiteral("Filter %1").arg(i), i == 0));
    const int expected = 8 + bar.findChildren<views::FilterChip *>().first()->sizeHint().height() + 8;
    EXPECT_EQ(bar.contentHeight(), expected);
    EXPECT_EQ(bar.maximumHeight(), expected);
    EXPECT_EQ(bar.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(bar.widget()->width(), 120) << "chips keep their size; the row is wider than the bar";
}

TEST(AdaptiveFilterLabels, IconOnlyWithABiggerIconOrTitleBesideIcon)
{
    QWidget root;
    auto *button = new QToolButton(&root);
    button->setText(QStringLiteral("Sort"));
    views::setAdaptiveFilterLabels(&root, true);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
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
    views::frames::minFrame(&free, std::nullopt, std::nullopt);
    EXPECT_EQ(free.minimumSize(), min);

    QWidget wide;
    views::frames::minFrame(&wide, 500, std::nullopt);
    EXPECT_EQ(wide.minimumWidth(), 500);
    EXPECT_EQ(wide.minimumHeight(), min.height());
    EXPECT_EQ(wide.maximumSize(), max) << "free to grow";

    QWidget fixed;
    views::frames::fixedSize(&fixed, 400, std::nullopt);
    EXPECT_EQ(fixed.minimumWidth(), 400);
    EXPECT_EQ(fixed.maximumWidth(), 400);
    EXPECT_EQ(fixed.maximumHeight(), max.height());

    QWidget untouched;
    views::frames::wideSheetOnLargeTablet(&untouched);
    EXPECT_EQ(untouched.minimumSize(), min);
    EXPECT_EQ(untouched.maximumSize(), max);
}

// The chosen segment stands out from the others in a light and a dark palette, under
// the Fusion style, whose own shading of a checked button is one faint step darker.
TEST(SegmentedControl, TheChosenSegmentStandsOutInLightAndDarkPalettes)
{
    using segmented_control_test::contrast;
    using segmented_control_test::fillOf;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    QPalette dark(QColor(56, 56, 58), QColor(40, 40, 43));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"dark", dark}};
    for (const auto &each : palettes) {
        SCOPED_TRACE(each.name);
        views::SegmentedControl control(QStringLiteral("Kind"), {QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("All")}, 1);
        control.setPalette(each.palette);
        const QList<QToolButton *> segments = control.findChildren<QToolButton *>();
        ASSERT_EQ(segments.size(), 3);
        for (QToolButton *segment : segments)
            segment->setStyle(fusion.get());
        control.adjustSize();
        const QImage shot = control.grab().toImage();
        const QColor chosen = fillOf(shot, segments[1]->geometry());
        for (const int other : {0, 2}) {
            SCOPED_TRACE(other);
            const QColor fill = fillOf(shot, segments[other]->geometry());
            EXPECT_GE(contrast(chosen, fill), 1.8) << qPrintable(chosen.name()) << " against " << qPrintable(fill.name());
        }
    }
}
