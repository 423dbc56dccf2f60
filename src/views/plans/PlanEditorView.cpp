/*
 * Builds the plan editor's window as four stacked pages and wires its panes, header and toolbar to
 * a PlanEditorController, which the view reads for everything it shows. User actions go from the
 * widgets straight into controller slots. The controller's state comes back through four render
 * methods, each kept by its own observer: the frame, the browser, the steps with the footer, and
 * the toolbar with the optimisation sheet. The plan is loaded on the first show. The page shown
 * follows what the controller has found: no plan, a deleted plan, still loading, or the editor. A
 * paste that adds nothing opens an alert, and a finished optimisation run opens a modal sheet.
 */
#include "views/plans/PlanEditorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"
#include "views/plans/EditorFooter.h"
#include "views/plans/OptimizationSuggestionSheet.h"
#include "views/plans/PlanAlerts.h"
#include "views/plans/PlanEditorController.h"
#include "views/plans/PlanStepsPane.h"
#include "views/plans/SkillBrowserPane.h"

namespace views::plans {

namespace {

// Indices into m_pages. build adds the pages in exactly this order, so reordering the pages there
// means changing this enum too.
enum PageIndex { NoPlanPage = 0, LoadingPage = 1, EditorPage = 2, DeletedPage = 3 };

// showPage keeps the view at least this size. The editor page asks for more width (760 against
// 720), so showing it widens the minimum.
constexpr int MinimumWidth = 720;
constexpr int EditorMinimumWidth = 760;
constexpr int MinimumHeight = 480;

// Why a paste added nothing; nothing to say when it added steps.
QString pasteNote(PasteOutcome outcome)
{
    switch (outcome) {
    case PasteOutcome::AlreadyPlanned:
        return QStringLiteral("Every skill level in the pasted text is already trained or in this plan.");
    case PasteOutcome::NothingRead:
        return QStringLiteral("No line of the pasted text names a skill and a level, such as \u201CNavigation IV\u201D "
                              "or \u201CNavigation 4\u201D.");
    case PasteOutcome::NoText:
        return QStringLiteral("The clipboard holds no text.");
    // Added and NoPlan give an empty string, which pastePlan takes as no alert to show.
    case PasteOutcome::Added:
    case PasteOutcome::NoPlan:
        break;
    }
    return {};
}

// Makes an auto-raised toolbar button. With an empty text it shows only the icon, as the clipboard
// button does; otherwise the text sits beside the icon.
QToolButton *toolButton(const QString &symbol, const QString &text, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icons::icon(symbol));
    button->setText(text);
    button->setToolTip(help);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The plan's name in the header. A field scrolls to its cursor, so a name too long for
// it would show its end; while it is not being edited it shows its start instead, cut
// with "…" at its end. While it is edited, it is an ordinary field.
class PlanNameField final : public QLineEdit
{
    Q_DISABLE_COPY_MOVE(PlanNameField)

public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The field places a click by the text's layout when it last drew it itself.
        // Drawn cut, the text showed from its start: laid out so again first, the click
        // lands on the letter that was under the pointer.
        if (m_drewCut) {
            setCursorPosition(0);
            repaint();
        }
        QLineEdit::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        // Draws the name cut with an ellipsis only when the field lacks focus and the full text is
        // wider than its text room; otherwise the stock painting runs. Example: an unfocused name
        // 500 px wide in 300 px of room is drawn as its start, elided to 300 px, and m_drewCut is
        // set for the next click.
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        // The room the field gives its text: its contents less the margins it keeps.
        QRect line = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
        // Takes TextSideMargin off both sides, so the cut text starts where the stock field would
        // place it.
        line.adjust(TextSideMargin, 0, -TextSideMargin, 0);
        const QFontMetrics metrics = fontMetrics();
        // Recomputed on every paint, so it always tells how the last drawing looked, which
        // mousePressEvent relies on.
        m_drewCut = !hasFocus() && metrics.horizontalAdvance(text()) > line.width();
        if (!m_drewCut) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // This drawing replaces the stock paint entirely, so the frame panel is drawn first and
        // then the elided text in the palette's text colour.
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, line.width()));
    }

