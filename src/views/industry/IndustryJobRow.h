#pragma once

#include <optional>

#include <QDateTime>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/IndustryRecords.h"

class QHBoxLayout;
class QLabel;

namespace app {
class AppState;
}

namespace views {

class FractionBar;

// The row of one industry job: blueprint icon, product and activity, location, runs
// and an invention's chance, then the time left over the status (or the status
// alone) and, while it runs, a progress bar. Owner-aware lists pass the owner, whose
// badge then leads the second line. Holds no clock: the list hands it `now`.
class IndustryJobRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndustryJobRow)

public:
    IndustryJobRow(app::AppState &state, records::EVEIndustryJob job, const QDateTime &now,
                   const std::optional<records::EVECharacter> &ownerCharacter, QWidget *parent = nullptr);

    void setNow(const QDateTime &now);
    [[nodiscard]] const records::EVEIndustryJob &job() const { return m_job; }

    [[nodiscard]] QLabel *statusLabel() const { return m_status; }
    [[nodiscard]] QLabel *timeLeftLabel() const { return m_timeLeft; }
    [[nodiscard]] FractionBar *progressBar() const { return m_progress; }

private:
    records::EVEIndustryJob m_job;
    QLabel *m_timeLeft;
    QLabel *m_status;
    FractionBar *m_progress;
};

// Whether a job's row shows the same for `a` as for `b`: a change to a field the row
// does not show keeps the row.
[[nodiscard]] bool sameJobShown(const records::EVEIndustryJob &a, const records::EVEIndustryJob &b);

// A "·" between the items of a secondary line.
[[nodiscard]] QLabel *dotLabel(QWidget *parent = nullptr);

// The frame of a job or colony row: the 32-point `leading` picture, the title line over
// the detail line (led by the owner's badge when there is one), the time left over the
// state at the right, and the progress bar below. The row fills the two lines, then
// closes them with finishProgressRow.
struct ProgressRowFrame
{
    QHBoxLayout *title;
    QHBoxLayout *detail;
    QLabel *timeLeft;
    QLabel *state;
    FractionBar *progress;
};
[[nodiscard]] ProgressRowFrame progressRowFrame(QWidget *row, QWidget *leading, QWidget *ownerBadge);
void finishProgressRow(const ProgressRowFrame &frame);
} // namespace views
