/*
 * Wraps one QSettings store, created for the organisation and application name "Quillmere" and
 * owned for the object's lifetime, behind typed readers that give an empty optional when a key is
 * missing or its value does not convert exactly. Each reader fetches the QVariant through raw,
 * then accepts only the types and texts it can map without loss. setValue, remove and sync pass
 * straight through to QSettings.
 */
#include "platform/Settings.h"

#include <cmath>

#include <QSettings>

namespace platform {

Settings::Settings()
    : m_settings(new QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")))
{
}

Settings::~Settings()
{
    // The header deletes copying, so this pointer has exactly one owner to free it.
    delete m_settings;
}

bool Settings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant Settings::raw(const QString &key) const
{
    return m_settings->value(key);
}

// The native format on Linux is an INI file, so values written as numbers come back
// as text after a restart; both forms are read, but only when they convert exactly.
std::optional<qint64> Settings::integer(const QString &key) const
{
    const QVariant value = raw(key);
    if (!value.isValid())
        return std::nullopt;
    // Booleans give no value rather than 0 or 1; a ULongLong or any other type falls through to
    // the text parse below.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Bool:
        return std::nullopt;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Only finite whole numbers up to 9.0e15 in magnitude pass: 3.0 gives 3, while 3.5, NaN
        // and 1e16 give no value.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    default:
        break;
    }
    bool ok = false;
    // Strict text parse: "12" gives 12, while "12abc" or a number beyond the qint64 range fails.
    const qint64 parsed = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<double> Settings::real(const QString &key) const
{
    const QVariant value = raw(key);
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double parsed = value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<bool> Settings::boolean(const QString &key) const
{
    const QVariant value = raw(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString textValue = value.toString();
    // Only the exact lowercase words count: "True", "yes", "1" or a stored integer 1 all give no
    // value.
    if (textValue == QLatin1String("true"))
        return true;
    if (textValue == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> Settings::text(const QString &key) const
{
    const QVariant value = raw(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
}

void Settings::sync()
{
    m_settings->sync();
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

} // namespace platform
