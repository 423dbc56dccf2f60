/*
 * Ties filter state to its controls: it fills and titles chip or menu-button filters, builds
 * segmented pickers and assembles the filter strip. setFilterChoices first updates the control's
 * title. It then rebuilds the menu only when offersAlready finds that the titles, values and
 * divider flag differ from those stored on the menu as a dynamic property. FilterStrip holds
 * either a chip bar or a full row of menus with dividers between them. Calling finish on the full
 * row records where its trailing texts go and, if asked, turns on relabelling at every resize.
 */
#include "views/kit/FilterControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVariant>

#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views {

namespace {

// This names the dynamic property on each menu that keeps the last offered choices as a
// QVariantList.
constexpr const char *OfferedChoices = "quillmereOfferedChoices";

// One segment of a SegmentedControl. The chosen one is drawn in the palette's
// selection colours: a style's own shading of a checked button is a step darker than
// the others, which a dark palette leaves hardly visible, while every palette keeps
// its selection apart from its buttons.
class Segment final : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        if (isChecked()) {
            // Read in the group the widget stands in now (disabled, inactive window).
            option.palette.setColor(QPalette::Button, option.palette.color(QPalette::Highlight));
            option.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
        }
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace

bool offersAlready(QMenu *menu, const QVariantList &offered)
{
    // Whole lists are compared, so the same titles with other values, or a changed divider flag,
    // count as new. An unset property reads as an empty list; a first call with non-empty choices
    // therefore stores them and returns false.
    if (menu->property(OfferedChoices).toList() == offered)
        return true;
    menu->setProperty(OfferedChoices, offered);
    return false;
}

void setFilterChoices(QToolButton *control, const QString &title, bool active, const QStringList &titles,
                      const QStringList &values, const std::function<void(const QString &)> &choose,
                      bool dividerAfterFirst)
{
    // Only chips use `active`. Any other tool button shows the title as its text, passed through
    // plainMenuText like the menu items.
    if (auto *chip = qobject_cast<FilterChip *>(control)) {
        chip->setTitle(title);
        chip->setActive(active);
    } else if (auto *button = qobject_cast<FilterMenuButton *>(control)) {
        button->setTitle(title);
    } else {
        control->setText(plainMenuText(title));
    }
    QMenu *menu = control->menu();
    // The title is already set at this point, so it updates even when the menu keeps its items.
    if (offersAlready(menu, {titles, values, dividerAfterFirst}))
        return;
    // The pressed item may be the one that asked for this: free the old ones later.
    for (QAction *old : menu->actions()) {
        // Removing each action empties the menu at once, while deleteLater defers destroying it to
        // the event loop.
        menu->removeAction(old);
        old->deleteLater();
    }
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // values.value(i) yields an empty string when values is shorter than titles, so an
        // unmatched title hands "" to choose.
        const QString value = values.value(i);
        // The lambda copies choose and value, and the control is the connection's context, so the
        // connection ends with the control.
        menu->addAction(plainMenuText(titles[i]), control, [choose, value] { choose(value); });
        if (i == 0 && dividerAfterFirst)
            menu->addSeparator();
    }
}

void setContainerChoices(QToolButton *control, const QString &title, bool active, const QStringList &labels,
                         const QList<qint64> &ids, const std::function<void(qint64)> &choose)
{
    // The leading "0" pairs with the "All Containers" title put first. Labels {"A", "B"} with ids
    // {7, 9} give titles {All Containers, A, B} and values {"0", "7", "9"}.
    QStringList values{QStringLiteral("0")};
    for (const qint64 id : ids)
        values.append(QString::number(id));
    // The divider after the first item appears only when there are containers to set apart from
    // it.
    const bool any = !labels.isEmpty();
    setFilterChoices(control, title, active, QStringList{QStringLiteral("All Containers")} + labels, values,
                     [choose](const QString &value) { choose(value.toLongLong()); }, any);
    if (qobject_cast<FilterChip *>(control))
        control->setVisible(any);
    else
        control->setEnabled(any);
}

