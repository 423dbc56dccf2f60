#pragma once

#include <QString>

namespace planning {

// The store of skill plans, one JSON file per plan in <app folder>/plans. Until the
// plan model arrives it only owns its folder.
class PlansStore final
{
public:
    PlansStore();
    explicit PlansStore(QString folder);

    [[nodiscard]] const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace planning