private:
    // What a line edit keeps between its contents' edge and its text on either side.
    static constexpr int TextSideMargin = 2;
    // True when the last paint drew the elided text rather than the stock one.
    bool m_drewCut = false;
};

// Creates its own controller for the plan identifier and hands it to the other constructor, which
// takes ownership by reparenting it.
PlanEditorView::PlanEditorView(app::AppState &state, std::optional<QUuid> planID, QWidget *parent)
    : PlanEditorView(state, new PlanEditorController(state, std::move(planID)), parent)
{
}

PlanEditorView::PlanEditorView(app::AppState &state, PlanEditorController *controller, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_controller(controller)
{
    // Parented to the view, so the controller is deleted with it.
    m_controller->setParent(this);
    // build runs before the observers are made, because every render method dereferences widgets
    // that build creates.
    build();
    m_observers.push_back(std::make_unique<common::Observer>([this] { renderFrame(); }));
    m_observers.push_back(std::make_unique<common::Observer>([this] { renderBrowser(); }));
    m_observers.push_back(std::make_unique<common::Observer>([this] { renderPlan(); }));
    m_observers.push_back(std::make_unique<common::Observer>([this] { renderToolbar(); }));
}

PlanEditorView::~PlanEditorView() = default;

void PlanEditorView::build()
{
    // Pages go into m_pages in PageIndex order: no plan, loading, editor, deleted.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // Starts at the empty-state minimum; showPage raises it when the editor page is shown.
    setMinimumSize(MinimumWidth, MinimumHeight);

    m_pages->addWidget(new EmptyStatePanel(QStringLiteral("folder.badge.questionmark"),
                                           QStringLiteral("No Plan Selected"), QString(), m_pages));
    auto *loading = new QWidget(m_pages);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusySpinner(24, loading), 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_pages->addWidget(loading);

    // The editor page stacks the toolbar, the header, a separator, the two-pane splitter taking
    // all spare height, another separator, and the footer.
    auto *editor = new QWidget(m_pages);
    editor->setMinimumSize(EditorMinimumWidth, MinimumHeight);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(buildToolbar());
    editorLayout->addWidget(buildHeader());
    editorLayout->addWidget(separatorLine(Qt::Horizontal, editor));
    auto *split = new QSplitter(Qt::Horizontal, editor);
    // Neither pane can be dragged shut; each stops at its minimum width, 280 for the browser and
    // 360 for the steps.
    split->setChildrenCollapsible(false);
    m_browser = new SkillBrowserPane(split);
    m_browser->setMinimumWidth(280);
    m_steps = new PlanStepsPane(split);
    m_steps->setMinimumWidth(360);
    split->addWidget(m_browser);
    split->addWidget(m_steps);
    // Extra width on resize goes to the steps pane; 320 and 640 are only the starting widths.
    split->setStretchFactor(1, 1);
    split->setSizes({320, 640});
    editorLayout->addWidget(split, 1);
    editorLayout->addWidget(separatorLine(Qt::Horizontal, editor));
    m_footer = new EditorFooter(editor);
    editorLayout->addWidget(m_footer);
    m_pages->addWidget(editor);
    m_pages->addWidget(new EmptyStatePanel(QStringLiteral("trash"), QStringLiteral("Plan Deleted"),
                                           QStringLiteral("This plan was deleted. Changes made here are not saved."),
                                           m_pages));

    PlanEditorController *controller = m_controller;
    // The panes only report what the user did, and each signal goes to a controller slot. The
    // panes change only when a render method passes the controller's new state back to them.
    connect(m_browser, &SkillBrowserPane::searchEdited, controller, &PlanEditorController::setBrowserSearch);
    connect(m_browser, &SkillBrowserPane::groupExpansionEdited, controller, &PlanEditorController::setGroupExpanded);
    connect(m_browser, &SkillBrowserPane::addRequested, controller, &PlanEditorController::addSkill);
    connect(m_steps, &PlanStepsPane::deleteRequested, controller, &PlanEditorController::deleteEntries);
    connect(m_steps, &PlanStepsPane::moveRequested, controller, &PlanEditorController::moveEntries);
    connect(m_steps, &PlanStepsPane::clearRemapsRequested, controller, &PlanEditorController::clearRemaps);
    connect(m_steps, &PlanStepsPane::selectionEdited, controller, &PlanEditorController::setSelectedEntries);
    connect(m_footer, &EditorFooter::assumptionsEdited, controller, &PlanEditorController::setAssumptions);
    connect(m_footer, &EditorFooter::thresholdEdited, controller, &PlanEditorController::setBonusRemapThresholdDays);
}

QWidget *PlanEditorView::buildToolbar()
{
    // The leading stretch pushes every button to the right edge.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorToolbar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    layout->addStretch(1);

    m_clipboard = toolButton(QStringLiteral("doc.on.clipboard"), QString(),
                             QStringLiteral("Copy this plan to text, or paste a plan in"), bar);
    // InstantPopup opens the copy and paste menu on a click, since the button has no action of its
    // own.
    m_clipboard->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_clipboard);
    m_copy = menu->addAction(icons::icon(QStringLiteral("doc.on.doc")), QStringLiteral("Copy Plan to Clipboard"));
    m_paste = menu->addAction(icons::icon(QStringLiteral("doc.on.clipboard")),
                              QStringLiteral("Paste Plan from Clipboard"));
    m_clipboard->setMenu(menu);
    connect(m_copy, &QAction::triggered, m_controller, &PlanEditorController::copyPlanToClipboard);
    // Paste goes through the view rather than straight to the controller, so an outcome that added
    // nothing can be reported in an alert.
    connect(m_paste, &QAction::triggered, this, &PlanEditorView::pastePlan);
    layout->addWidget(m_clipboard);

    m_importQueue = toolButton(QStringLiteral("tray.and.arrow.down"), QStringLiteral("Import Queue"),
                               QStringLiteral("Append this character's current in-game training queue to the plan"),
                               bar);
    connect(m_importQueue, &QToolButton::clicked, m_controller, &PlanEditorController::importQueue);
    layout->addWidget(m_importQueue);

    m_optimize = toolButton(QStringLiteral("wand.and.stars"), QStringLiteral("Optimize"),
                            QStringLiteral("Find the best attribute mapping (and remap schedule) for this plan"), bar);
    connect(m_optimize, &QToolButton::clicked, m_controller, &PlanEditorController::runOptimization);
    layout->addWidget(m_optimize);

    // A spinner and caption shown in place of the Optimize button while a run is going. It starts
    // hidden, and renderToolbar toggles the two.
    m_optimizing = new QWidget(bar);
    m_optimizing->setToolTip(QStringLiteral("Calculating optimal mapping and remap schedule…"));
    auto *optimizing = new QHBoxLayout(m_optimizing);
    optimizing->setContentsMargins(0, 0, 0, 0);
    optimizing->setSpacing(6);
    optimizing->addWidget(new BusySpinner(12, m_optimizing));
    QLabel *text = plainLabel(QStringLiteral("Optimising…"), m_optimizing);
    style::apply(text, style::TextStyle::Caption, style::Level::Secondary);
    optimizing->addWidget(text);
    m_optimizing->hide();
    layout->addWidget(m_optimizing);
    return bar;
}