void setFilterSymbol(QToolButton *control, const QString &symbol)
{
    // A plain tool button is left unchanged.
    if (auto *chip = qobject_cast<FilterChip *>(control))
        chip->setSymbol(symbol);
    else if (auto *button = qobject_cast<FilterMenuButton *>(control))
        button->setSymbol(symbol);
}

SegmentedControl::SegmentedControl(const QString &label, const QStringList &titles, int selected, QWidget *parent)
    : QWidget(parent)
    , m_titles(titles)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    // Button ids are the title indices, which selected() and setSelected use. A `selected` outside
    // the range leaves every segment unchecked until a click, and checkedId then returns -1.
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(this);
        segment->setText(titles[i]);
        segment->setCheckable(true);
        segment->setChecked(i == selected);
        segment->setAutoRaise(false);
        segment->setFont(style::font(style::TextStyle::Subheadline));
        m_group->addButton(segment, i);
        layout->addWidget(segment);
    }
    // idClicked fires only on clicks, so setSelected changes the check without emitting
    // selectedChanged.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::selectedChanged);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::selected() const
{
    return m_group->checkedId();
}

QToolButton *SegmentedControl::segment(int index) const
{
    // Returns null for an index that has no segment.
    return qobject_cast<QToolButton *>(m_group->button(index));
}

void SegmentedControl::setSelected(int index)
{
    // An unknown index leaves the selection as it is; because the group is exclusive, checking one
    // segment unchecks the previous one.
    if (QAbstractButton *segment = m_group->button(index))
        segment->setChecked(true);
}

FilterStrip::FilterStrip(bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_layout(new QHBoxLayout(this))
{
    // A compact strip holds only the chip bar, with no margins of its own; the chip bar carries
    // its own padding.
    if (m_compact) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_chips = new FilterChipBar(this);
        m_chips->setObjectName(QStringLiteral("filterChips"));
        m_layout->addWidget(m_chips);
    } else {
        setObjectName(QStringLiteral("filterMenus"));
        m_layout->setContentsMargins(12, 6, 12, 6);
        m_layout->setSpacing(12);
    }
}

void FilterStrip::addDivider()
{
    // The field is reset first, so lastDivider reports null when the first item gets no divider.
    m_lastDivider = nullptr;
    if (m_layout->count() == 0)
        return;
    m_lastDivider = separatorLine(Qt::Vertical, this, 16);
    m_layout->addWidget(m_lastDivider);
}

QToolButton *FilterStrip::addFilter(const QString &symbol)
{
    if (m_compact) {
        // The chip is created without a parent and its title starts empty; addChip's layout
        // reparents it into the row, and setFilterChoices sets the title later.
        auto *chip = new FilterChip(symbol, QString(), false);
        m_chips->addChip(chip);
        return chip;
    }
    addDivider();
    auto *menu = new FilterMenuButton(symbol, this);
    m_layout->addWidget(menu);
    return menu;
}

void FilterStrip::addControl(QWidget *control)
{
    addDivider();
    // The control is reparented to the strip before it is laid out.
    control->setParent(this);
    m_layout->addWidget(control);
}

QLabel *FilterStrip::finish(style::TextStyle textStyle, bool adaptiveLabels)
{
    // A compact strip gets no trailing text, and m_adaptive stays false, so resizeEvent never
    // relabels it.
    if (m_compact)
        return nullptr;
    m_adaptive = adaptiveLabels;
    m_layout->addStretch(1);
    // m_trailingAt is the layout index just past the stretch. insertTrailingText always inserts at
    // this index, so each later text lands before those already there.
    m_trailingAt = m_layout->count();
    return insertTrailingText(textStyle, style::Level::Tertiary);
}

QLabel *FilterStrip::insertTrailingText(style::TextStyle textStyle, style::Level level)
{
    // Before finish, m_trailingAt is -1 and no label is created.
    if (m_compact || m_trailingAt < 0)
        return nullptr;
    auto *text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    style::apply(text, textStyle, level);
    m_layout->insertWidget(m_trailingAt, text);
    return text;
}

void FilterStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Recomputing on every resize lets the buttons follow the width across the 820 threshold in
    // either direction; setAdaptiveFilterLabels skips chips.
    if (m_adaptive) {
        setAdaptiveFilterLabels(this, iconOnlyFilterBar(*this));
    }
}

} // namespace views
