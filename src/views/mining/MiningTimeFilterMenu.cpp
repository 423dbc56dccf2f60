/*
 * A tool button that shows the mining range's label and opens a menu of preset ranges and a custom
 * range, with the rules for choosing and checking items taken from MiningTimeMenuModel. Picking a
 * preset copies the current range, lets the model change the copy and writes it back, which
 * updates the label and checks and emits rangeChanged; setRange from outside updates the same
 * without emitting. Custom Range opens a CustomRangePopover whose date edits feed the model's
 * custom start and end; Apply writes the model's range, and once the popover is destroyed the
 * model's custom draft is cancelled.
 */
#include "views/mining/MiningTimeFilterMenu.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/industry/ListWidgets.h"
#include "views/kit/Icons.h"
#include "views/kit/Style.h"

namespace views {

namespace {

using Item = MiningTimeMenuModel::Item;

// The item is stored in its action's data as an int and read back by updateChecks.
struct MenuItem
{
    Item item;
    const char *text;
};

constexpr MenuItem Presets[] = {
    {Item::Today, "Today"},
    {Item::Yesterday, "Yesterday"},
    {Item::Last7Days, "Last 7 Days"},
    {Item::Last30Days, "Last 30 Days"},
    {Item::AllTime, "All Time"},
};

// The picked day with the time of day the date had before.
QDateTime withDay(const QDateTime &before, const QDate &day)
{
    const QDateTime local = before.toLocalTime();
    const QDateTime moved(day, local.time());
    return moved.isValid() ? moved : QDateTime(day.startOfDay());
}

} // namespace

// A popup frame that deletes itself on close; both edits start from the local dates of the given
// start and end.
CustomRangePopover::CustomRangePopover(const QDateTime &start, const QDateTime &end, const QDateTime &now,
                                       QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_start(new QDateEdit(start.toLocalTime().date(), this))
    , m_end(new QDateEdit(end.toLocalTime().date(), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_apply(new QPushButton(QStringLiteral("Apply"), this))
{
    setObjectName(QStringLiteral("customRangePopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(styledText(QStringLiteral("Custom Date Range"), style::TextStyle::Headline, style::Level::Primary, this));
    auto *pickers = new QVBoxLayout;
    pickers->setSpacing(10);
    const QDate today = now.toLocalTime().date();
    for (auto [edit, text] : {std::pair{m_start, "Start"}, std::pair{m_end, "End"}}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel *caption = styledText(QString::fromLatin1(text), style::TextStyle::Caption, style::Level::Secondary, this);
        caption->setFixedWidth(44);
        row->addWidget(caption);
        edit->setCalendarPopup(true);
        // Neither edit accepts a day after the local date of now.
        edit->setMaximumDate(today);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        row->addWidget(edit);
        row->addStretch(1);
        pickers->addLayout(row);
    }
    column->addLayout(pickers);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    // Apply is the default button, so Return in the popup's widgets also presses it.
    m_apply->setDefault(true);
    m_apply->setAutoDefault(true);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);

    connect(m_start, &QDateEdit::dateChanged, this, &CustomRangePopover::startEdited);
    connect(m_end, &QDateEdit::dateChanged, this, &CustomRangePopover::endEdited);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // applied is emitted before the popup closes, so the menu reads the model before the destroyed
    // handler cancels its draft.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        Q_EMIT applied();
        close();
    });
}

// Return and Enter go through Apply, so they emit applied and close just as a click does; every
// other key goes to the frame.
void CustomRangePopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_apply->click();
        return;
    }
    // Escape closes a popup without writing, as Cancel does.
    QFrame::keyPressEvent(event);
}

MiningTimeFilterMenu::MiningTimeFilterMenu(const QDateTime &now, QWidget *parent)
    : QToolButton(parent)
    , m_model(now)
{
    setObjectName(QStringLiteral("miningTimeFilter"));
    setIcon(icons::icon(QStringLiteral("calendar")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFont(style::font(style::TextStyle::Subheadline));
    auto *menu = new QMenu(this);
    // Each preset becomes a checkable action; its trigger copies the current range so the model
    // changes the copy, not the menu's own range.
    for (const MenuItem &preset : Presets) {
        QAction *action = menu->addAction(QString::fromLatin1(preset.text));
        action->setCheckable(true);
        action->setData(static_cast<int>(preset.item));
        connect(action, &QAction::triggered, this, [this, item = preset.item] {
            records::MiningTimeRange range = m_range;
            MiningTimeMenuModel::choose(item, range);
            write(range);
        });
    }
    menu->addSeparator();
    QAction *custom = menu->addAction(QStringLiteral("Custom Range…"));
    custom->setCheckable(true);
    custom->setData(static_cast<int>(Item::Custom));
    connect(custom, &QAction::triggered, this, &MiningTimeFilterMenu::openCustomRange);
    // The checks are worked out again each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &MiningTimeFilterMenu::updateChecks);
    setMenu(menu);
    setText(m_range.label());
}

// Updates the label and checks without emitting rangeChanged, so the screen can push a range in
// without an echo.
void MiningTimeFilterMenu::setRange(const records::MiningTimeRange &range)
{
    m_range = range;
    setText(m_range.label());
    updateChecks();
}

// The only path that emits rangeChanged: preset picks and Apply both come through here.
void MiningTimeFilterMenu::write(const records::MiningTimeRange &range)
{
    setRange(range);
    Q_EMIT rangeChanged(m_range);
}

void MiningTimeFilterMenu::updateChecks()
{
    // Separators carry no item in their data, so they are skipped.
    for (QAction *action : menu()->actions()) {
        if (!action->isSeparator())
            action->setChecked(MiningTimeMenuModel::isChecked(static_cast<Item>(action->data().toInt()), m_range));
    }
}

void MiningTimeFilterMenu::openCustomRange()
{
    // Triggering the checkable Custom action toggles its check, so the checks are first set back
    // from the current range.
    updateChecks();
    // The model takes its custom draft from the current range before the popover reads start and
    // end from it.
    m_model.openCustom(m_range);
    if (m_popover)
        m_popover->close();
    m_popover = new CustomRangePopover(m_model.customStart(), m_model.customEnd(), QDateTime::currentDateTime(), this);
    connect(m_popover, &CustomRangePopover::startEdited, this,
            [this](const QDate &day) { m_model.setCustomStart(withDay(m_model.customStart(), day)); });
    connect(m_popover, &CustomRangePopover::endEdited, this,
            [this](const QDate &day) { m_model.setCustomEnd(withDay(m_model.customEnd(), day)); });
    connect(m_popover, &CustomRangePopover::applied, this, [this] {
        records::MiningTimeRange range = m_range;
        m_model.apply(range);
        write(range);
    });
    connect(m_popover, &QObject::destroyed, this, [this] {
        m_popover = nullptr;
        m_model.cancel();
    });
    m_popover->adjustSize();
    // The popup is a top-level window, so it is placed in global coordinates just below the
    // button.
    m_popover->move(mapToGlobal(QPoint(0, height())));
    m_popover->show();
}

} // namespace views
