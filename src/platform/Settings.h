#pragma once

#include <optional>

#include <QString>
#include <QVariant>

class QSettings;

namespace platform {

// Typed access to the user settings (QSettings, organisation and application
// "Quillmere"). Readers take the default the caller documents, so a missing or
// unreadable value never surfaces as a zero that looks deliberate. Values are
// strict: "12abc" is not an integer and "yes" is not a boolean.
class Settings final
{
public:
    Settings();
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integer(const QString &key) const;
    [[nodiscard]] std::optional<double> real(const QString &key) const;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;
    [[nodiscard]] std::optional<QString> text(const QString &key) const;
    [[nodiscard]] QVariant raw(const QString &key) const;

    [[nodiscard]] qint64 integer(const QString &key, qint64 fallback) const { return integer(key).value_or(fallback); }
    [[nodiscard]] double real(const QString &key, double fallback) const { return real(key).value_or(fallback); }
    [[nodiscard]] bool boolean(const QString &key, bool fallback) const { return boolean(key).value_or(fallback); }
    [[nodiscard]] QString text(const QString &key, const QString &fallback) const { return text(key).value_or(fallback); }

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();
    // The file the settings live in, for texts that tell people where to change one.
    [[nodiscard]] QString fileName() const;

private:
    QSettings *m_settings;
};

} // namespace platform
