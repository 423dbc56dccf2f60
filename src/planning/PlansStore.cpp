#include "planning/PlansStore.h"

#include <QDir>

#include "platform/AppPaths.h"

namespace planning {

PlansStore::PlansStore()
    : PlansStore(platform::appDataPath(QStringLiteral("plans")))
{
}

PlansStore::PlansStore(QString folder)
    : m_folder(std::move(folder))
{
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

} // namespace planning
