/*
 * Builds the fitting-import dialog and keeps its feedback line and Import button in step with
 * whatever text is pasted. The constructor lays out the header, a monospaced editor, two feedback
 * lines (parsed and header-missing), the plan-name field, the level option and the buttons. Every
 * edit runs fittingFeedback over the whole text: it shows at most one of the two feedback lines,
 * fills in the ship, fitting name and item count, sets the name field's placeholder, and enables
 * Import only for a parsed fitting. The constructor makes that same call once, so the opening
 * state matches an empty editor. After importRequested, callers read text(), planName() and
 * levelOneToFour().
 */
#include "views/plans/FittingImportSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/plans/PlansListData.h"

namespace views::plans {

namespace {

// Makes a label through plainLabel and then applies the text style, level colour and weight. The
// weight defaults to Normal, so only titles and the ship name pass a heavier one.
QLabel *styledLabel(const QString &text, style::TextStyle textStyle, style::Level level, QWidget *parent,
                    QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(text, parent);
    style::apply(label, textStyle, level, weight);
    return label;
}

// Tints the named symbol at 14 pixels using the parent's device pixel ratio, so the icon is drawn
// at screen resolution on high-density displays. The parent is dereferenced, so it must not be
// null.
QLabel *symbolLabel(const QString &symbol, style::Named colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icons::tinted(symbol, 14, style::named(colour), parent->devicePixelRatioF()));
    return label;
}

// Gives the line a horizontal layout with no margins and the given spacing. Callers that want
// padding set it afterwards, as the button row does.
QHBoxLayout *lineLayout(QWidget *line, int spacing)
{
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

FittingImportSheet::FittingImportSheet(bool levelOneToFour, QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit(this))
    , m_name(new QLineEdit(this))
    , m_levelOneToFour(new QCheckBox(QStringLiteral("Train level 1 requirements to level 4"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_import(new QPushButton(QStringLiteral("Import"), this))
{
    setObjectName(QStringLiteral("fittingImportSheet"));
    setWindowTitle(QStringLiteral("Import Ship Fitting"));
    // The sheet never resizes. The editor's minimum height below is set to fit inside this fixed
    // 540 by 460 frame.
    setFixedSize(540, 460);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 20, 24, 14);
    headerLayout->setSpacing(4);
    QLabel *title = styledLabel(QStringLiteral("Import Ship Fitting"), style::TextStyle::Title3, style::Level::Primary,
                                header, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    QLabel *description = styledLabel(
        QStringLiteral("Paste a ship fitting block. The resulting plan covers every skill the ship plus modules, "
                       "charges, drones and cargo items require."),
        style::TextStyle::Caption, style::Level::Secondary, header);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    headerLayout->addWidget(title);
    headerLayout->addWidget(description);
    layout->addWidget(header);
    layout->addWidget(divider(Qt::Horizontal, this));

    auto *editor = new QWidget(this);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(20, 12, 20, 12);
    editorLayout->setSpacing(6);
    editorLayout->addWidget(
        styledLabel(QStringLiteral("Fitting"), style::TextStyle::Caption, style::Level::Secondary, editor));
    m_text->setObjectName(QStringLiteral("fittingText"));
    m_text->setFont(monospacedFont(style::TextStyle::Body));
    // As tall as the fixed sheet leaves once the header, options and buttons are laid
    // out at this platform's control sizes; a taller minimum would overlap them.
    m_text->setMinimumHeight(180);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Return in the editor is a line break, so it never triggers Import there.
    m_text->setTabChangesFocus(true);
    // Stretch factor 1 here, and again when the editor block is added to the outer layout, hands
    // all spare height to the text field rather than to the header or options.
    editorLayout->addWidget(m_text, 1);
    layout->addWidget(editor, 1);

    auto *options = new QWidget(this);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(20, 0, 20, 12);
    optionsLayout->setSpacing(8);
    // Both feedback lines, and the labels they hold, are built only here. They must exist before
    // the first textChanged call at the end of the constructor, because that call dereferences
    // them all.
    m_parsed = buildParsedLine();
    m_headerMissing = buildHeaderMissingLine();
    optionsLayout->addWidget(m_parsed);
    optionsLayout->addWidget(m_headerMissing);
    auto *nameLine = new QWidget(options);
    QHBoxLayout *nameLayout = lineLayout(nameLine, 8);
    nameLayout->addWidget(
        styledLabel(QStringLiteral("Plan name:"), style::TextStyle::Caption, style::Level::Secondary, nameLine));
    m_name->setObjectName(QStringLiteral("fittingPlanName"));
    m_name->setFont(style::font(style::TextStyle::Caption));
    nameLayout->addWidget(m_name, 1);
    optionsLayout->addWidget(nameLine);
    m_levelOneToFour->setObjectName(QStringLiteral("levelOneToFour"));
    m_levelOneToFour->setFont(style::font(style::TextStyle::Caption));
    // The option is checked from the constructor argument before the toggled connection is made.
    // That way setting the initial value never emits levelOptionChanged.
    m_levelOneToFour->setChecked(levelOneToFour);
    m_levelOneToFour->setToolTip(plainToolTip(QStringLiteral(
        "Most pilots train support skills past their minimum-fittable level. When on, any prerequisite the SDE flags "
        "as \"required at level I\" is bumped to IV in the generated plan (levels II\u2013IV added).")));
    optionsLayout->addWidget(m_levelOneToFour);
    layout->addWidget(options);
    layout->addWidget(divider(Qt::Horizontal, this));

    auto *buttons = new QWidget(this);
    QHBoxLayout *buttonLayout = lineLayout(buttons, 8);
    buttonLayout->setContentsMargins(20, 12, 20, 12);
    buttonLayout->addStretch(1);
    // Import is the default button, so Return in the plan-name field presses it. Cancel has
    // auto-default off, so it never takes that role when it has focus.
    m_cancel->setAutoDefault(false);
    m_import->setDefault(true);
    buttonLayout->addWidget(m_cancel);
    buttonLayout->addWidget(m_import);
    layout->addWidget(buttons);

    connect(m_text, &QPlainTextEdit::textChanged, this, &FittingImportSheet::textChanged);
    connect(m_levelOneToFour, &QCheckBox::toggled, this, &FittingImportSheet::levelOptionChanged);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // importRequested goes out only while Import is enabled, which textChanged allows only while
    // the text parses as a fitting.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_import->isEnabled())
            emit importRequested();
    });
    // Syncs the feedback lines, placeholder and Import button with the still-empty editor, so the
    // sheet opens in the unparsed state.
    textChanged();
}

// The success line reads: green check, ship name in demi-bold, a dot, the fitting's name, and the
// item count. Every text starts empty and is filled by textChanged.
QWidget *FittingImportSheet::buildParsedLine()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("fittingParsed"));
    QHBoxLayout *layout = lineLayout(line, 6);
    layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), style::Named::Green, line));
    m_ship = styledLabel(QString(), style::TextStyle::Callout, style::Level::Primary, line, QFont::DemiBold);
    m_dot = styledLabel(QStringLiteral("·"), style::TextStyle::Callout, style::Level::Tertiary, line);
    m_fittingName = styledLabel(QString(), style::TextStyle::Callout, style::Level::Secondary, line);
    m_itemCount = styledLabel(QString(), style::TextStyle::Caption, style::Level::Tertiary, line);
    layout->addWidget(m_ship);
    layout->addWidget(m_dot);
    layout->addWidget(m_fittingName);
    layout->addWidget(m_itemCount);
    layout->addStretch(1);
    return line;
}

