/*
 * Shows one killmail in a window-modal sheet that keeps its own copy of it. The header shows the
 * victim, the time, the place and the security, the outcome capsule, the damage and the value. The
 * body holds two equal scroll columns: the attackers with their badges and damage shares, and the
 * fitting grouped by slot. The footer copies the ESI link or closes the dialog. Everything is
 * built once in the constructor, except the security figure, which an observer rewrites through
 * renderSecurity from the static data's system map.
 */
#include "views/killmails/KillmailDetailView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "sync/ZKillService.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/kit/TypeIconView.h"
#include "views/killmails/KillmailDetail.h"
#include "views/killmails/KillmailTexts.h"

namespace views::killmails {

namespace {

using style::Level;
using style::TextStyle;

// Milliseconds the "Copied!" confirmation stays visible after an export.
constexpr int CopiedMilliseconds = 1500;

QLabel *text(const QString &value, TextStyle textStyle, Level level, QWidget *parent,
             QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(value, parent);
    style::apply(label, textStyle, level, weight);
    return label;
}

QLabel *coloured(const QString &value, TextStyle textStyle, const QColor &colour, QWidget *parent,
                 QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(value, parent);
    label->setFont(style::font(textStyle, weight));
    style::setForeground(label, colour);
    return label;
}

// A capsule of the colour at 18 % with the text in the colour itself.
QLabel *capsule(const QString &value, const QColor &colour, TextStyle textStyle, int padH, int padV, QWidget *parent)
{
    QLabel *label = plainLabel(value, parent);
    label->setFont(style::font(textStyle, QFont::DemiBold));
    // The radius is half of the label's full height, so the ends come out fully round: for a font
    // height of 14 and padV 1 it is (14 + 2) / 2 = 8.
    const int radius = (QFontMetrics(label->font()).height() + 2 * padV) / 2;
    // CSS padding takes the vertical value first, so %6 is padV and %7 is padH. %2 to %4 repeat
    // the colour as RGB to give the translucent background.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.18); border-radius: %5px;"
                                        " padding: %6px %7px; }")
                             .arg(colour.name())
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(radius)
                             .arg(padV)
                             .arg(padH));
    // With a fixed size policy the capsule keeps its text width instead of stretching across the
    // row.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// A rounded panel on the secondary background holding rows separated by dividers.
class RowCard final : public QWidget
{
public:
    RowCard(qreal radius, int padV, int padH, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(padH, padV, padH, padV);
        m_layout->setSpacing(0);
    }
    void addRow(QWidget *row)
    {
        // A divider goes before every row except the first. The dividers count in m_layout too,
        // but once a row exists the count is already above zero.
        if (m_layout->count() > 0)
            m_layout->addWidget(divider(Qt::Horizontal, this));
        m_layout->addWidget(row);
    }

protected:
    // Only the rounded background is painted here; the rows, as child widgets, paint over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, style::secondaryBackground(palette()));
    }

private:
    qreal m_radius;
    QVBoxLayout *m_layout;
};

QWidget *heading(const QString &symbol, const QString &title, bool upperCase, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    icon->setPixmap(icons::tinted(symbol, 12, style::foreground(Level::Secondary), row->devicePixelRatioF()));
    // The symbol name is stored on the icon label so the label can be identified by the icon it
    // shows.
    icon->setProperty("symbol", symbol);
    layout->addWidget(icon);
    layout->addWidget(text(upperCase ? title.toUpper() : title, TextStyle::Caption, Level::Secondary, row,
                           QFont::DemiBold));
    layout->addStretch(1);
    return row;
}