QWidget *PlanEditorView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("editorHeader"));
    // Filled with the secondary background so that the header stands apart from the panes below.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, style::secondaryBackground(palette));
    header->setPalette(palette);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    auto *icon = new QLabel(header);
    icon->setPixmap(icons::tinted(QStringLiteral("list.bullet.rectangle"), 20,
                                  style::foreground(style::Level::Secondary), devicePixelRatioF()));
    layout->addWidget(icon);
    m_name = new PlanNameField(header);
    m_name->setObjectName(QStringLiteral("planName"));
    m_name->setPlaceholderText(QStringLiteral("Plan name"));
    m_name->setFont(style::font(style::TextStyle::Title3, QFont::Bold));
    m_name->setFrame(false);
    // The transparent 1 px border keeps the field's size the same when focus colours the border
    // with the accent.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 4px; border: 1px solid transparent; border-radius: 4px;"
                                         " background: transparent; }"
                                         "QLineEdit:focus { border-color: %1; }")
                              .arg(style::accent().name()));
    layout->addWidget(m_name, 1);
    m_characterName = plainLabel(QString(), header);
    style::apply(m_characterName, style::TextStyle::Subheadline, style::Level::Secondary);
    layout->addWidget(m_characterName);
    // Keystrokes only update the controller's draft name; the rename is committed on Return or
    // when editing finishes.
    connect(m_name, &QLineEdit::textEdited, m_controller, &PlanEditorController::setNameDraft);
    // Dropping focus after the commit lets PlanNameField draw a long name cut again.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        m_controller->commitRename();
        m_name->clearFocus();
    });
    // Focus loss renames too; after Return the rename has nothing left to do.
    connect(m_name, &QLineEdit::editingFinished, m_controller, &PlanEditorController::commitRename);
    return header;
}