// The warning sentence is made of three labels laid out with zero spacing. This lets the
// monospaced bracket sample sit inline between the plain-text parts.
QWidget *FittingImportSheet::buildHeaderMissingLine()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("fittingHeaderMissing"));
    QHBoxLayout *layout = lineLayout(line, 6);
    layout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), style::Named::Orange, line));
    auto *message = new QWidget(line);
    QHBoxLayout *messageLayout = lineLayout(message, 0);
    messageLayout->addWidget(styledLabel(QStringLiteral("Header missing:  paste must start with "),
                                         style::TextStyle::Caption, style::Level::Secondary, message));
    QLabel *code = plainLabel(QStringLiteral("[Ship, fitting name]"), message);
    code->setFont(monospacedFont(style::TextStyle::Caption));
    style::setForeground(code, style::foreground(style::Level::Secondary));
    messageLayout->addWidget(code);
    messageLayout->addWidget(
        styledLabel(QStringLiteral("."), style::TextStyle::Caption, style::Level::Secondary, message));
    layout->addWidget(message);
    layout->addStretch(1);
    return line;
}

QString FittingImportSheet::text() const
{
    return m_text->toPlainText();
}

QString FittingImportSheet::planName() const
{
    return m_name->text();
}

bool FittingImportSheet::levelOneToFour() const
{
    return m_levelOneToFour->isChecked();
}

// Runs on each edit. The ship and count labels are set even when their line is hidden. The dot and
// fitting name are hidden together when feedback has no fitting name, and value_or leaves the name
// label empty in that case.
void FittingImportSheet::textChanged()
{
    const FittingFeedback feedback = fittingFeedback(text());
    const bool parsed = feedback.kind == FittingFeedback::Kind::Parsed;
    m_parsed->setVisible(parsed);
    m_headerMissing->setVisible(feedback.kind == FittingFeedback::Kind::HeaderMissing);
    m_ship->setText(feedback.shipName);
    m_dot->setVisible(feedback.fittingName.has_value());
    m_fittingName->setVisible(feedback.fittingName.has_value());
    m_fittingName->setText(feedback.fittingName.value_or(QString()));
    m_itemCount->setText(feedback.itemCount);
    m_name->setPlaceholderText(feedback.namePlaceholder);
    // Import follows the same condition as the success line, so Import is never enabled while the
    // header-missing line shows.
    m_import->setEnabled(parsed);
}

} // namespace views::plans
