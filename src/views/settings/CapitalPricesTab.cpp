/*
 * A settings tab that lists capital hulls under their hull classes, each row editing a custom
 * price kept in platform settings under a per-ship key. Rows load their stored value each time the
 * tab is shown. Return or focus loss commits: the text is parsed, the price is stored, removed or
 * kept, and the field is rewritten from settings. App state is then told to reapply custom prices.
 * A refused text gets a red outline and a tooltip until the user edits it again.
 */
#include "views/settings/CapitalPricesTab.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "platform/Settings.h"
#include "records/AssetValuation.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/settings/SettingsChoices.h"

namespace views::settings {

namespace {

// The left contents margin indents the line; its colour is the tertiary foreground at half
// opacity.
QFrame *divider(QWidget *parent, int indent = 0)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(indent, 0, 0, 0);
    style::setForeground(line, style::withAlpha(style::foreground(style::Level::Tertiary), 0.5));
    return line;
}

} // namespace

CapitalPriceRow::CapitalPriceRow(app::AppState &state, QString shipName, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_shipName(std::move(shipName))
{
    setObjectName(QStringLiteral("capital-") + m_shipName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(12);
    QLabel *name = plainLabel(m_shipName, this);
    name->setMinimumWidth(100);
    layout->addWidget(name);
    layout->addStretch(1);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("ESI default"));
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setFixedSize(180, 28);
    m_field->setFrame(false);
    // The filter lets focus changes restyle the outline, and lets focus loss commit.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &CapitalPriceRow::commit);
    // textEdited fires only on user edits, never on setText. The refused mark therefore clears
    // when the user types, but commit's own rewrite of the field keeps it.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        if (m_refused) {
            m_refused = false;
            m_field->setToolTip(QString());
            restyle();
        }
    });
    layout->addWidget(m_field);
    restyle();
}

void CapitalPriceRow::load()
{
    // A missing or non-positive stored price leaves the field's current text as it is.
    const double stored = platform::Settings().real(records::capitalPriceKey(m_shipName), 0);
    if (stored > 0)
        m_field->setText(capitalPriceText(stored, QLocale()));
    // m_shown is the baseline that commit compares against, so leaving the loaded text unchanged
    // stores nothing.
    m_shown = m_field->text();
}

// The field shows the stored price after every commit, so what it shows is what
// values the assets; a refused text is marked rather than left looking saved.
void CapitalPriceRow::commit()
{
    const QString typed = m_field->text();
    // Unchanged text means there is nothing to commit. This also stops Return followed by focus
    // loss from committing twice.
    if (typed == m_shown)
        return;
    const CapitalPriceCommit result = capitalPriceCommit(typed, QLocale());
    platform::Settings settings;
    switch (result.kind) {
    case CapitalPriceCommit::Kind::Store:
        settings.setValue(records::capitalPriceKey(m_shipName), result.value);
        break;
    case CapitalPriceCommit::Kind::Remove:
        settings.remove(records::capitalPriceKey(m_shipName));
        break;
    case CapitalPriceCommit::Kind::Keep:
        break;
    }
    // Keep means the text was refused: settings stay as they were and the row is marked.
    m_refused = result.kind == CapitalPriceCommit::Kind::Keep;
    // Rereading settings replaces a refused or removed entry with whatever the stored value now
    // formats to, so typed text that was not saved does not stay in the field.
    m_field->setText(capitalPriceText(settings.real(records::capitalPriceKey(m_shipName), 0), QLocale()));
    m_shown = m_field->text();
    // The typed text goes into the message before escaping, so any markup in it shows literally.
    m_field->setToolTip(m_refused ? QStringLiteral("“%1” is not a price in ISK; the price shown is kept. "
                                                   "Type the amount in digits, without letters or signs.")
                                        .arg(typed)
                                        .toHtmlEscaped()
                                  : QString());
    restyle();
    // This runs on every commit past the early return, refused ones included.
    m_state.applyCustomCapitalPrices();
}

bool CapitalPriceRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            restyle();
        } else if (event->type() == QEvent::FocusOut) {
            restyle();
            commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CapitalPriceRow::restyle()
{
    const bool focused = m_field->hasFocus();
    // Refused takes precedence over focused: a refused field stays red even with focus. Otherwise
    // focus gives the accent colour, and neither gives a faint secondary outline.
    const QColor outline = m_refused ? style::named(style::Named::Red)
                           : focused ? style::accent()
                                     : style::withAlpha(style::foreground(style::Level::Secondary), 0.35);
    // The border is 2px when focused or refused, else 1px; for example, a refused unfocused field
    // gets a 2px red border.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: %1px solid %2; border-radius: 6px; padding: 5px 8px; }")
                               .arg(focused || m_refused ? 2 : 1)
                               .arg(outline.name(QColor::HexArgb)));
}

CapitalPricesTab::CapitalPricesTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("capital-prices"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QLabel *note = plainLabel(QStringLiteral("ESI prices for these ships are unreliable. Enter custom prices to use when "
                                             "valuing your assets. Leave blank to use the ESI price."),
                              this);
    note->setWordWrap(true);
    note->setContentsMargins(20, 14, 20, 14);
    style::apply(note, style::TextStyle::Callout, style::Level::Secondary);
    layout->addWidget(note);
    layout->addWidget(divider(this));

    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, style::withAlpha(style::secondaryBackground(palette), 0.5));
    header->setPalette(palette);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 6, 20, 6);
    for (const QString &text : {QStringLiteral("Ship"), QStringLiteral("Custom Price (ISK)")}) {
        QLabel *label = plainLabel(text, header);
        style::apply(label, style::TextStyle::Caption, style::Level::Secondary, QFont::DemiBold);
        headerLayout->addWidget(label);
        // The stretch after the Ship caption pushes the price caption to the right, above the
        // fields.
        if (text == QStringLiteral("Ship"))
            headerLayout->addStretch(1);
    }
    layout->addWidget(header);
    layout->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 16);
    list->setSpacing(0);
    // Each hull class gets one uppercased title, then its hulls in the listed order. m_rows keeps
    // every row for reloading.
    for (const records::CapitalHullClass &section : records::capitalHullClasses()) {
        QLabel *title = plainLabel(section.title.toUpper(), content);
        title->setContentsMargins(20, 14, 20, 4);
        style::apply(title, style::TextStyle::Caption, style::Level::Tertiary, QFont::DemiBold);
        list->addWidget(title);
        for (int i = 0; i < section.hulls.size(); ++i) {
            auto *row = new CapitalPriceRow(state, section.hulls.at(i), content);
            m_rows.push_back(row);
            list->addWidget(row);
            // Dividers go only between the hulls of a section, indented 20, and never after the
            // last hull.
            if (i + 1 < section.hulls.size())
                list->addWidget(divider(content, 20));
        }
    }
    // The trailing stretch keeps the rows at the top when the list is shorter than the view.
    list->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

void CapitalPricesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every show reloads each row from settings, so prices stored since the last show appear.
    for (CapitalPriceRow *row : m_rows)
        row->load();
}

} // namespace views::settings