QLineEdit *PlanEditorView::nameField() const
{
    return m_name;
}

OptimizationSuggestionSheet *PlanEditorView::sheet() const
{
    return m_sheet;
}

QMessageBox *PlanEditorView::pasteAlert() const
{
    return m_pasteAlert;
}

PlanEditorView::Page PlanEditorView::page() const
{
    // Any index other than the three empty-state pages maps to Editor.
    switch (m_pages->currentIndex()) {
    case NoPlanPage:
        return Page::NoPlan;
    case LoadingPage:
        return Page::Loading;
    case DeletedPage:
        return Page::Deleted;
    default:
        return Page::Editor;
    }
}

void PlanEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads only on the first show; hiding the window and showing it again does not reload the
    // plan.
    if (m_loaded)
        return;
    m_loaded = true;
    m_controller->load();
}

void PlanEditorView::showPage(int index)
{
    // Example: the editor page asks for 760×480, so the view's minimum becomes 760×480; an empty
    // state asking for less is raised to 720×480.
    m_pages->setCurrentIndex(index);
    // The window never gets narrower than the page it shows: the editor needs more
    // room than the empty states.
    setMinimumSize(m_pages->currentWidget()->minimumSize().expandedTo(QSize(MinimumWidth, MinimumHeight)));
}

void PlanEditorView::renderFrame()
{
    const PlanEditorController &controller = *m_controller;
    // The checks run in this order. No plan identifier shows the no-plan page, and a deleted plan
    // shows the deleted page. Only after both does a missing working plan or character keep the
    // spinner up.
    if (!controller.planID()) {
        showPage(NoPlanPage);
        return;
    }
    if (controller.isPlanDeleted()) {
        showPage(DeletedPage);
        return;
    }
    const auto character = controller.character();
    if (!controller.workingPlan() || !character) {
        showPage(LoadingPage);
        return;
    }
    showPage(EditorPage);
    // The text is set only when it differs, because QLineEdit::setText moves the cursor to the end
    // and clears the undo history, which would disturb a name being typed.
    if (m_name->text() != controller.nameDraft())
        m_name->setText(controller.nameDraft());
    m_characterName->setText(character->name);
}

void PlanEditorView::renderBrowser()
{
    const PlanEditorController &controller = *m_controller;
    const auto &plan = controller.workingPlan();
    // There is nothing to fill before the plan and its character are found; renderFrame shows the
    // spinner meanwhile.
    if (!plan || !controller.character())
        return;
    m_browser->setTables(controller.tables());
    m_browser->setLevels(controller.trainedLevels(), planTopLevels(plan->entries));
    m_browser->setSearch(controller.browserSearch(), controller.expandedGroups());
}

