/*
 * Helpers the data screens share: starting tasks that nobody awaits, emptying and refilling
 * layouts in place, folding many requests into one later call, and building small parts such as a
 * loading page, a toolbar row, a separator, a search row and a filter menu button. runUnobserved
 * builds on runDetached, adding a fresh observation scope around the task's start. refillPage
 * builds on clearLayout. QueuedCall keeps one flag between a request and the zero-delay timer it
 * posts.
 */
#include "views/kit/ScreenParts.h"

#include <optional>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Observation.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views {

void runDetached(QCoro::Task<> task, QObject *context)
{
    // QCoro::connect takes the task and lets it run to its end without a caller awaiting it; the
    // empty continuation means nothing is done on completion.
    QCoro::connect(std::move(task), context, [] {});
}

void runUnobserved(QObject *context, const std::function<QCoro::Task<>()> &start)
{
    // The task leaves the scope in the optional, so the scope has closed before the task is handed
    // on.
    std::optional<QCoro::Task<>> task;
    {
        // A QCoro task starts at once, so what start() reads before its first suspension falls
        // inside this scope rather than the caller's.
        common::ObservationScope look;
        task.emplace(start());
    }
    runDetached(std::move(*task), context);
}

void clearLayout(QLayout *layout)
{
    // takeAt(0) until it returns null empties the layout from the front; nested layouts are
    // cleared before their item is deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        // Spacers and nested layouts have no widget, so this deletes a null pointer and does
        // nothing.
        delete item->widget();
        delete item;
    }
}

void refillPage(QWidget *page, const std::function<void()> &fill)
{
    QLayout *layout = page->layout();
    clearLayout(layout);
    fill();
    // New children of a shown page would appear a turn later, and the page's next layout
    // would leave them out: the page would shrink for a moment and drop the position.
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *part = layout->itemAt(i)->widget();
        // A part that fill already showed or hid on purpose keeps that state; only the rest are
        // shown now.
        if (part && !part->testAttribute(Qt::WA_WState_ExplicitShowHide))
            part->show();
    }
}

QWidget *loadingPage(const QString &text, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *spinner = new BusySpinner(24, page);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel *label = plainLabel(text, page);
    label->setObjectName(QStringLiteral("loadingText"));
    style::apply(label, style::TextStyle::Callout, style::Level::Secondary);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QHBoxLayout *toolbarRow(QWidget *control)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 6, 12, 0);
    // The stretch before the control pushes it to the right edge.
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

QueuedCall::QueuedCall(QObject *context, std::function<void()> call)
    : m_context(context)
    , m_call(std::move(call))
{
}

void QueuedCall::request()
{
    // Further requests before the timer fires end here, so five requests in one turn still give
    // one call.
    if (m_queued)
        return;
    m_queued = true;
    // The posted call holds this, so the QueuedCall must stay alive while a call is pending.
    QTimer::singleShot(0, m_context, [this] {
        // The flag is cleared before the call, so a request made from inside m_call queues one
        // more turn.
        m_queued = false;
        m_call();
    });
}

QFrame *separatorLine(Qt::Orientation orientation, QWidget *parent, int length)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    // The default length of 0 leaves the size to the layout; a positive length fixes the width of
    // a horizontal line or the height of a vertical one.
    if (length > 0) {
        if (orientation == Qt::Horizontal)
            line->setFixedWidth(length);
        else
            line->setFixedHeight(length);
    }
    return line;
}

SearchRow::SearchRow(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    // The magnifier pixmap is made once, at this widget's pixel ratio and the tertiary colour of
    // the moment.
    auto *glass = new QLabel(this);
    glass->setPixmap(icons::tinted(QStringLiteral("magnifyingglass"), 14, style::foreground(style::Level::Tertiary),
                                   devicePixelRatioF()));
    layout->addWidget(glass);
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setObjectName(QStringLiteral("searchField"));
    layout->addWidget(m_field, 1);
    m_clear->setIcon(icons::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setAutoRaise(true);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setVisible(false);
    layout->addWidget(m_clear);
    // Clearing through the button empties the field, so this handler also hides the button and
    // emits an empty text.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
}

FilterMenuButton::FilterMenuButton(const QString &symbol, QWidget *parent)
    : QToolButton(parent)
{
    // InstantPopup opens the menu on the press itself rather than after a hold.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setMenu(new QMenu(this));
    setFont(style::font(style::TextStyle::Subheadline));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSymbol(symbol);
}

void FilterMenuButton::setSymbol(const QString &symbol)
{
    setIcon(icons::icon(symbol));
    // The symbol is also stored as the "symbol" property, so it can be read back from the button.
    setProperty("symbol", symbol);
}

void FilterMenuButton::setTitle(const QString &title)
{
    // Shown as a plain text: QToolButton draws no markup, only '&' needs doubling.
    setText(plainMenuText(title));
    setToolTip(plainToolTip(title));
}

void fillWhenOpened(QMenu *menu, std::function<void(QMenu *)> fill)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fill = std::move(fill)] {
        // clear() drops the previous opening's actions, so entries never pile up across openings.
        menu->clear();
        fill(menu);
    });
}

} // namespace views
