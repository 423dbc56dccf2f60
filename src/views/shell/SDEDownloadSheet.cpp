#include "views/shell/SDEDownloadSheet.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include "common/Observation.h"
#include "platform/ApplicationQuit.h"
#include "staticdata/SDEService.h"
#include "views/kit/PlainText.h"

namespace views {

namespace {

constexpr int Spacing = 16;
constexpr int Padding = 32;
constexpr int SheetWidth = 400;
constexpr int BarWidth = 300;
constexpr int SymbolSize = 48;
// The bar counts in tenths of a percent, finer than the percent text shows.
constexpr int BarSteps = 1000;

// A circled downward arrow, drawn rather than taken from an icon theme, which a
// minimal desktop (or the offscreen platform) may not have.
QPixmap downloadSymbol(const QColor &colour, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(SymbolSize, SymbolSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = SymbolSize / 14.0;
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const qreal inset = stroke;
    painter.drawEllipse(QRectF(inset, inset, SymbolSize - 2 * inset, SymbolSize - 2 * inset));
    const qreal centre = SymbolSize / 2.0;
    const qreal top = SymbolSize * 0.27;
    const qreal tip = SymbolSize * 0.71;
    const qreal wing = SymbolSize * 0.16;
    painter.drawLine(QPointF(centre, top), QPointF(centre, tip));
    QPainterPath head;
    head.moveTo(centre - wing, tip - wing);
    head.lineTo(centre, tip);
    head.lineTo(centre + wing, tip - wing);
    painter.drawPath(head);
    return pixmap;
}

QColor faded(const QPalette &palette, qreal opacity)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFont scaledFont(const QFont &base, qreal factor, bool bold = false)
{
    QFont font = base;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    font.setBold(bold);
    return font;
}

QString downloadSheetTitle()
{
    return SDEDownloadSheet::tr("Downloading EVE SDE");
}

} // namespace

QString sdeSheetStatusLine(const QString &statusMessage)
{
    if (statusMessage.isEmpty())
        return SDEDownloadSheet::tr("Please wait…");
    QString step = statusMessage;
    if (step.endsWith(QChar(0x2026)))
        step.chop(1);
    if (step == downloadSheetTitle())
        return SDEDownloadSheet::tr("Fetching the archive…");
    return statusMessage;
}

std::optional<int> sdeSheetPercent(double progress)
{
    // NaN fails the comparison too.
    if (!(progress > 0))
        return std::nullopt;
    // Truncated, never rounded up: "100%" only once the work is done. The service
    // never reports more than 1; a larger value is shown as 100.
    return static_cast<int>(std::trunc(std::min(progress, 1.0) * 100.0));
}

SDEDownloadSheet::SDEDownloadSheet(staticdata::SDEService &service, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_service(service)
{
    setModal(true);
    setWindowTitle(downloadSheetTitle());
    setFixedWidth(SheetWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(Spacing);
    layout->setContentsMargins(Padding, Padding, Padding, Padding);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(downloadSymbol(faded(palette(), 0.55), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);

    auto *title = new QLabel(downloadSheetTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaledFont(font(), 1.1, true));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // The service's text is shown as it stands, never as markup.
    m_status = plainLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFont(scaledFont(font(), 0.95));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    setTextColour(m_status, faded(palette(), 0.65));
    layout->addWidget(m_status);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setRange(0, BarSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(BarWidth);
    layout->addWidget(m_bar, 0, Qt::AlignHCenter);

    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setTextFormat(Qt::PlainText);
    // Fixed-width digits, so the text does not jitter as the number grows.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(scaledFont(font(), 0.85).pointSizeF());
    m_percent->setFont(digits);
    m_percent->setAlignment(Qt::AlignCenter);
    setTextColour(m_percent, faded(palette(), 0.65));
    layout->addWidget(m_percent);

    // Minimum and maximum 0: an indeterminate, moving indicator.
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("busy"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(BarWidth / 2);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);

    auto *note = new QLabel(
        tr("An update to the EVE SDE has been detected and is being downloaded and extracted. Please be patient!"), this);
    note->setTextFormat(Qt::PlainText);
    note->setFont(scaledFont(font(), 0.85));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    setTextColour(note, faded(palette(), 0.45));
    layout->addWidget(note);

    m_observer = std::make_unique<common::Observer>([this] { render(); });
    QCoreApplication::instance()->installEventFilter(this);
}

SDEDownloadSheet::~SDEDownloadSheet() = default;

void SDEDownloadSheet::render()
{
    // Runs inside the observer's scope: each of these reads subscribes the sheet.
    const QString status = m_service.statusMessage();
    const double progress = m_service.progress();
    const bool downloading = m_service.isDownloading();

    m_status->setText(sdeSheetStatusLine(status));
    const auto percent = sdeSheetPercent(progress);
    m_bar->setVisible(percent.has_value());
    m_percent->setVisible(percent.has_value());
    m_busy->setVisible(!percent.has_value());
    if (percent) {
        m_bar->setValue(static_cast<int>(std::min(progress, 1.0) * BarSteps));
        m_percent->setText(QStringLiteral("%1%").arg(*percent));
    }

    // The sheet ends with the work, never before. done() only hides it, so the
    // observer running this render stays alive.
    if (!downloading && isVisible()) {
        done(QDialog::Accepted);
        if (m_quitWhenDone)
            platform::requestApplicationQuit();
    }
}

void SDEDownloadSheet::reject()
{
    if (m_service.isDownloading())
        return;
    QDialog::reject();
}

bool SDEDownloadSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the application closes its windows: with the download ended (and
    // its partial files gone) this sheet closes like the others and the quit goes on.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && m_service.isDownloading()) {
        m_service.cancelDownload();
        // An extraction or import on the thread pool ends only at its next step, so
        // the sheet may still refuse this quit: it asks again once the work is over.
        m_quitWhenDone = true;
    }
    return QDialog::eventFilter(watched, event);
}

void SDEDownloadSheet::closeEvent(QCloseEvent *event)
{
    if (m_service.isDownloading()) {
        event->ignore();
        // The window manager's close: the only way out while the sheet blocks the main
        // window, so it quits rather than dismissing the sheet. A quit that already
        // waits for the work (its own close of every window comes here too) is asked
        // again once the work is over, not at every turn meanwhile.
        if (event->spontaneous() && !m_quitWhenDone)
            platform::requestApplicationQuit();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace views