void PlanEditorView::renderPlan()
{
    const PlanEditorController &controller = *m_controller;
    const auto &plan = controller.workingPlan();
    if (!plan || !controller.character())
        return;
    const planning::SkillTables tables = controller.tables();
    const planning::PlanEvaluationContext context = controller.context();
    // Holds names only for type IDs the tables know. A step whose ID is missing falls back to the
    // model's "Unknown Skill".
    QHash<qint64, QString> names;
    for (const auto &entry : plan->entries) {
        if (const auto info = tables.typeInfo.constFind(entry.typeID); info != tables.typeInfo.cend())
            names.insert(entry.typeID, info->name);
    }
    // The hash is moved in because the pane keeps it to draw step titles.
    m_steps->setContent(*plan, context.rows, context.deletableMask, std::move(names));
    m_footer->setInputs(context.totalSeconds, context.breakdown.base, context.breakdown.implantBonus,
                        context.bonusRemapsAvailable, context.injectorBudget, controller.assumptions(),
                        controller.bonusRemapThresholdDays());
    // Copy is off for an empty plan; paste stays available so the plan can be filled.
    m_copy->setEnabled(!plan->entries.empty());
    // Offered whenever a run can propose something, also when the plan's own time is
    // infinite for want of an attributes record; not for a skill without attributes,
    // as before the static data loads, where the run would end without a word.
    m_optimize->setEnabled(controller.canOptimize());
}

void PlanEditorView::renderToolbar()
{
    const PlanEditorController &controller = *m_controller;
    // Optimize and the running indicator are swapped, so that only one of them shows.
    m_importQueue->setEnabled(controller.hasQueue());
    m_optimize->setVisible(!controller.isOptimizing());
    m_optimizing->setVisible(controller.isOptimizing());
    // Called on every toolbar render; presentSheet itself decides whether a new sheet is due.
    presentSheet();
}

void PlanEditorView::pastePlan()
{
    // An empty note means steps were added or there was no plan, and then nothing is shown.
    const QString note = pasteNote(m_controller->pastePlanFromClipboard());
    if (note.isEmpty())
        return;
    // Only one alert is open at a time: an alert still open from an earlier paste is deleted
    // first. m_pasteAlert is a QPointer, so once that alert is gone it reads null and delete does
    // nothing.
    delete m_pasteAlert;
    QMessageBox *alert = plainAlert(QStringLiteral("Nothing Added"), QStringLiteral("pasteAlert"), this);
    alert->setText(QStringLiteral("Nothing Added"));
    alert->setInformativeText(note);
    alert->addButton(QMessageBox::Ok);
    m_pasteAlert = alert;
    // open() shows the alert window-modally and returns at once.
    alert->open();
}

void PlanEditorView::presentSheet()
{
    const auto &snapshot = m_controller->optimizationSnapshot();
    // Returns when there is no result, or when the open sheet already shows this snapshot's id, so
    // repeated toolbar renders do not reopen the sheet.
    if (!snapshot || (m_sheet && m_sheet->snapshot().id == snapshot->id))
        return;
    // A sheet for an older run is replaced; deleteLater lets it finish any event it is handling.
    if (m_sheet)
        m_sheet->deleteLater();
    PlanEditorController *controller = m_controller;
    // The sheet and its apply callback keep their own copy, so Apply acts on the snapshot shown
    // even if the controller holds a newer one by then.
    const OptimizationSnapshot shown = *snapshot;
    m_sheet = new OptimizationSuggestionSheet(
        shown, [controller, shown] { return controller->applyOptimization(shown); },
        [controller] { controller->runOptimization(); }, this);
    // Deleted when closed. m_sheet, a QPointer, then reads null, and the next snapshot gets a
    // fresh sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    const QUuid id = shown.id;
    // Closing the sheet in any way forgets its snapshot, unless a newer run has
    // replaced it meanwhile.
    connect(m_sheet, &QDialog::finished, controller, [controller, id] {
        if (controller->optimizationSnapshot() && controller->optimizationSnapshot()->id == id)
            controller->dismissOptimization();
    });
    m_sheet->open();
}

} // namespace views::plans