QWidget *scrollColumn(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // Because the content is resizable and there is no horizontal bar, the content follows the
    // column's width, and long item names wrap instead of scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

BlueprintTest blueprintTest(app::AppState &state)
{
    app::AppState *s = &state;
    // The returned function holds a raw pointer to the state, so it must not outlive that state.
    return [s](qint64 typeID) { return s->sde().tables().blueprintTypeIDs().contains(typeID); };
}

QWidget *attackerRow(app::AppState &state, const Attacker &attacker, std::optional<qint64> topDamage,
                     qint64 totalDamage, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("attackerRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(10);
    const auto &p = attacker.participant;
    layout->addWidget(new TypeIconView(&state.typeIconCache(), blueprintTest(state), p.shipTypeID, false, 28, row),
                      0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    // A missing character name shows "Unknown"; the header uses "Unknown Pilot" for the victim.
    nameLine->addWidget(text(p.characterName.value_or(QStringLiteral("Unknown")), TextStyle::Body, Level::Primary, row,
                             QFont::Medium));
    if (const auto badge = badgeKind(attacker, topDamage); badge != AttackerBadge::None) {
        QLabel *mark = capsule(badgeText(badge), style::named(style::Named::Orange), TextStyle::Caption2, 5, 1, row);
        mark->setObjectName(QStringLiteral("attackerBadge"));
        nameLine->addWidget(mark);
    }
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    column->addWidget(text(attackerAffiliationText(p), TextStyle::Caption2, Level::Secondary, row));
    column->addWidget(text(p.shipTypeName, TextStyle::Caption2, Level::Tertiary, row));
    layout->addLayout(column, 1);

    auto *amounts = new QVBoxLayout;
    amounts->setSpacing(1);
    QLabel *damage = text(common::formatNumber(attacker.damageDone), TextStyle::Caption, Level::Primary, row);
    damage->setFont(monospacedFont(TextStyle::Caption, QFont::Medium));
    damage->setAlignment(Qt::AlignRight);
    amounts->addWidget(damage);
    // The share is taken against the killmail's totalDamage, not the sum of the listed damages, so
    // the shown percentages need not add up to 100.
    QLabel *share = text(QString::number(damageSharePercent(attacker.damageDone, totalDamage)) + QLatin1Char('%'),
                         TextStyle::Caption2, Level::Tertiary, row);
    share->setFont(monospacedFont(TextStyle::Caption2));
    share->setAlignment(Qt::AlignRight);
    amounts->addWidget(share);
    layout->addLayout(amounts);
    return row;
}

QWidget *quantity(qint64 count, const QColor &colour, const QString &word, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QLabel *figure = coloured(common::formatNumber(count), TextStyle::Caption, colour, group);
    figure->setFont(monospacedFont(TextStyle::Caption));
    layout->addWidget(figure);
    layout->addWidget(text(word, TextStyle::Caption2, Level::Tertiary, group));
    return group;
}

QWidget *itemRow(app::AppState &state, const Item &item, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("itemRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    layout->addWidget(new TypeIconView(&state.typeIconCache(), blueprintTest(state), item.typeID, false, 22, row), 0,
                      Qt::AlignVCenter);
    QLabel *name = text(item.typeName, TextStyle::Caption, Level::Primary, row);
    name->setWordWrap(true);
    layout->addWidget(name, 1);
    // Dropped and destroyed counts show only when positive, and both can appear on one row.
    if (item.quantityDropped > 0)
        layout->addWidget(quantity(item.quantityDropped, style::named(style::Named::Green), QStringLiteral("dropped"), row));
    if (item.quantityDestroyed > 0)
        layout->addWidget(
            quantity(item.quantityDestroyed, style::named(style::Named::Red), QStringLiteral("destroyed"), row));
    return row;
}

} // namespace

KillmailDetailView::KillmailDetailView(app::AppState &state, records::EVEKillmail killmail, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_killmail(std::move(killmail))
{
    setObjectName(QStringLiteral("killmailSheet"));
    // The window title is the victim's ship type.
    setWindowTitle(m_killmail.victim.shipTypeName);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(880, 620);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(Qt::Horizontal, this));
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(scrollColumn(buildAttackers(), this), 1);
    body->addWidget(divider(Qt::Vertical, this));
    body->addWidget(scrollColumn(buildFitting(), this), 1);
    layout->addLayout(body, 1);
    layout->addWidget(divider(Qt::Horizontal, this));
    layout->addWidget(buildFooter());

    // The observer is created last because renderSecurity writes m_security, which only exists
    // once buildHeader has run.
    m_securityObserver = std::make_unique<common::Observer>([this] { renderSecurity(); });
}

KillmailDetailView::~KillmailDetailView() = default;

QWidget *KillmailDetailView::buildHeader()
{
    auto *header = new QWidget(this);
    // The header fills its own background with the secondary colour through its palette, unlike
    // RowCard, which paints its background itself.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, style::secondaryBackground(palette));
    header->setPalette(palette);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(12);
    const auto &victim = m_killmail.victim;
    layout->addWidget(new TypeIconView(&m_state.typeIconCache(), blueprintTest(m_state), victim.shipTypeID, false, 64,
                                       header),
                      0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(text(victim.characterName.value_or(QStringLiteral("Unknown Pilot")), TextStyle::Title3,
                           Level::Primary, header, QFont::Bold));
    column->addWidget(text(victimAffiliationText(victim), TextStyle::Subheadline, Level::Secondary, header));
    auto *shipLine = new QHBoxLayout;
    shipLine->setSpacing(8);
    shipLine->addWidget(text(victim.shipTypeName, TextStyle::Subheadline, Level::Primary, header));
    // The kill time is converted to local time and then formatted in the short format of the
    // default locale.
    shipLine->addWidget(text(QLocale().toString(m_killmail.killTime.toLocalTime(), QLocale::ShortFormat),
                             TextStyle::Caption, Level::Secondary, header));
    shipLine->addStretch(1);
    column->addLayout(shipLine);
    auto *placeLine = new QHBoxLayout;
    placeLine->setSpacing(4);
    placeLine->addWidget(text(m_killmail.solarSystemName, TextStyle::Caption, Level::Primary, header));
    // The security label starts empty; renderSecurity fills in its text and colour.
    m_security = plainLabel(QString(), header);
    m_security->setObjectName(QStringLiteral("sheetSecurity"));
    m_security->setFont(monospacedFont(TextStyle::Caption));
    placeLine->addWidget(m_security);
    placeLine->addWidget(text(QStringLiteral("<"), TextStyle::Caption2, Level::Tertiary, header));
    placeLine->addWidget(text(m_killmail.regionName, TextStyle::Caption, Level::Secondary, header));
    placeLine->addStretch(1);
    column->addLayout(placeLine);
    layout->addLayout(column, 1);

    auto *outcome = new QVBoxLayout;
    outcome->setSpacing(4);
    // isLoss alone chooses both the word and the colour: red "Loss" or green "Kill".
    const QColor colour = style::named(m_killmail.isLoss ? style::Named::Red : style::Named::Green);
    QLabel *mark = capsule(m_killmail.isLoss ? QStringLiteral("Loss") : QStringLiteral("Kill"), colour,
                           TextStyle::Caption, 8, 3, header);
    mark->setObjectName(QStringLiteral("outcomeMark"));
    outcome->addWidget(mark, 0, Qt::AlignRight);
    QLabel *damage = text(common::formatNumber(m_killmail.totalDamage) + QStringLiteral(" damage"), TextStyle::Caption,
                          Level::Secondary, header);
    damage->setFont(monospacedFont(TextStyle::Caption));
    outcome->addWidget(damage, 0, Qt::AlignRight);
    // The estimated value row is left out entirely when the value is zero or less.
    if (m_killmail.estimatedValueISK > 0) {
        QLabel *value = text(common::compactNumber(m_killmail.estimatedValueISK) + QStringLiteral(" ISK est."),
                             TextStyle::Caption, Level::Secondary, header);
        value->setObjectName(QStringLiteral("estimatedValue"));
        value->setFont(monospacedFont(TextStyle::Caption));
        outcome->addWidget(value, 0, Qt::AlignRight);
    }
    outcome->addStretch(1);
    layout->addLayout(outcome);
    return header;
}

QWidget *KillmailDetailView::buildAttackers()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(6);
    layout->addWidget(heading(QStringLiteral("person.3.fill"),
                              QStringLiteral("Involved Parties (%1)").arg(m_killmail.attackers.size()), true, content));
    auto *card = new RowCard(8, 4, 10, content);
    card->setObjectName(QStringLiteral("attackerCard"));
    // Top damage is computed on the stored order before sorting, so among equal damages the first
    // stored attacker is the one compared.
    const auto top = topDamageID(m_killmail.attackers);
    for (const Attacker &attacker : sortAttackers(m_killmail.attackers))
        card->addRow(attackerRow(m_state, attacker, top, m_killmail.totalDamage, card));
    layout->addWidget(card);
    layout->addStretch(1);
    return content;
}

QWidget *KillmailDetailView::buildFitting()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(6);
    layout->addWidget(heading(QStringLiteral("wrench.adjustable.fill"), QStringLiteral("Fitting and Content"), true,
                              content));
    auto *groups = new QVBoxLayout;
    groups->setSpacing(10);
    // Without items no sections are built, and only the heading remains.
    for (const ItemGroup &group : groupItems(m_killmail.items)) {
        auto *section = new QWidget(content);
        section->setObjectName(QStringLiteral("fittingGroup"));
        auto *sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        sectionLayout->setSpacing(4);
        sectionLayout->addWidget(heading(Item::slotIcon(group.slot), Item::slotTitle(group.slot), false, section));
        auto *card = new RowCard(6, 4, 8, section);
        for (const Item &item : group.items)
            card->addRow(itemRow(m_state, item, card));
        sectionLayout->addWidget(card);
        groups->addWidget(section);
    }
    layout->addLayout(groups);
    layout->addStretch(1);
    return content;
}

QWidget *KillmailDetailView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(12);
    m_copied = text(QStringLiteral("Copied!"), TextStyle::Caption, Level::Secondary, footer, QFont::DemiBold);
    m_copied->setVisible(false);
    layout->addWidget(m_copied);
    layout->addStretch(1);
    // With autoDefault off, pressing Enter goes to Close, the default button, rather than to
    // Export.
    m_export = new QPushButton(icons::icon(QStringLiteral("link")), QStringLiteral("Export ESI Kill Link"), footer);
    m_export->setAutoDefault(false);
    // Only a link whose hash is plain letters and digits goes to the clipboard; a
    // stored payload is outside input.
    m_export->setEnabled(syncing::isKillmailHash(m_killmail.hash));
    layout->addWidget(m_export);
    m_close = new QPushButton(QStringLiteral("Close"), footer);
    m_close->setDefault(true);
    layout->addWidget(m_close);
    connect(m_export, &QPushButton::clicked, this, &KillmailDetailView::exportKillLink);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    return footer;
}

void KillmailDetailView::renderSecurity()
{
    // This is the same security derivation the combat list uses for its rows, so the sheet and the
    // row agree.
    const double security = displayedSecurity(m_killmail, m_state.sde().tables().systemMap());
    m_security->setText(securityText(security));
    style::setForeground(m_security, securityStatusColor(security));
}

void KillmailDetailView::exportKillLink()
{
    if (!syncing::isKillmailHash(m_killmail.hash))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the link is written.
    clipboard->clear();
    clipboard->setText(m_killmail.esiLink());
    m_copied->setVisible(true);
    // Every press schedules its own reset; the earliest one clears the confirmation.
    QTimer::singleShot(CopiedMilliseconds, this, [this] { m_copied->setVisible(false); });
}

} // namespace views::killmails
