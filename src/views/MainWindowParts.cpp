/*
 * Builds shared window pieces: an empty-state panel of tinted icon, title and description that
 * restyles itself when the palette changes, a page holding one centred "is not available yet"
 * message, and the factory for the modal static-data download dialog. The fallback dialog shows
 * the SDEService status and progress through an Observer, refuses Escape and close while a
 * download runs, and accepts itself once it ends.
 */
#include "views/MainWindowParts.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "views/Icons.h"
#include "views/PlainText.h"
#include "views/Style.h"

// The download sheet is its own screen; until it is part of this tree the window
// shows a minimal stand-in with the same contract (modal, not dismissable, closes
// itself when the download ends).
#if __has_include("views/SDEDownloadSheet.h")
#include "views/SDEDownloadSheet.h"
#define QUILLMERE_HAVE_DOWNLOAD_SHEET 1
#else
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>

#include "common/Observation.h"
#include "staticdata/SDEService.h"
#endif

namespace views {

// The symbol name is kept so restyle can render the icon again for a new palette or pixel ratio.
EmptyStatePanel::EmptyStatePanel(QString symbol, const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_image(new QLabel(this))
    , m_title(plainLabel(title, this))
    , m_description(plainLabel(description, this))
{
    m_image->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    // Equal stretches above and below centre the content vertically.
    layout->addStretch(1);
    layout->addWidget(m_image);
    layout->addSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch(1);
    restyle();
}

QString EmptyStatePanel::title() const
{
    return m_title->text();
}

QString EmptyStatePanel::description() const
{
    return m_description->text();
}

void EmptyStatePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Restyling runs with signals blocked, so a palette change raised during restyle itself is
    // ignored instead of restyling again.
    if (event->type() == QEvent::PaletteChange && !signalsBlocked()) {
        const QSignalBlocker blocker(this);
        restyle();
    }
}

void EmptyStatePanel::restyle()
{
    // 44 is the icon size handed to the tinting helper; passing the device pixel ratio keeps the
    // pixmap sharp on high-density screens.
    m_image->setPixmap(icons::tinted(m_symbol, 44, style::foreground(style::Level::Secondary, palette()),
                                     devicePixelRatioF()));
    style::apply(m_title, style::TextStyle::Title3, style::Level::Primary, QFont::Bold);
    style::apply(m_description, style::TextStyle::Callout, style::Level::Secondary);
}

// The returned page is owned through parent.
QWidget *notAvailablePage(const QString &name, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *label = plainLabel(name + QStringLiteral(" is not available yet."), page);
    label->setAlignment(Qt::AlignCenter);
    style::apply(label, style::TextStyle::Body, style::Level::Secondary);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

#ifndef QUILLMERE_HAVE_DOWNLOAD_SHEET
namespace {

// Without a close button (only a title hint), the dialog can be left only by accept or, when no
// download runs, by reject or close.
class InterimDownloadSheet final : public QDialog
{
public:
    InterimDownloadSheet(staticdata::SDEService &sde, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_sde(sde)
        , m_status(new QLabel(this))
        , m_bar(new QProgressBar(this))
    {
        setWindowTitle(QStringLiteral("Downloading EVE Data"));
        setModal(true);
        m_status->setTextFormat(Qt::PlainText);
        // Progress is shown in thousandths: a fraction of 0.4275 becomes 427.
        m_bar->setRange(0, 1000);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_status);
        layout->addWidget(m_bar);
        setFixedSize(420, 120);
        m_observer = std::make_unique<common::Observer>([this] { render(); });
    }

    // Escape reaches reject; it is ignored while the download runs.
    void reject() override
    {
        if (!m_sde.isDownloading())
            QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_sde.isDownloading())
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

private:
    void render()
    {
        const QString status = m_sde.statusMessage();
        m_status->setText(status.isEmpty() ? QStringLiteral("Please wait…") : status);
        const double progress = m_sde.progress();
        // Only values in (0, 1] are shown; zero, negatives, values above one and NaN all give an
        // empty bar.
        m_bar->setValue(progress > 0 && progress <= 1 ? static_cast<int>(progress * 1000) : 0);
        // Accept is queued so the dialog is not closed inside the observer's callback, and only
        // once visible so it does not end before being shown.
        if (!m_sde.isDownloading() && isVisible())
            QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }

    staticdata::SDEService &m_sde;
    QLabel *m_status;
    QProgressBar *m_bar;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace
#endif

// The dialog is created parented to parent and is not shown here; the caller opens it.
QDialog *makeDownloadSheet(staticdata::SDEService &sde, QWidget *parent)
{
#ifdef QUILLMERE_HAVE_DOWNLOAD_SHEET
    return new SDEDownloadSheet(sde, parent);
#else
    return new InterimDownloadSheet(sde, parent);
#endif
}

} // namespace views
